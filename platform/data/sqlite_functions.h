// The Jet / SQL Server functions that statements use, as SQLite functions
// of a handle, and Jet's LIKE in place of SQLite's.
#pragma once

#include <sqlite3.h>

namespace erp::data {

// Registers the functions and Jet's LIKE (RegisterJetLike) on a new handle.
void RegisterJetFunctions(sqlite3* db);
void RegisterJetLike(sqlite3* db);   // sqlite_like.cpp

}  // namespace erp::data
