// Creates a database from the schema, or adds to an existing one what it
// lacks (tables, columns, indexes, required rows) without touching its rows.
// Behind `erp init` and the tests' fresh databases.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace erp::dbinit {

struct Options {
  // The administrator's password; when empty no administrator is written.
  std::optional<std::string> admin_password;
};

struct Report {
  std::vector<std::string> lines;  // what was done, one line per step
  int changes = 0;                 // 0 when the database was complete already
};

// Raises erp::RuntimeError when the database cannot be reached or refuses a
// statement.
Report InitDatabase(const std::string& connection_string, const Options& options = {});

}  // namespace erp::dbinit
