// The cost of opening a client's query with adCmdQueryOnly against opening
// it plainly: a 10-row query through the data layer (open a connection,
// open a static read-only recordset, read every field, close both), the two
// ways in alternating blocks of one run so that the drift of a shared
// machine hits both alike. On SQLite, and on PostgreSQL when ERP_TEST_PG
// names a server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_db.h"
#include "erp/data/data.h"

namespace {

using namespace erp;

const char* kQuery = "Select T10.* From T10 Where T10.QTY >= 0 Order By T10.NO";

void Fill(const std::string& cs) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  cn->Execute("CREATE TABLE T10 (NO VARCHAR(20) NOT NULL PRIMARY KEY, NM VARCHAR(40), QTY DOUBLE PRECISION, "
              "NOTES VARCHAR(200))");
  for (int i = 0; i < 10; ++i)
    cn->Execute("INSERT INTO T10 VALUES ('N" + std::to_string(i) + "','name " + std::to_string(i) + "'," +
                std::to_string(i) + ".5,'notes of row " + std::to_string(i) + "')");
  cn->Close();
}

double Open(const std::string& cs, int32_t options) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(kQuery, cn, data::adOpenStatic, data::adLockReadOnly, options);
  double sum = 0;
  for (; !rs->EOF(); rs->MoveNext())
    for (int c = 0; c < rs->FieldCount(); ++c) sum += rs->Field(c).Value().ToString().size();
  rs->Close();
  cn->Close();
  return sum;
}

void BM_QueryOnlyRatio(benchmark::State& state, const std::string* cs) {
  using Clock = std::chrono::steady_clock;
  double plain_ns = 0, guarded_ns = 0, sink = 0;
  int64_t opens = 0;
  for (auto _ : state) {
    constexpr int kBlock = 100;
    auto t0 = Clock::now();
    for (int b = 0; b < kBlock; ++b) sink += Open(*cs, data::adCmdText);
    auto t1 = Clock::now();
    for (int b = 0; b < kBlock; ++b) sink += Open(*cs, data::adCmdText | data::adCmdQueryOnly);
    auto t2 = Clock::now();
    opens += kBlock;
    plain_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    guarded_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    benchmark::DoNotOptimize(sink);
  }
  state.counters["plain_ns"] = plain_ns / static_cast<double>(opens);
  state.counters["query_only_ns"] = guarded_ns / static_cast<double>(opens);
  state.counters["ratio"] = guarded_ns / plain_ns;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<bench::BenchDatabase> dbs{bench::SqliteBenchDatabase("guard")};
  if (test::PgServerConninfo()) dbs.push_back(bench::PostgresBenchDatabase("guard"));
  else
    std::fprintf(stderr, "note: ERP_TEST_PG is not set; the PostgreSQL case is skipped "
                         "(scripts/with-postgres.sh runs it)\n");
  for (auto& db : dbs) {
    Fill(db.connection_string);
    benchmark::RegisterBenchmark(("BM_QueryOnlyRatio/" + db.backend).c_str(), BM_QueryOnlyRatio,
                                 &db.connection_string);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& db : dbs) bench::DropBenchDatabase(db);
  return 0;
}
