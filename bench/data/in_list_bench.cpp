// Long IN lists: "Select Count(*) From T Where K In ('K0', 'K1', ...)" with
// 1,000 to 100,000 texts (and more when asked) through the data layer, on
// SQLite and, when ERP_TEST_PG names a server, on PostgreSQL. The program
// prints the time of one query and the time per list element; a list
// handled in near-linear time shows a flat time per element.
//   in_list_bench [largest list]     (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_db.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;

constexpr int kRows = 1000;

void Prepare(const Database& db) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(db.connection_string);
  cn->Execute(db.pg ? "CREATE TABLE INLIST (K varchar(20) PRIMARY KEY)"
                    : "CREATE TABLE INLIST (K VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY)");
  cn->BeginTrans();
  for (int i = 0; i < kRows; ++i) cn->Execute("Insert Into INLIST (K) Values ('K" + std::to_string(i) + "')");
  cn->CommitTrans();
  cn->Close();
}

std::string Query(int n) {
  std::string sql = "Select Count(*) From INLIST Where K In (";
  sql.reserve(static_cast<size_t>(n) * 10 + 64);
  for (int i = 0; i < n; ++i) sql += (i ? ",'K" : "'K") + std::to_string(i * 7) + "'";
  return sql + ")";
}

// Seconds for one run of the query (the best of `runs`), and its count.
double Time(const Database& db, const std::string& sql, int runs, long& count) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto cn = std::make_shared<erp::data::Connection>();
    cn->Open(db.connection_string);
    auto start = std::chrono::steady_clock::now();
    auto rs = cn->Execute(sql);
    count = rs->Field(0).Value().ToLong();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, s);
    rs->Close();
    cn->Close();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = erp::bench::CountArg(argc, argv, 1, 100000, "[largest list]");
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("inlist")};
  if (erp::test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("inlist"));
  std::printf("%-11s %9s %10s %14s %7s\n", "backend", "texts", "ms/query", "us/element", "rows");
  for (const auto& db : dbs) {
    Prepare(db);
    for (int n = 1000; n <= largest; n *= 10) {
      for (int step : {1, 2, 5}) {
        const int size = n * step;
        if (size > largest) break;
        long count = 0;
        const double s = Time(db, Query(size), size > 100000 ? 1 : 3, count);
        std::printf("%-11s %9d %10.1f %14.3f %7ld\n", db.pg ? "PostgreSQL" : "SQLite", size, s * 1e3,
                    s * 1e6 / size, count);
      }
    }
    erp::bench::DropBenchDatabase(db);
  }
  return 0;
}
