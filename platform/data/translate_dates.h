// The date columns of one database, as the translation asks for them: read
// from the engine's catalog in one query, and read again when a statement
// names a column that the last reading did not hold (a table made since).
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "erp/data/translate.h"

namespace erp::data {

// In the order of the table's columns.
struct DeclaredColumn {
  std::string table, column;  // as the catalog names them
  bool date = false;
};

class CatalogDates final : public DateColumns {
 public:
  // `load` reads every column of the database's tables; `changed` tells
  // whether the catalog may have changed since the last call (without it,
  // every miss reads the catalog again).
  explicit CatalogDates(std::function<std::vector<DeclaredColumn>()> load, std::function<bool()> changed = {})
      : load_(std::move(load)), changed_(std::move(changed)) {}

  bool IsDateColumn(std::string_view table, std::string_view column) override;
  bool IsDateColumnAt(std::string_view table, size_t position) override;
  // Names looked for in vain are looked for again (the session's next user
  // may have made them).
  void ForgetMisses() { missed_.clear(); }

 private:
  // 1 date, 0 not, -1 not known (another table's column of that name).
  int Lookup(const std::string& table, const std::string& column) const;
  void Reload();
  // Whether a name the catalog did not hold may be looked for again: when
  // the catalog tells that it changed, or (without that) the first time.
  bool MayReload(const std::string& name);

  std::function<std::vector<DeclaredColumn>()> load_;
  std::function<bool()> changed_;
  bool loaded_ = false;
  std::unordered_map<std::string, std::unordered_map<std::string, bool>> tables_;  // upper-case names
  std::unordered_map<std::string, bool> any_;  // a column of that name is a date in some table
  std::unordered_map<std::string, std::vector<bool>> positions_;  // by table: each column's answer, in order
  std::unordered_set<std::string> missed_;  // names looked for in vain, until ForgetMisses
};

}  // namespace erp::data
