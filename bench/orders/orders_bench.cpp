// The order classes' bulk work, driven by ProgID as the client drives it,
// each against a baseline of plain statements in one transaction through
// the data layer on the same backend (target: at most 3 times the
// baseline):
// - CCODT.Insert at SN 1 of an order of 1,000 lines (every line moves up by
//   one) and CCODT.Delete of SN 1 (every line moves down), against 1,000
//   single-row UPDATEs by key;
// - CCOHD.Insert copying an order of 1,000 lines and CCOHD.ImportFromCO of
//   1,000 parts, against 1,000 INSERTs;
// - CCODTBOM.InsertByRQMRP of 5,000 requirement rows, against 5,000 INSERTs.
//   orders_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_db.h"
#include "bench_tables.h"
#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "schema.h"

namespace {

using namespace erp;
using Database = erp::bench::BenchDatabase;

// Sets the length of the prepared orders and the number of keyed updates, and BM_Inserts compares
// its argument with it to choose a table. The 1000 in the order number PARTS1000 and in the
// benchmark names is plain text and does not follow a change here.
constexpr int kLines = 1000;

// Runs once per database, before the benchmarks, which then share its rows. A benchmark that
// changes an order has to put it back, or the next one measures a different size.
void Prepare(const Database& db) {
  auto cn =
      bench::OpenWithTables(db, {"COHD", "CODETAIL", "MMODTBOM", "MMONOTES", "CONOTE", "PARTS", "POWERDT", "USERALL"});
  cn->BeginTrans();
  // USERALL ties the user 'bench' to H1, and the two POWERDT rows carry the same H1, so the three
  // inserts must agree on it.
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'bench')");
  cn->Execute("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) "
              "Values ('H1', 'CO01COHD', 1, 1, 1, 1, 1, 1, 1, 1)");
  cn->Execute("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) "
              "Values ('H1', 'MPS020MO', 1, 1, 1, 1, 1, 1, 1, 1)");
  // The customer order to import: one part per line.
  for (int sn = 1; sn <= kLines; ++sn)
    cn->Execute("Insert Into CODETAIL (CONO, SN, PARTNO, CPARTNO, COQTY, TEMPLETQTY, ADDBY) Values ('PARTS1000', " +
                std::to_string(sn) + ", 'P" + std::to_string(sn) + "', 'X', 2, 1, 'bench')");
  // BIG is the order that the object calls renumber and copy. BASE has the same number of lines
  // but is touched only by the keyed updates, so the baseline never alters BIG.
  for (const char* order : {"BIG", "BASE"})
    for (int sn = 1; sn <= kLines; ++sn)
      cn->Execute(std::string("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, NOTES, ADDBY) Values ('") + order +
                  "', " + std::to_string(sn) + ", 'P1', 1, 'line', 'bench')");
  cn->CommitTrans();
  cn->Close();
}

// Names and values run in parallel, so an entry added to one list needs its partner at the same
// place in the other. Order number and SN are passed twice, as arguments and as column values.
// Success is exactly 100, and BIG then has 1,001 lines until DeleteSn1 runs.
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
  // PostgreSQL refuses VACUUM inside a transaction block, so it runs on a fresh connection with no
  // transaction begun.
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  cn->Execute("VACUUM CODETAIL");
  cn->Close();
}

// Undoes InsertAt1: the line at SN 1 goes and the 1,000 lines behind it return from 2..1001 to
// 1..1000.
bool DeleteSn1(const ObjectPtr& o) {
  Args a{Variant("BIG"), Variant(int16_t{1})};
  return o->Call("Delete", a).ToSingle() == 100;
}

