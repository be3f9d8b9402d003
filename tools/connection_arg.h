// Where a command takes its connection string from: `--db <string>`,
// `--db -` (the first line of standard input), or the environment variable
// ERP_DB, so that a password need not stand on a command line where `ps`
// shows it.
#pragma once

#include <optional>
#include <string>

namespace erp::tools {

// The option's value when it was given ("-" reads standard input), else
// ERP_DB when set and not empty, else nothing.
std::optional<std::string> ConnectionString(const std::optional<std::string>& db_option);

}  // namespace erp::tools
