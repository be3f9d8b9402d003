// The order lines' renumbering on an order of 1,000 lines, driven by ProgID
// as the client drives it: CCODT.Insert at SN 1 (every line moves up by
// one) and CCODT.Delete of SN 1 (every line moves down), each against the
// baseline of 1,000 single-row UPDATEs by key in one transaction through
// the data layer on the same backend. The target is at most 3 times the
// baseline.
//   orders_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_db.h"
#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/registry.h"
#include "schema.h"

namespace {

using namespace erp;
using Database = erp::bench::BenchDatabase;

constexpr int kLines = 1000;

void Prepare(const Database& db) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect = db.pg ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
  for (auto& sql : schema::SetupSql(dialect)) cn->Execute(sql);
  for (const char* t : {"CODETAIL", "PARTS", "POWERDT", "USERALL"})
    for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect)) cn->Execute(sql);
  cn->BeginTrans();
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'bench')");
  cn->Execute("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) "
              "Values ('H1', 'CO01COHD', 1, 1, 1, 1, 1, 1, 1, 1)");
  for (const char* order : {"BIG", "BASE"})
    for (int sn = 1; sn <= kLines; ++sn)
      cn->Execute(std::string("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, NOTES, ADDBY) Values ('") + order +
                  "', " + std::to_string(sn) + ", 'P1', 1, 'line', 'bench')");
  cn->CommitTrans();
  cn->Close();
}

ObjectPtr Make(const Database& db) {
  ObjectPtr o = CreateObject("Velmora.CCODT");
  o->Let("Language", Variant("Unicode"));
  o->Let("UserID", Variant("bench"));
  o->Let("ConnectionString", Variant(db.connection_string));
  return o;
}

bool InsertAt1(const ObjectPtr& o) {
  auto names = Collection::New();
  auto values = Collection::New();
  for (const char* n : {"CONO", "SN", "PARTNO", "COQTY", "ADDBY"}) names->Add(Variant(n));
  for (const Variant& v : {Variant("BIG"), Variant(1), Variant("P2"), Variant(2.0), Variant("bench")}) values->Add(v);
  Args a{Variant("BIG"), Variant(int16_t{1}), Variant(names), Variant(values)};
  return o->Call("Insert", a).ToSingle() == 100;
}

// Each renumbering leaves a dead row version per line; PostgreSQL's
// autovacuum would clear them between a client's calls, so the benchmark
// clears them between rounds, outside the timing, and every round works on
// the same order of 1,000 lines.
void Tidy(const Database& db) {
  if (!db.pg) return;
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  cn->Execute("VACUUM CODETAIL");
  cn->Close();
}

bool DeleteSn1(const ObjectPtr& o) {
  Args a{Variant("BIG"), Variant(int16_t{1})};
  return o->Call("Delete", a).ToSingle() == 100;
}

void BM_KeyedUpdates(benchmark::State& state, const Database* db) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  int round = 0;
  for (auto _ : state) {
    ++round;
    cn->BeginTrans();
    for (int sn = 1; sn <= kLines; ++sn)
      cn->Execute("UPDATE CODETAIL SET COQTY=" + std::to_string(round) + " Where CONO='BASE' AND SN=" +
                  std::to_string(sn));
    cn->CommitTrans();
  }
  cn->Close();
  state.counters["rows"] = kLines;
}

void BM_InsertAtSn1(benchmark::State& state, const Database* db) {
  ObjectPtr o = Make(*db);
  for (auto _ : state) {
    if (!InsertAt1(o)) {
      state.SkipWithError(("insert failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
    state.PauseTiming();
    const bool restored = DeleteSn1(o);
    Tidy(*db);
    state.ResumeTiming();
    if (!restored) {
      state.SkipWithError(("delete failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  state.counters["rows"] = kLines;
}

void BM_DeleteSn1(benchmark::State& state, const Database* db) {
  ObjectPtr o = Make(*db);
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = InsertAt1(o);
    Tidy(*db);
    state.ResumeTiming();
    if (!made || !DeleteSn1(o)) {
      state.SkipWithError(("failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  state.counters["rows"] = kLines;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("orders")};
  if (test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("orders"));
  for (auto& db : dbs) Prepare(db);
  for (auto& db : dbs) {
    benchmark::RegisterBenchmark(("KeyedUpdates1000/" + db.backend).c_str(), BM_KeyedUpdates, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LinesInsertAtSn1/" + db.backend).c_str(), BM_InsertAtSn1, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LinesDeleteSn1/" + db.backend).c_str(), BM_DeleteSn1, &db)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& db : dbs) erp::bench::DropBenchDatabase(db);
  return 0;
}