void BM_KeyedUpdates(benchmark::State& state, const Database* db) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  int round = 0;
  for (auto _ : state) {
    // The round number becomes the new COQTY, so successive rounds write different values.
    ++round;
    // One transaction for all the updates. Without it each statement would commit alone and the
    // baseline would mostly measure commits.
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
  ObjectPtr o = bench::BenchObject("Velmora.CCODT", *db);
  for (auto _ : state) {
    if (!InsertAt1(o)) {
      state.SkipWithError(("insert failed: " + o->Get("ErrDescription").ToString()).c_str());
      // SkipWithError only marks the run as failed and does not leave the loop, so the break is
      // needed.
      break;
    }
    state.PauseTiming();
    // The result is kept and tested after the clock restarts. A failed delete must end the run,
    // since BIG would otherwise grow by a line each round.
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

// Mirror of BM_InsertAtSn1: the insert is the untimed preparation and the delete is timed, so each
// round again starts and ends with 1,000 lines.
void BM_DeleteSn1(benchmark::State& state, const Database* db) {
  ObjectPtr o = bench::BenchObject("Velmora.CCODT", *db);
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = InsertAt1(o);
    Tidy(*db);
    state.ResumeTiming();
    // The short circuit matters: after a failed insert, the delete would remove one of BIG's own
    // lines.
    if (!made || !DeleteSn1(o)) {
      state.SkipWithError(("failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  state.counters["rows"] = kLines;
}

// Statements outside the timing, on a connection of their own.
void Plain(const Database& db, const std::vector<std::string>& statements) {
  // No transaction is begun here, so the deletes are not held open when Tidy follows; PostgreSQL
  // cannot reclaim rows whose delete is uncommitted.
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  for (auto& sql : statements) cn->Execute(sql);
  cn->Close();
}

// The baselines: the rows that the operations write, as plain INSERTs of
// the same columns, in one transaction: 1,000 order lines, or 5,000 rows of
// a saved material list.
void BM_Inserts(benchmark::State& state, const Database* db) {
  const int rows = static_cast<int>(state.range(0));
  // An argument of 1,000 writes order lines to CODETAIL; any other count, here 5,000, writes to
  // MMODTBOM.
  const bool lines = rows == kLines;
  const std::string stamp = "#2026/12/26 10:00:00#";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  for (auto _ : state) {
    cn->BeginTrans();
    for (int i = 1; i <= rows; ++i) {
      const std::string n = std::to_string(i);
      if (lines)
        cn->Execute("INSERT INTO CODETAIL(CONO,SN,PARTNO,CPONO,CPARTNO,COQTY,TEMPLETQTY,SAVEQTY,UPRICE,NOTES,ADDBY,"
                    "ADDDT,EDITBY,EDITDT) VALUES('BASECOPY'," + n + ",'P" + n + "','','X',2,1,Null,Null,'line','bench'," +
                    stamp + ",'bench'," + stamp + ")");
      else
        cn->Execute("INSERT INTO MMODTBOM(CONO,PARTNO,BOMLEVEL,QTY,LEADTIME,EDITBY,ADDBY,EDITDT,ADDDT)  Values('BASE','P" +
                    n + "','1',2.5,'3','bench','bench'," + stamp + "," + stamp + ")");
    }
    cn->CommitTrans();
    state.PauseTiming();
    // Empties the target so that the next round inserts into the same state. The lines use
    // BASECOPY, not BASE, so this delete spares the rows of BM_KeyedUpdates in CODETAIL.
    cn->Execute(lines ? "Delete From CODETAIL Where CONO='BASECOPY'" : "Delete From MMODTBOM Where CONO='BASE'");
    Tidy(*db);
    state.ResumeTiming();
  }
  cn->Close();
  state.counters["rows"] = rows;
}

void BM_CopyOrder(benchmark::State& state, const Database* db) {
  ObjectPtr o = bench::BenchObject("Velmora.CCOHD", *db);
  for (auto _ : state) {
    auto names = Collection::New();
    auto values = Collection::New();
    for (const char* n : {"CONO", "COPROP", "ADDBY"}) names->Add(Variant(n));
    for (const Variant& v : {Variant("COPY"), Variant(0), Variant("bench")}) values->Add(v);
    // COPY is the new order, given as key and again as the CONO value; BIG in last place is the
    // source.
    Args a{Variant("COPY"), Variant(names), Variant(values), Variant("BIG")};
    if (o->Call("Insert", a).ToSingle() != 100) {
      state.SkipWithError(("copy failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
    state.PauseTiming();
    // Both the header and the lines go, so the next round can create COPY again.
    Plain(*db, {"Delete From COHD Where CONO='COPY'", "Delete From CODETAIL Where CONO='COPY'"});
    Tidy(*db);
    state.ResumeTiming();
  }
  state.counters["rows"] = kLines;
}

void BM_Import(benchmark::State& state, const Database* db) {
  ObjectPtr o = bench::BenchObject("Velmora.CCOHD", *db);
  for (auto _ : state) {
    Args a{Variant("MO"), Variant("PARTS1000")};
    // Unlike the other calls, this one reports success as a Boolean, not as 100.
    if (!o->Call("ImportFromCO", a).ToBool()) {
      state.SkipWithError(("import failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
    state.PauseTiming();
    Plain(*db, {"Delete From CODETAIL Where CONO='MO'"});
    Tidy(*db);
    state.ResumeTiming();
  }
  state.counters["rows"] = kLines;
}

void BM_InsertByRQMRP(benchmark::State& state, const Database* db) {
  const int rows = static_cast<int>(state.range(0));
  ObjectPtr o = bench::BenchObject("Velmora.CCODTBOM", *db);
  for (auto _ : state) {
    state.PauseTiming();
    auto rs = std::make_shared<data::Recordset>();
    auto fields = rs->FieldsObject();
    fields->Append("PARTNO", data::adVarWChar, 30);
    fields->Append("BOMLEVEL", data::adInteger);
    fields->Append("MRPQTY", data::adDouble);
    fields->Append("LEADTIME", data::adInteger);
    // Opened without source or connection, so the rows exist only in memory. As in ADO, the fields
    // have to be appended before Open.
    rs->Open(Variant(), Variant::Missing(), data::adOpenStatic, data::adLockBatchOptimistic);
    for (int i = 1; i <= rows; ++i) {
      rs->AddNew();
      rs->Field("PARTNO").SetValue(Variant("P" + std::to_string(i)));
      rs->Field("BOMLEVEL").SetValue(Variant(1));
      rs->Field("MRPQTY").SetValue(Variant(2.5));
      rs->Field("LEADTIME").SetValue(Variant(3));
    }
    // Clearing before the save, not after it, also covers rows left by an earlier run of this
    // function, which Google Benchmark may call several times.
    Plain(*db, {"Delete From MMODTBOM Where CONO='LIST'"});
    Tidy(*db);
    state.ResumeTiming();
    Args a{Variant("LIST"), Variant(rs)};
    if (o->Call("InsertByRQMRP", a).ToSingle() != 100) {
      state.SkipWithError(("save failed: " + o->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  state.counters["rows"] = rows;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("orders")};
  if (test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("orders"));
  for (auto& db : dbs) Prepare(db);
  for (auto& db : dbs) {
    // The benchmarks keep the address of the vector's element, so dbs must not grow or be
    // destroyed until they have run.
    benchmark::RegisterBenchmark(("KeyedUpdates1000/" + db.backend).c_str(), BM_KeyedUpdates, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LinesInsertAtSn1/" + db.backend).c_str(), BM_InsertAtSn1, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LinesDeleteSn1/" + db.backend).c_str(), BM_DeleteSn1, &db)
        ->Unit(benchmark::kMillisecond);
    // Two sizes for two comparisons: 1,000 rows for the copy and the import, 5,000 for
    // InsertByRQMRP.
    benchmark::RegisterBenchmark(("Inserts/" + db.backend).c_str(), BM_Inserts, &db)
        ->Arg(kLines)
        ->Arg(5 * kLines)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("CopyOrder1000/" + db.backend).c_str(), BM_CopyOrder, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ImportFromCO1000/" + db.backend).c_str(), BM_Import, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("InsertByRQMRP/" + db.backend).c_str(), BM_InsertByRQMRP, &db)
        ->Arg(5 * kLines)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Dropped only after all runs, since every benchmark opens its connections to these databases
  // anew.
  for (auto& db : dbs) erp::bench::DropBenchDatabase(db);
  return 0;
}
