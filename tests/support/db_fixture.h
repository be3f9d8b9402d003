// The shared fixture of every database test: each test gets a fresh, empty
// database of its own on each backend. SQLite always takes part; PostgreSQL
// takes part when ERP_TEST_PG names a maintenance database of a throwaway
// cluster (scripts/with-postgres.sh sets it). A PostgreSQL test database is
// created with LC_CTYPE 'C', as the README asks of a database, and with the
// platform's setup (extensions, functions, operators) in place, as `erp init`
// leaves it, and is dropped when the test ends.
//
//   class MyTest : public erp::test::DbTest {};
//   TEST_P(MyTest, Works) { auto cs = ConnectionString(); ... }
//   INSTANTIATE_TEST_SUITE_P(Db, MyTest, erp::test::Backends(), erp::test::BackendName);
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "erp/data/pg_setup.h"

namespace erp::test {

enum class Backend { SQLite, PostgreSQL };

inline const char* PgServerConninfo() {
  const char* v = std::getenv("ERP_TEST_PG");
  return (v && *v) ? v : nullptr;
}

// The backends that the tests of this run use: SQLite, and PostgreSQL when a
// server was given.
inline ::testing::internal::ParamGenerator<Backend> Backends() {
  std::vector<Backend> list{Backend::SQLite};
  if (PgServerConninfo()) {
    list.push_back(Backend::PostgreSQL);
  } else {
    static bool noted = false;
    if (!noted) {
      noted = true;
      std::fprintf(stderr,
                   "note: ERP_TEST_PG is not set; database tests run on SQLite only "
                   "(scripts/with-postgres.sh runs them on PostgreSQL as well)\n");
    }
  }
  return ::testing::ValuesIn(list);
}

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

namespace detail {

// A name no other test of any process of this run uses.
inline std::string UniqueName(const char* prefix) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(salt % 100000) +
         "_" + std::to_string(counter++);
}

struct PgConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;

// The server's conninfo with one keyword replaced (e.g. another dbname).
inline PgConn PgConnect(const std::string& dbname = {}) {
  const char* server = PgServerConninfo();
  if (!server) throw std::runtime_error("ERP_TEST_PG is not set");
  const char* keys[] = {"dbname", dbname.empty() ? nullptr : "dbname", nullptr};
  const char* vals[] = {server, dbname.empty() ? nullptr : dbname.c_str(), nullptr};
  PgConn c(PQconnectdbParams(keys, vals, /*expand_dbname=*/1));
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot reach the test server: ") + PQerrorMessage(c.get()));
  PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
  return c;
}

inline void PgExec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  auto st = PQresultStatus(r);
  std::string err = PQresultErrorMessage(r);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error("test server: " + err + " in: " + sql);
}

// The parts of the server's conninfo that the connection string carries.
struct PgServer {
  std::string host, port, user, password;
};

inline PgServer PgServerParts() {
  PgServer s;
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(PgServerConninfo(), &err);
  if (!opts) {
    std::string e = err ? err : "unreadable";
    PQfreemem(err);
    throw std::runtime_error("ERP_TEST_PG: " + e);
  }
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val) continue;
    std::string k = o->keyword;
    if (k == "host" || (k == "hostaddr" && s.host.empty())) s.host = o->val;
    else if (k == "port") s.port = o->val;
    else if (k == "user") s.user = o->val;
    else if (k == "password") s.password = o->val;
  }
  PQconninfoFree(opts);
  return s;
}

}  // namespace detail

class DbTest : public ::testing::TestWithParam<Backend> {
 protected:
  Backend backend() const { return GetParam(); }
  bool IsPostgres() const { return GetParam() == Backend::PostgreSQL; }

  // The connection string of this test's database, created on first use.
  std::string ConnectionString() {
    if (!connection_string_.empty()) return connection_string_;
    if (GetParam() == Backend::SQLite) {
      sqlite_file_ = std::filesystem::temp_directory_path() / (detail::UniqueName("erp_test_") + ".db");
      connection_string_ = "Provider=SQLite;Data Source=" + sqlite_file_.string() + ";Create=True";
    } else {
      std::string name = detail::UniqueName("erp_test_");
      {
        auto admin = detail::PgConnect();
        // LC_CTYPE 'C': citext's equality folds by the database's ctype,
        // and the system's rule folds ASCII letters only.
        detail::PgExec(admin.get(), "CREATE DATABASE " + name + " TEMPLATE template0 LC_CTYPE 'C'");
      }
      pg_database_ = name;
      {
        auto db = detail::PgConnect(name);
        for (const auto& sql : erp::data::PostgresSetupSql()) detail::PgExec(db.get(), sql);
      }
      auto s = detail::PgServerParts();
      connection_string_ = "Provider=PostgreSQL;Host=" + s.host + ";Port=" + s.port + ";Database=" + name +
                           ";User ID=" + s.user;
      if (!s.password.empty()) connection_string_ += ";Password=" + s.password;
    }
    return connection_string_;
  }

  void TearDown() override {
    if (!sqlite_file_.empty()) {
      std::error_code ec;
      for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(sqlite_file_.string() + suffix, ec);
    }
    if (!pg_database_.empty()) {
      // Idle pooled sessions of this process would keep the database in use.
      erp::data::PgDiscardIdleSessions(connection_string_);
      try {
        auto admin = detail::PgConnect();
        detail::PgExec(admin.get(), "DROP DATABASE IF EXISTS " + pg_database_ + " WITH (FORCE)");
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }

 private:
  std::string connection_string_;
  std::filesystem::path sqlite_file_;
  std::string pg_database_;
};

}  // namespace erp::test
