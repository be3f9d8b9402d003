// The part master's heavy operations, driven by ProgID as the client drives
// them: CParts.Insert copying a part with 200 BOM lines and 50 routing steps
// (with notes), and CASSMBOM.ValidNested walking a generated BOM of 10,000
// parts on 6 levels to its end (the answer is "no nesting", so every line is
// read). Runs on SQLite and, when ERP_TEST_PG names a server, on PostgreSQL.
//   parts_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench_db.h"
#include "bench_tables.h"
#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/registry.h"
#include "schema.h"

namespace {

using namespace erp;

constexpr int kBomLines = 200;
constexpr int kRouteSteps = 50;
constexpr int kLevels = 6;
constexpr int kTreeParts = 10000;

using Database = erp::bench::BenchDatabase;

std::string Q(const std::string& s) { return "'" + s + "'"; }

// The tables, a user with the part master's rights, the source part S of
// the copy, and the generated BOM under the top part R.
void Prepare(const Database& db) {
  auto cn = bench::OpenWithTables(
      db, {"PARTS", "ASSMBOM", "PROUTES", "PARTSNOTE", "PARTQCNOTE", "TABLEKEY", "POWERDT", "USERALL"});
  cn->BeginTrans();
  // A route-number series long enough for every copy of the run.
  cn->Execute("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, LEADCHAR, MYEAR, MMONTH) "
              "Values ('PROUTES', 'ROUTENO', 1, 20, 'RT', 0, 0)");
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'bench')");
  cn->Execute("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) "
              "Values ('H1', 'ENG001PARTP', 1, 1, 1, 1, 1, 1, 1, 1)");
  cn->Execute("Insert Into PARTS (PARTNO, PARTNM) Values ('S', 'source')");
  for (int i = 0; i < kBomLines; ++i) {
    const std::string c = "C" + std::to_string(i);
    cn->Execute("Insert Into PARTS (PARTNO, PARTNM) Values (" + Q(c) + ", 'component')");
    cn->Execute("Insert Into ASSMBOM (ASSMNO, PARTNO, RPLSTATUS, ENGQTY, WSRATE, ENGUNIT, CHOICE, URATE, NOTES) "
                "Values ('S', " + Q(c) + ", '', 2, 0.05, 'PCS', '', 1, 'line')");
    // Every tenth component has a small BOM of its own for the check to walk.
    if (i % 10 == 0)
      for (int k = 0; k < 3; ++k)
        cn->Execute("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values (" + Q(c) + ", " +
                    Q(c + "-" + std::to_string(k)) + ", 1, 0, 1)");
  }
  for (int i = 1; i <= kRouteSteps; ++i)
    cn->Execute("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP, FOUTLAY, NOTES) Values ('S', " +
                std::to_string(i * 10) + ", 'OLD', 'step', 1, 0.5, " + (i % 2 ? "Null" : "1.5") + ", 'n')");
  for (int i = 1; i <= 5; ++i) {
    cn->Execute("Insert Into PARTSNOTE (PARTNO, SN, NOTES) Values ('S', " + std::to_string(i) + ", 'note')");
    cn->Execute("Insert Into PARTQCNOTE (PARTNO, SN, NOTES) Values ('S', " + std::to_string(i) + ", 'qc')");
  }
  // The generated BOM: level sizes growing towards the leaves, every part of
  // a level used by one or more parts of the level above (a DAG).
  const int sizes[kLevels] = {1, 10, 100, 900, 3000, kTreeParts - 1 - 10 - 100 - 900 - 3000};
  std::mt19937 random(42);
  auto name = [](int level, int i) { return "T" + std::to_string(level) + "-" + std::to_string(i); };
  for (int level = 0; level + 1 < kLevels; ++level) {
    const int parents = sizes[level], children = sizes[level + 1];
    std::vector<std::vector<int>> lines(parents);
    for (int c = 0; c < children; ++c) lines[c % parents].push_back(c);
    for (int p = 0; p < parents; ++p) {
      // A second parent for some parts: the walk meets them twice.
      std::uniform_int_distribution<int> pick(0, children - 1);
      for (int extra = 0; extra < 2; ++extra) {
        const int c = pick(random);
        bool seen = false;
        for (int have : lines[p]) seen = seen || have == c;
        if (!seen) lines[p].push_back(c);
      }
      for (int c : lines[p])
        cn->Execute("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values (" + Q(name(level, p)) +
                    ", " + Q(name(level + 1, c)) + ", 1, 0, 1)");
    }
  }
  cn->CommitTrans();
  cn->Close();
}

void BM_CopyPart(benchmark::State& state, const Database* db) {
  ObjectPtr parts = bench::BenchObject("Brisel.CParts", *db);
  static int serial = 0;
  for (auto _ : state) {
    const std::string no = "N" + std::to_string(++serial);
    auto names = Collection::New();
    auto values = Collection::New();
    for (const char* n : {"PARTNO", "PARTNM", "ADDBY"}) names->Add(Variant(n));
    for (const char* v : {no.c_str(), "copy", "bench"}) values->Add(Variant(v));
    Args a{Variant(no), Variant(""), Variant(names), Variant(values), Variant("S")};
    const float result = parts->Call("Insert", a).ToSingle();
    if (result != 100) {
      state.SkipWithError(("copy failed: " + parts->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  state.counters["rows"] = 1 + kBomLines + kRouteSteps + 10;
}

void BM_ValidNested(benchmark::State& state, const Database* db) {
  ObjectPtr bom = bench::BenchObject("Brisel.CASSMBOM", *db);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  for (auto _ : state) {
    Args a{Variant("NEW"), Variant("T0-0"), Variant(cn)};
    const float result = bom->Call("ValidNested", a).ToSingle();
    if (result != 0) {
      state.SkipWithError(("check failed: " + bom->Get("ErrDescription").ToString()).c_str());
      break;
    }
  }
  cn->Close();
  state.counters["parts"] = kTreeParts;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("parts")};
  if (test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("parts"));
  for (auto& db : dbs) Prepare(db);
  for (auto& db : dbs) {
    benchmark::RegisterBenchmark(("CopyPart/" + db.backend).c_str(), BM_CopyPart, &db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ValidNested10000/" + db.backend).c_str(), BM_ValidNested, &db)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& db : dbs) erp::bench::DropBenchDatabase(db);
  return 0;
}
