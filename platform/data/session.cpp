// What every backend shares: the nesting of transactions on a session, the
// list of registered backends, and the cached statement translation.
#include <mutex>
#include <unordered_map>

#include "erp/data/backend.h"
#include "erp/data/translate.h"
#include "translate_cache.h"
#include "erp/error.h"
#include "erp/object.h"

namespace erp::data {
namespace {

std::string SavepointName(int level) { return "erp_sp" + std::to_string(level); }

struct Backends {
  std::mutex mu;
  std::vector<std::shared_ptr<Backend>> list;
};
Backends& AllBackends() {
  static Backends* b = new Backends;  // never destroyed: sessions may outlive static teardown
  return *b;
}

}  // namespace

int Session::BeginLevel(bool snapshot) {
  if (depth_ == 0) snapshot ? BeginSnapshot() : Begin();
  else Savepoint(SavepointName(depth_ + 1));
  return ++depth_;
}

void Session::CommitLevel(int level) {
  if (level < 1 || level > depth_) return;
  if (level == 1) Commit();
  else ReleaseSavepoint(SavepointName(level));  // releases the deeper savepoints too
  depth_ = level - 1;
}

void Session::RollbackLevel(int level) {
  if (level < 1 || level > depth_) return;
  if (level == 1) {
    Rollback();
  } else {
    // ROLLBACK TO keeps the savepoint itself open; release it so that the
    // level is gone, as after a commit.
    RollbackToSavepoint(SavepointName(level));
    ReleaseSavepoint(SavepointName(level));
  }
  depth_ = level - 1;
}

void RegisterBackend(std::shared_ptr<Backend> backend) {
  auto& b = AllBackends();
  std::lock_guard lock(b.mu);
  b.list.push_back(std::move(backend));
}

std::vector<Backend*> RegisteredBackends() {
  auto& b = AllBackends();
  std::lock_guard lock(b.mu);
  std::vector<Backend*> out;
  for (auto& be : b.list) out.push_back(be.get());
  return out;
}

Backend& FindBackend(const ConnectionString& cs) {
  auto& b = AllBackends();
  {
    std::lock_guard lock(b.mu);
    for (auto& be : b.list)
      if (be->Accepts(cs)) return *be;
  }
  if (auto provider = cs.Get("provider"))
    Raise(kAdoProvider, ErrorText(kAdoProvider) + " (Provider=" + *provider + ")");
  Raise(kDbOther, "The connection string names no database (Data Source= is missing)");
}

namespace {

struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using TranslationMap = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

std::string TranslateFor(std::string_view sql, Dialect dialect, DateColumns* dates, bool* consulted) {
  std::string common = TranslateCommon(sql, dates, consulted);
  return dialect == Dialect::SQLite ? TranslateSqlite(common) : TranslatePostgres(common);
}

}  // namespace

const std::string& TranslateCached(std::string_view sql, Dialect dialect) {
  // Business code builds the same few hundred statement shapes over and
  // over; the cache makes the translation a hash lookup after the first.
  thread_local TranslationMap cache[2];
  TranslationMap& map = cache[dialect == Dialect::SQLite ? 0 : 1];
  if (auto it = map.find(sql); it != map.end()) return it->second;
  std::string out = TranslateFor(sql, dialect, nullptr, nullptr);
  if (map.size() >= 4096) map.clear();  // texts with literals rarely repeat; keep the cache bounded
  return map.emplace(std::string(sql), std::move(out)).first->second;
}

const std::string& TranslateCached(std::string_view sql, Session& session) {
  // A translation that did not ask the database about a column is the same
  // for every database, and is cached by its text; one that did (a date
  // text next to a column: rare, as business code writes dates in the
  // canonical form) is made again each time.
  thread_local TranslationMap cache[2];
  thread_local std::string uncached;
  const Dialect dialect = session.dialect();
  TranslationMap& map = cache[dialect == Dialect::SQLite ? 0 : 1];
  if (auto it = map.find(sql); it != map.end()) return it->second;
  bool consulted = false;
  std::string out = TranslateFor(sql, dialect, session.date_columns(), &consulted);
  if (consulted || sql.size() > (1u << 16)) {  // a long text (a long IN list) is seldom run again
    uncached = std::move(out);
    return uncached;
  }
  if (map.size() >= 4096) map.clear();
  return map.emplace(std::string(sql), std::move(out)).first->second;
}

std::string Translate(std::string_view sql, Dialect dialect) { return TranslateCached(sql, dialect); }
std::string Translate(std::string_view sql, Session& session) { return TranslateCached(sql, session); }

}  // namespace erp::data
