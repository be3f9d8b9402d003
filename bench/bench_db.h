// The throwaway database of a benchmark program: a SQLite file in the temp
// folder, or a database on the PostgreSQL server that ERP_TEST_PG names,
// made with the platform's setup in place as `erp init` leaves it; each
// named after the program and its process, and removed when the program is
// done with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "db_fixture.h"
#include "erp/data/pg_setup.h"
#include "erp/registry.h"

namespace erp::bench {

struct BenchDatabase {
  std::string backend;  // "SQLite" or "PostgreSQL", for the report
  std::string connection_string;
  std::string cleanup;  // file or database name
  bool pg = false;
};

// The name of a program's database, e.g. erp_keys_bench_<pid> for "keys".
inline std::string BenchDatabaseName(const std::string& program) {
  return "erp_" + program + "_bench_" + std::to_string(::getpid());
}

inline BenchDatabase SqliteBenchDatabase(const std::string& program) {
  auto path = std::filesystem::temp_directory_path() / (BenchDatabaseName(program) + ".db");
  return {"SQLite", "Provider=SQLite;Data Source=" + path.string() + ";Create=True", path.string(), false};
}

inline BenchDatabase PostgresBenchDatabase(const std::string& program) {
  using test::detail::PgConnect;
  using test::detail::PgExec;
  const std::string name = BenchDatabaseName(program);
  PgExec(PgConnect().get(), "CREATE DATABASE " + name + " TEMPLATE template0 LC_CTYPE 'C'");
  {
    auto db = PgConnect(name);
    for (const auto& sql : data::PostgresSetupSql()) PgExec(db.get(), sql);
  }
  auto s = test::detail::PgServerParts();
  std::string cs = "Provider=PostgreSQL;Host=" + s.host + ";Port=" + s.port + ";Database=" + name + ";User ID=" + s.user;
  if (!s.password.empty()) cs += ";Password=" + s.password;
  return {"PostgreSQL", cs, name, true};
}

// A business object made as a client makes one: by ProgID, in Unicode, for
// the bench's user, on the bench's database.
inline ObjectPtr BenchObject(const char* progid, const BenchDatabase& db) {
  ObjectPtr o = CreateObject(progid);
  o->Let("Language", Variant("Unicode"));
  o->Let("UserID", Variant("bench"));
  o->Let("ConnectionString", Variant(db.connection_string));
  return o;
}

inline void DropBenchDatabase(const BenchDatabase& db) {
  if (db.pg) {
    // Idle pooled sessions of this process would keep the database in use.
    data::PgDiscardIdleSessions(db.connection_string);
    test::detail::PgExec(test::detail::PgConnect().get(), "DROP DATABASE IF EXISTS " + db.cleanup + " WITH (FORCE)");
  } else {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(db.cleanup + suffix);
  }
}

}  // namespace erp::bench
