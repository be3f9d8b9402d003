// The PostgreSQL cases beside the SQLite ones: the business code's Read
// through the data layer (open, static read-only recordset on one row by
// key, read every field, close) against the same query through libpq on
// one kept connection with the statement prepared once, and a Write (one
// update in a transaction) both ways; and, on the same terms, a keyed Read on
// a table of 10,000 rows, a scan of those rows with every field read, and
// 1,000 inserts in one transaction. They run on a database of their own,
// made on the server that ERP_TEST_PG names and dropped at the end.
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "erp/data/pg_setup.h"

namespace erp::bench {
namespace {

struct PgBench {
  std::string server;      // ERP_TEST_PG: the maintenance database's conninfo
  std::string database;    // the bench database
  std::string cs;          // its data-layer connection string
  std::vector<std::pair<std::string, std::string>> params;  // its libpq keywords
};

PgBench& Bench() {
  static PgBench b;
  return b;
}

PGconn* Connect(const std::vector<std::pair<std::string, std::string>>& params) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : params) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 1);
  if (PQstatus(c) != CONNECTION_OK) {
    std::string e = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the bench server: " + e);
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

void Exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  std::string e = PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error("bench server: " + e + " in: " + sql);
}

// Makes the bench database with the platform's setup and the filled table.
void MakeDatabase(PgBench& b) {
  b.database = "erp_bench_" + std::to_string(::getpid());
  PGconn* admin = Connect({{"dbname", b.server}});
  Exec(admin, "DROP DATABASE IF EXISTS " + b.database);
  Exec(admin, "CREATE DATABASE " + b.database);
  PQfinish(admin);

  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(b.server.c_str(), &err);
  if (!opts) {
    std::string e = err ? err : "unreadable";
    PQfreemem(err);
    throw std::runtime_error("ERP_TEST_PG: " + e);
  }
  std::string host, port, user, password;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val) continue;
    const std::string k = o->keyword;
    if (k == "host") host = o->val;
    else if (k == "port") port = o->val;
    else if (k == "user") user = o->val;
    else if (k == "password") password = o->val;
  }
  PQconninfoFree(opts);
  b.params = {{"dbname", b.server}, {"dbname", b.database}};
  b.cs = "Provider=PostgreSQL;Host=" + host + ";Port=" + port + ";Database=" + b.database + ";User ID=" + user;
  if (!password.empty()) b.cs += ";Password=" + password;

  PGconn* db = Connect(b.params);
  for (const auto& sql : data::PostgresSetupSql()) Exec(db, sql);
  PQfinish(db);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(b.cs);
  cn->Execute(
      "CREATE TABLE MPSHD (MONO citext NOT NULL PRIMARY KEY, MPSDT timestamp, DEPTNO citext, STATUSSN smallint, "
      "QTY double precision, NOTES citext, ADDBY citext, ADDDT timestamp)");
  FillTable(*cn);
  for (const char* table : {"MPSBIG", "MPSINS"})
    cn->Execute(std::string("CREATE TABLE ") + table +
                " (MONO citext NOT NULL PRIMARY KEY, MPSDT timestamp, DEPTNO citext, STATUSSN smallint, "
                "QTY double precision, NOTES citext, ADDBY citext, ADDDT timestamp)");
  FillTable(*cn, "MPSBIG", kBigRows);
  cn->Execute("ANALYZE MPSHD");
  cn->Execute("ANALYZE MPSBIG");
  cn->Close();
}

// The raw side: one kept connection, the statements prepared once, the key
// bound, every value read as the text libpq hands it.
class RawPg {
 public:
  RawPg() : conn_(Connect(Bench().params)) {
    Prepare("read", "Select MPSHD.* From MPSHD Where MPSHD.MONO=$1");
    Prepare("write", "Update MPSHD Set QTY=QTY+1 Where MONO=$1");
    Prepare("read_big", "Select MPSBIG.* From MPSBIG Where MPSBIG.MONO=$1");
    Prepare("scan", "Select * From MPSBIG", 0);
    Prepare("insert", "INSERT INTO MPSINS VALUES ($1,$2,$3,$4,$5,$6,$7,$8)", 8);
  }
  ~RawPg() { PQfinish(conn_); }
  void operator()(const std::string& key, Sink& sink) { Read("read", key, sink); }
  void ReadBig(const std::string& key, Sink& sink) { Read("read_big", key, sink); }
  void Scan(Sink& sink) {
    sink.texts.clear();
    Rows(Run("scan", {}), sink);
  }
  void Inserts() {
    Exec(conn_, "BEGIN");
    for (int i = 0; i < kInsertsPerTrans; ++i) {
      const RowValues v(i);
      const std::string status = std::to_string(v.status), qty = std::to_string(v.qty);
      PQclear(Run("insert", {v.key.c_str(), v.date.c_str(), v.dept.c_str(), status.c_str(), qty.c_str(),
                             v.notes.c_str(), v.user.c_str(), v.added.c_str()}));
    }
    Exec(conn_, "COMMIT");
  }
  void Empty() { Exec(conn_, "DELETE FROM MPSINS"); }
  void Write(const std::string& key) {
    Exec(conn_, "BEGIN");
    PQclear(Run("write", {key.c_str()}));
    Exec(conn_, "COMMIT");
  }

