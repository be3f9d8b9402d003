// A Read as the business code does it (open a connection, open a static
// read-only recordset on "Select T.* From T Where T.KEY='...'", read every
// field of the row, close both) against the same query through the SQLite C
// API on a statement prepared once, and a Write (one update in a
// transaction) both ways. The ratio of the two sides is the data layer's
// overhead per operation. Beside them, on the same terms: a keyed Read on a
// table of 10,000 rows, a scan of those rows with every field read, and
// 1,000 inserts in one transaction. The PostgreSQL cases (pg_bench.cpp) run beside
// these when ERP_TEST_PG names a server (scripts/with-postgres.sh).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"

namespace {

using namespace erp::bench;

const std::string& DbPath() {
  static const std::string path = [] {
    auto p = std::filesystem::temp_directory_path() / ("erp_data_bench_" + std::to_string(::getpid()) + ".db");
    auto cn = std::make_shared<erp::data::Connection>();
    cn->Open("Data Source=" + p.string() + ";Create=True");
    cn->Execute(
        "CREATE TABLE MPSHD (MONO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY, MPSDT DATETIME, "
        "DEPTNO VARCHAR(10) COLLATE NOCASE, STATUSSN SMALLINT, QTY DOUBLE, NOTES VARCHAR(200) COLLATE NOCASE, "
        "ADDBY VARCHAR(20) COLLATE NOCASE, ADDDT DATETIME)");
    FillTable(*cn);
    for (const char* table : {"MPSBIG", "MPSINS"})
      cn->Execute(std::string("CREATE TABLE ") + table +
                  " (MONO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY, MPSDT DATETIME, "
                  "DEPTNO VARCHAR(10) COLLATE NOCASE, STATUSSN SMALLINT, QTY DOUBLE, NOTES VARCHAR(200) COLLATE "
                  "NOCASE, ADDBY VARCHAR(20) COLLATE NOCASE, ADDDT DATETIME)");
    FillTable(*cn, "MPSBIG", kBigRows);
    cn->Close();
    return p.string();
  }();
  return path;
}

std::string Cs() { return "Data Source=" + DbPath(); }

// The raw side: statements prepared once on a handle of its own, the key
// bound, every column read.
class RawSqlite {
 public:
  RawSqlite() {
    sqlite3_open_v2(DbPath().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db_, 30000);
    sqlite3_prepare_v2(db_, "Select MPSHD.* From MPSHD Where MPSHD.MONO=?", -1, &read_, nullptr);
    sqlite3_prepare_v2(db_, "Update MPSHD Set QTY=QTY+1 Where MONO=?", -1, &write_, nullptr);
    sqlite3_prepare_v2(db_, "Select MPSBIG.* From MPSBIG Where MPSBIG.MONO=?", -1, &read_big_, nullptr);
    sqlite3_prepare_v2(db_, "Select * From MPSBIG", -1, &scan_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO MPSINS VALUES (?,?,?,?,?,?,?,?)", -1, &insert_, nullptr);
  }
  ~RawSqlite() {
    for (sqlite3_stmt* st : {read_, write_, read_big_, scan_, insert_}) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  void operator()(const std::string& key, Sink& sink) { Read(read_, key, sink); }
  void ReadBig(const std::string& key, Sink& sink) { Read(read_big_, key, sink); }
  void Scan(Sink& sink) {
    sink.texts.clear();
    Rows(scan_, sink);
  }
  void Inserts() {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kInsertsPerTrans; ++i) {
      const RowValues v(i);
      int p = 1;
      for (const std::string* t : {&v.key, &v.date, &v.dept})
        sqlite3_bind_text(insert_, p++, t->c_str(), static_cast<int>(t->size()), SQLITE_STATIC);
      sqlite3_bind_int(insert_, p++, v.status);
      sqlite3_bind_double(insert_, p++, v.qty);
      for (const std::string* t : {&v.notes, &v.user, &v.added})
        sqlite3_bind_text(insert_, p++, t->c_str(), static_cast<int>(t->size()), SQLITE_STATIC);
      sqlite3_step(insert_);
      sqlite3_reset(insert_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  void Empty() { sqlite3_exec(db_, "DELETE FROM MPSINS", nullptr, nullptr, nullptr); }
  void Write(const std::string& key) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(write_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_step(write_);
    sqlite3_reset(write_);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  void Read(sqlite3_stmt* st, const std::string& key, Sink& sink) {
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sink.texts.clear();
    Rows(st, sink);
  }
  static void Rows(sqlite3_stmt* st, Sink& sink) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          sink.texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        else
          sink.number += sqlite3_column_double(st, c);
      }
    }
    sqlite3_reset(st);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* write_ = nullptr;
  sqlite3_stmt* read_big_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

void BM_SqliteRawCApi(benchmark::State& state, bool vary) {
  RawSqlite raw;
  RawReads(state, raw, vary);
}

void BM_SqliteDataLayer(benchmark::State& state, bool vary) { LayerReads(state, Cs(), vary); }

void BM_SqliteReadRatio(benchmark::State& state, bool vary) {
  RawSqlite raw;
  ReadRatio(state, raw, Cs(), Keys(vary));
}

void BM_SqliteRawWrite(benchmark::State& state) {
  RawSqlite raw;
  Keys k(true);
  size_t i = 0;
  for (auto _ : state) raw.Write(k.keys[i++ % kRows]);
}

void BM_SqliteDataLayerWrite(benchmark::State& state) {
  const std::string cs = Cs();
  Keys k(true);
  size_t i = 0;
  for (auto _ : state) LayerWrite(cs, k.writes[i++ % kRows]);
}

void BM_SqliteBigReadRatio(benchmark::State& state) {
  RawSqlite raw;
  BigReadRatio(state, raw, Cs());
}

void BM_SqliteScanRatio(benchmark::State& state) {
  RawSqlite raw;
  ScanRatio(state, raw, Cs());
}

void BM_SqliteInsertsRatio(benchmark::State& state) {
  RawSqlite raw;
  InsertsRatio(state, raw, Cs());
}

BENCHMARK_CAPTURE(BM_SqliteRawCApi, same_key, false);
BENCHMARK_CAPTURE(BM_SqliteDataLayer, same_key, false);
BENCHMARK_CAPTURE(BM_SqliteRawCApi, varying_key, true);
BENCHMARK_CAPTURE(BM_SqliteDataLayer, varying_key, true);
BENCHMARK_CAPTURE(BM_SqliteReadRatio, same_key, false);
BENCHMARK_CAPTURE(BM_SqliteReadRatio, varying_key, true);
BENCHMARK(BM_SqliteRawWrite);
BENCHMARK(BM_SqliteDataLayerWrite);
BENCHMARK(BM_SqliteBigReadRatio);
BENCHMARK(BM_SqliteScanRatio);
BENCHMARK(BM_SqliteInsertsRatio);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  DbPath();
  const bool pg = erp::bench::RegisterPostgresBenchmarks();
  if (!pg)
    std::fprintf(stderr, "note: ERP_TEST_PG is not set; the PostgreSQL cases are skipped "
                         "(scripts/with-postgres.sh runs them)\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (pg) erp::bench::DropPostgresBenchDatabase();
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(DbPath() + suffix, ec);
  return 0;
}
