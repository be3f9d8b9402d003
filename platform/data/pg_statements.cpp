// The shape of a statement for PostgreSQL's prepared statements, and the
// per-session cache of them.
#include "pg_statements.h"

#include <limits>

#include "sqlite_params.h"

namespace erp::data::pg {
namespace {

constexpr Oid kInt4 = 23, kInt8 = 20, kNumeric = 1700;

// The type PostgreSQL gives the literal: a text literal is of no type until
// its place decides one, which the server does for an untyped parameter
// alike; an integer is integer or bigint by its size; a decimal is numeric.
Oid TypeOf(const BoundValue& v) {
  switch (v.kind) {
    case BoundValue::Text: return 0;
    case BoundValue::Integer:
      return v.integer <= std::numeric_limits<int32_t>::max() ? kInt4 : kInt8;
    case BoundValue::Real: return kNumeric;
  }
  return 0;
}

}  // namespace

bool ShapeOf(std::string_view sql, StatementShape& out) {
  Parameterized p;
  try {
    if (!ParameterizePostgres(sql, p) || p.values.empty()) return false;
  } catch (...) {
    // A text the tokenizer refuses (E'..', dollar quoting) goes to the
    // server as written, which answers it as before.
    return false;
  }
  out.text = std::move(p.sql);
  out.key = out.text;
  out.key += '\0';
  out.types.clear();
  out.values.clear();
  for (BoundValue& v : p.values) {
    const Oid type = TypeOf(v);
    out.types.push_back(type);
    out.key += type == 0 ? 't' : type == kInt4 ? '4' : type == kInt8 ? '8' : 'n';
    out.values.push_back(std::move(v.text));
  }
  out.pointers.clear();
  for (const std::string& v : out.values) out.pointers.push_back(v.c_str());
  return true;
}

const StatementCache::Entry* StatementCache::Find(const std::string& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return &it->second->second;
}

void StatementCache::Add(const std::string& key, std::string name) {
  Forget(key);
  lru_.emplace_front(key, Entry{std::move(name)});
  map_.emplace(lru_.front().first, lru_.begin());
  while (map_.size() > capacity_) {
    auto& last = lru_.back();
    if (!last.second.name.empty()) stale_.push_back(std::move(last.second.name));
    map_.erase(last.first);
    lru_.pop_back();
  }
}

void StatementCache::Forget(const std::string& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return;
  if (!it->second->second.name.empty()) stale_.push_back(std::move(it->second->second.name));
  auto pos = it->second;
  map_.erase(it);
  lru_.erase(pos);
}

void StatementCache::Clear() {
  map_.clear();
  lru_.clear();
  stale_.clear();
}

}  // namespace erp::data::pg
