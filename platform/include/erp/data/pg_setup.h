// Services of the PostgreSQL backend outside the connection itself: the SQL
// that prepares a database for the system (run by `erp init` before the
// tables, and by the test fixture on each fresh database), and the release
// of pooled sessions before a database is dropped.
#pragma once

#include <string>
#include <vector>

namespace erp::data {

// Statements that make a PostgreSQL database ready for the system's SQL:
// the case-insensitive text type, the functions of the Jet dialect that the
// SQL text uses, and LIKE on number and date columns. Each can be run again.
std::vector<std::string> PostgresSetupSql();

// Closes the idle pooled sessions of a connection string, so that its
// database can be dropped or recreated. Sessions in use are left alone.
void PgDiscardIdleSessions(const std::string& connection_string);

}  // namespace erp::data
