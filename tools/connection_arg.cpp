// The connection string of a command, from its option, standard input or
// the environment.
#include "connection_arg.h"

#include <cstdlib>
#include <iostream>

namespace erp::tools {

std::optional<std::string> ConnectionString(const std::optional<std::string>& db_option) {
  if (db_option) {
    if (*db_option != "-") return db_option;
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  const char* env = std::getenv("ERP_DB");
  if (env && *env) return std::string(env);
  return std::nullopt;
}

}  // namespace erp::tools
