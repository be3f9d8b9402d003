// The statements a PostgreSQL session keeps prepared, by their shape: the
// text with its literals lifted into parameters, and the parameters' types.
// Statements that differ only in their literals then share one prepared
// statement, parsed and planned once per session instead of once per run.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace erp::data::pg {

// A statement as a prepared statement runs it.
struct StatementShape {
  std::string text;                  // with $1, $2, ... in place of the literals
  std::string key;                   // the text and the parameters' types: the cache's key
  std::vector<Oid> types;            // 0 for a text: the server types it as it types the literal
  std::vector<std::string> values;   // the literals' values, as text
  std::vector<const char*> pointers; // into values, for libpq
};

// False when the statement runs as written: not a query or data change, a
// setting or temporary table in it, too long a text, or no literal to lift.
// A statement without parameters would keep one plan until its tables are
// analyzed again, planned for the rows they held when it was prepared; as
// written it is planned for the rows they hold now.
bool ShapeOf(std::string_view sql, StatementShape& out);

// The session's prepared statements, least recently used dropped beyond a
// bound. A shape the server would not prepare as lifted (a parameter whose
// type nothing decides, where the literal is text) is kept too, marked to
// run as written, so that it is not tried again.
class StatementCache {
 public:
  explicit StatementCache(size_t capacity) : capacity_(capacity) {}

  struct Entry {
    std::string name;        // empty: run as written
  };
  // The kept entry of a shape, now the most recently used; null when none.
  const Entry* Find(const std::string& key);
  // A name no statement of the session has.
  std::string NewName() { return "erp_ps_" + std::to_string(++counter_); }
  // Keeps a shape prepared under `name` (empty: run as written); the least
  // recently used beyond the bound goes to the stale names.
  void Add(const std::string& key, std::string name);
  // Drops a shape whose prepared statement failed for what it was
  // prepared against (a changed table); its name goes stale.
  void Forget(const std::string& key);
  // After the server dropped every prepared statement (DISCARD ALL,
  // DEALLOCATE ALL).
  void Clear();

  // The names the server still holds but the cache no longer does: to be
  // deallocated.
  std::vector<std::string>& stale() { return stale_; }
  size_t size() const { return map_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  using List = std::list<std::pair<std::string, Entry>>;
  size_t capacity_;
  uint64_t counter_ = 0;
  List lru_;  // most recently used first
  std::unordered_map<std::string_view, List::iterator> map_;
  std::vector<std::string> stale_;
};

}  // namespace erp::data::pg
