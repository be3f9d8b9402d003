// The date columns of a database for the translation of date texts.
#include "translate_dates.h"

#include "erp/vb.h"

namespace erp::data {

void CatalogDates::Reload() {
  tables_.clear();
  any_.clear();
  positions_.clear();
  for (const DeclaredColumn& c : load_()) {
    std::string table = vb::UCase(c.table), column = vb::UCase(c.column);
    tables_[table][column] = c.date;
    positions_[table].push_back(c.date);
    bool& any = any_[column];
    any = any || c.date;
  }
  loaded_ = true;
}

int CatalogDates::Lookup(const std::string& table, const std::string& column) const {
  if (!table.empty()) {
    if (auto t = tables_.find(table); t != tables_.end()) {
      auto c = t->second.find(column);
      return c == t->second.end() ? -1 : c->second;
    }
    // Not a table: an alias, answered by the column's name alone.
  }
  auto c = any_.find(column);
  return c == any_.end() ? -1 : c->second;
}

bool CatalogDates::MayReload(const std::string& name) {
  // A statement may name the same alias a thousand times: without a cheap
  // test of change, the catalog is read once for it, not a thousand times.
  if (changed_) return changed_();
  return missed_.insert(name).second;
}

bool CatalogDates::IsDateColumn(std::string_view table, std::string_view column) {
  const std::string t = vb::UCase(table), c = vb::UCase(column);
  if (!loaded_) Reload();
  int answer = Lookup(t, c);
  if (answer < 0 && MayReload(t + "." + c)) {
    Reload();
    answer = Lookup(t, c);
    if (answer < 0) missed_.insert(t + "." + c);
  }
  return answer == 1;
}

bool CatalogDates::IsDateColumnAt(std::string_view table, size_t position) {
  const std::string t = vb::UCase(table);
  if (!loaded_) Reload();
  auto it = positions_.find(t);
  if (it == positions_.end() && MayReload(t + "#")) {
    Reload();
    it = positions_.find(t);
    if (it == positions_.end()) missed_.insert(t + "#");
  }
  return it != positions_.end() && position < it->second.size() && it->second[position];
}

}  // namespace erp::data