 private:
  void Read(const char* name, const std::string& key, Sink& sink) {
    sink.texts.clear();
    Rows(Run(name, {key.c_str()}), sink);
  }
  static void Rows(PGresult* r, Sink& sink) {
    for (int row = 0; row < PQntuples(r); ++row)
      for (int f = 0; f < PQnfields(r); ++f)
        if (!PQgetisnull(r, row, f)) sink.texts.emplace_back(PQgetvalue(r, row, f), PQgetlength(r, row, f));
    PQclear(r);
  }
  void Prepare(const char* name, const char* sql, int params = 1) {
    PGresult* r = PQprepare(conn_, name, sql, params, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string e = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error("bench server: " + e);
  }
  PGresult* Run(const char* name, const std::vector<const char*>& values) {
    PGresult* r = PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
      std::string e = PQresultErrorMessage(r);
      PQclear(r);
      throw std::runtime_error("bench server: " + e);
    }
    return r;
  }

  PGconn* conn_;
};

void BM_PgRawLibpq(benchmark::State& state, bool vary) {
  RawPg raw;
  RawReads(state, raw, vary);
}

void BM_PgDataLayer(benchmark::State& state, bool vary) { LayerReads(state, Bench().cs, vary); }

void BM_PgReadRatio(benchmark::State& state, bool vary) {
  RawPg raw;
  ReadRatio(state, raw, Bench().cs, Keys(vary));
}

void BM_PgRawWrite(benchmark::State& state) {
  RawPg raw;
  Keys k(true);
  size_t i = 0;
  for (auto _ : state) raw.Write(k.keys[i++ % kRows]);
}

void BM_PgDataLayerWrite(benchmark::State& state) {
  const std::string cs = Bench().cs;
  Keys k(true);
  size_t i = 0;
  for (auto _ : state) LayerWrite(cs, k.writes[i++ % kRows]);
}

void BM_PgBigReadRatio(benchmark::State& state) {
  RawPg raw;
  BigReadRatio(state, raw, Bench().cs);
}

void BM_PgScanRatio(benchmark::State& state) {
  RawPg raw;
  ScanRatio(state, raw, Bench().cs);
}

void BM_PgInsertsRatio(benchmark::State& state) {
  RawPg raw;
  InsertsRatio(state, raw, Bench().cs);
}

}  // namespace

bool RegisterPostgresBenchmarks() {
  const char* server = std::getenv("ERP_TEST_PG");
  if (!server || !*server) return false;
  PgBench& b = Bench();
  b.server = server;
  MakeDatabase(b);
  for (bool vary : {false, true}) {
    const std::string arg = vary ? "/varying_key" : "/same_key";
    benchmark::RegisterBenchmark(("BM_PgRawLibpq" + arg).c_str(), BM_PgRawLibpq, vary);
    benchmark::RegisterBenchmark(("BM_PgDataLayer" + arg).c_str(), BM_PgDataLayer, vary);
  }
  for (bool vary : {false, true})
    benchmark::RegisterBenchmark(("BM_PgReadRatio" + std::string(vary ? "/varying_key" : "/same_key")).c_str(),
                                 BM_PgReadRatio, vary);
  benchmark::RegisterBenchmark("BM_PgRawWrite", BM_PgRawWrite);
  benchmark::RegisterBenchmark("BM_PgDataLayerWrite", BM_PgDataLayerWrite);
  benchmark::RegisterBenchmark("BM_PgBigReadRatio", BM_PgBigReadRatio);
  benchmark::RegisterBenchmark("BM_PgScanRatio", BM_PgScanRatio);
  benchmark::RegisterBenchmark("BM_PgInsertsRatio", BM_PgInsertsRatio);
  return true;
}

void DropPostgresBenchDatabase() {
  PgBench& b = Bench();
  if (b.database.empty()) return;
  // The pool's idle sessions would keep the database in use.
  data::PgDiscardIdleSessions(b.cs);
  PGconn* admin = Connect({{"dbname", b.server}});
  Exec(admin, "DROP DATABASE IF EXISTS " + b.database + " WITH (FORCE)");
  PQfinish(admin);
}

}  // namespace erp::bench
