// The libpq connection parameters of a PostgreSQL connection string, and the
// scrubbing that keeps its password out of every text the backend raises.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "erp/data/connection_string.h"

namespace erp::data::pg {

struct ConnInfo {
  // keyword/value pairs for PQconnectdbParams; a URI, when given, comes first
  // as "dbname" and is expanded by libpq, the explicit keys override it.
  std::vector<std::pair<std::string, std::string>> params;
  bool expand_first = false;
  std::string pool_key;   // identifies the physical database and login
  // The password as written and as decoded, for scrubbing.
  std::vector<std::string> secrets;
};

// True when the string names PostgreSQL by its Provider, or carries a
// postgresql:// URI in Data Source without a Provider.
bool IsPostgres(const ConnectionString& cs);

ConnInfo BuildConnInfo(const ConnectionString& cs);

// The text with every occurrence of a secret (as given and as a URI would
// encode it) replaced by asterisks.
std::string Scrub(std::string text, const std::vector<std::string>& secrets);

}  // namespace erp::data::pg
