// The shop-floor reports, driven by ProgID as the client drives them, each
// timed against the plain reading of the statements it runs (the client's
// query, or its own statements, opened and read once through the data layer):
//   FetchProdRecDt on 10,000 and 100,000 input rows;
//   GetPieceSalary for one and two months of two years of records
//     (200 employees in 20 departments, one record per department and day);
//   FetchProdRecTtl on 5,000 lines whose groups filed 250 and 500 records.
// Each benchmark alternates the report and its reading and reports their
// ratio ("x_read"), so that the two share the machine's state.
//   shopfloor_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_db.h"
#include "bench_tables.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"
#include "shopfloor/wage_statements.h"

namespace {

using namespace erp;
using Database = erp::bench::BenchDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kEmployees = 200;
constexpr int kDepartments = 20;
constexpr int kTotalsLines = 5000;

// Inserts rows in statements of many rows each.
class Batch {
 public:
  Batch(data::Connection& cn, std::string head) : cn_(cn), head_(std::move(head)) {}
  ~Batch() { Flush(); }
  void Add(const std::string& row) {
    rows_ += (rows_.empty() ? "" : ",") + ("(" + row + ")");
    if (++n_ == 500) Flush();
  }
  void Flush() {
    if (!rows_.empty()) cn_.Execute(head_ + " Values " + rows_);
    rows_.clear();
    n_ = 0;
  }

 private:
  data::Connection& cn_;
  std::string head_, rows_;
  int n_ = 0;
};

std::string Q(const std::string& s) { return "'" + s + "'"; }
std::string N(int i) { return std::to_string(i); }

std::string Day(int offset) {  // days after 2023/01/01
  auto p = vb::SplitDate(vb::DateAdd("d", offset, vb::MakeDate(2023, 1, 1)));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  return buf;
}

void Prepare(const Database& db) {
  auto cn = bench::OpenWithTables(db, {"MRECPHD", "MRECPMAN", "MRECPDT", "TEMPDAILYPSUM", "EMPLOYEES", "HROUTWORK",
                                       "PROUTES", "PARTS", "POWERDT", "USERALL"});
  cn->BeginTrans();
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'bench')");
  {
    // The detail report's input: 100,000 worker rows of 20,000 lines in a
    // scratch use of the template table's columns (selected by PARTNO).
    Batch in(*cn, "Insert Into TEMPDAILYPSUM (RECID, EMPLOYEEID, EMPLOYEENO, DEPTNO, PARTNO, SN, MONO, QTY, THQTY, "
                  "EFFICIENCY, FOUTLAY, WORKDT, ROUTENM, NOTES)");
    for (int line = 0; line < 20000; ++line)
      for (int w = 0; w < 5; ++w)
        in.Add(Q("R" + N(line / 4)) + "," + Q("E" + N(w)) + "," + Q("N" + N(w)) + ",'D1'," + Q("P" + N(line % 4)) +
               "," + N(line % 7) + ",'M1'," + N(10 + line % 13) + ",5,1,2," + Q(Day(line % 700)) + ",'step','n'");
  }
  {
    Batch e(*cn, "Insert Into EMPLOYEES (EMPLOYEEID, EMPLOYEENO, CCNAME, DEPTNO, DEPTNM)");
    for (int i = 0; i < kEmployees; ++i)
      e.Add(Q("E" + N(i)) + "," + Q("N" + N(i)) + ",'name'," + Q("D" + N(i % kDepartments)) + ",'dept'");
  }
  cn->Execute("Insert Into PARTS (PARTNO, PARTNM) Values ('P1', 'part')");
  for (int r = 1; r <= 2; ++r)
    cn->Execute("Insert Into PROUTES (PARTNO, SN, ROUTENO, UPRICEP) Values ('P1', " + N(r) + ", 'RT" + N(r) + "', " +
                N(r) + ".5)");
  {
    // Two years of records: one per department and day, its department's
    // ten employees, two output lines.
    Batch hd(*cn, "Insert Into MRECPHD (RECID, WORKDT, DEPTNO, DEPTNM)");
    Batch man(*cn, "Insert Into MRECPMAN (RECID, EMPLOYEEID, EMPLOYEENO, EFFICIENCY, GROUPID)");
    Batch dt(*cn, "Insert Into MRECPDT (RECID, MONO, PARTNO, ROUTENO, SN, QTY, HQTY, GROUPID)");
    for (int day = 0; day < 730; ++day)
      for (int d = 0; d < kDepartments; ++d) {
        const std::string rec = Q("W" + N(day) + "-" + N(d));
        hd.Add(rec + "," + Q(Day(day)) + "," + Q("D" + N(d)) + ",'dept'");
        for (int e = d; e < kEmployees; e += kDepartments)
          man.Add(rec + "," + Q("E" + N(e)) + "," + Q("N" + N(e)) + ",1,'WG'");
        for (int r = 1; r <= 2; ++r)
          dt.Add(rec + ",'M" + N(day) + "','P1','RT" + N(r) + "'," + N(r) + "," + N(25 + day % 11) + ",1,'WG'");
      }
  }
  {
    // The totals' history: 20 groups, each filing 250 (lines "S...") or 500
    // records (lines "L...") of two workers and one line.
    Batch man(*cn, "Insert Into MRECPMAN (RECID, EMPLOYEEID, EMPLOYEENO, EFFICIENCY, GROUPID)");
    Batch dt(*cn, "Insert Into MRECPDT (RECID, MONO, PARTNO, ROUTENO, SN, QTY, HQTY, GROUPID)");
    for (const auto& [prefix, per_group] : {std::pair<std::string, int>{"S", 250}, {"L", 500}})
      for (int g = 0; g < 20; ++g)
        for (int k = 0; k < per_group; ++k) {
          const std::string rec = Q(prefix + N(g) + "-" + N(k));
          const std::string group = Q(prefix + "G" + N(g));
          for (int w = 0; w < 2; ++w) man.Add(rec + "," + Q("T" + N(w)) + ",'T',1," + group);
          // The lines of each group's first 250 records are the ones reported.
          dt.Add(rec + "," + Q(prefix + (k < 250 ? "A" : "B") + N(g) + "-" + N(k)) + ",'P1','RT1',1,5,1," + group);
        }
  }
  cn->CommitTrans();
  cn->Close();
}

// Opens a statement client-side and reads every field of every row.
void ReadAll(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(Variant(sql), Variant(cn), data::adOpenStatic, data::adLockBatchOptimistic, -1);
  double sink = 0;
  for (; !rs->EOF(); rs->MoveNext())
    for (int i = 0; i < rs->FieldCount(); ++i) sink += rs->Field(i).Value().IsNull() ? 0 : 1;
  benchmark::DoNotOptimize(sink);
  rs->Close();
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs report and reading in turn; reports the report's time and the ratio.
template <class Report, class Read>
void Alternate(benchmark::State& state, Report report, Read read) {
  double report_s = 0, read_s = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    report();
    const double r = Seconds(t);
    report_s += r;
    t = Clock::now();
    read();
    read_s += Seconds(t);
    state.SetIterationTime(r);
  }
  state.counters["x_read"] = read_s > 0 ? report_s / read_s : 0;
}

void Check(benchmark::State& state, const ObjectPtr& o, const Variant& rs) {
  if (!rs.IsObject()) state.SkipWithError(("report failed: " + o->Get("ErrDescription").ToString()).c_str());
}

std::string DetailQuery(int rows) {
  return "SELECT RECID, WORKDT, DEPTNO, DEPTNM, EMPLOYEEID, EMPLOYEENO, CCNAME, EFFICIENCY, MONO, PARTNO, PARTNM, SN, "
         "ROUTENM, HQTY, NOTES, QTY, THQTY AS MANQTY, FOUTLAY AS UPRICEP FROM TEMPDAILYPSUM WHERE PARTNO<>'' AND "
         "RECID IN (SELECT RECID FROM TEMPDAILYPSUM WHERE PARTNO<>'' GROUP BY RECID ORDER BY RECID LIMIT " +
         N(rows / 20) + ")";
}

void BM_FetchProdRecDt(benchmark::State& state, const Database* db) {
  const int rows = static_cast<int>(state.range(0));
  ObjectPtr o = bench::BenchObject("Gantor.CProductionDt", *db);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  const std::string sql = DetailQuery(rows);
  Alternate(
      state, [&] { Check(state, o, o->Call("FetchProdRecDt", {Variant(sql)})); }, [&] { ReadAll(cn, sql); });
  cn->Close();
  state.counters["rows"] = rows;
}

void BM_GetPieceSalary(benchmark::State& state, const Database* db) {
  const int months = static_cast<int>(state.range(0));
  ObjectPtr o = bench::BenchObject("Gantor.CProductionDt", *db);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  const std::string from = "2024/03/01", to = months == 1 ? "2024/03/31" : "2024/04/30";
  // The report's own statements, with the period's bounds as the literals
  // it makes of them.
  const std::string workers = gantor::WageWorkersSql("");
  const std::string period = gantor::WagePeriodSql(Q(from), Q(to));
  Alternate(
      state,
      [&] {
        Args a{Variant(""), Variant(from), Variant(to)};
        Check(state, o, o->Call("GetPieceSalary", a));
      },
      [&] {
        ReadAll(cn, workers);
        ReadAll(cn, period);
      });
  cn->Close();
  state.counters["months"] = months;
}

void BM_FetchProdRecTtl(benchmark::State& state, const Database* db) {
  const bool long_history = state.range(0) == 500;
  const std::string prefix = long_history ? "L" : "S";
  ObjectPtr o = bench::BenchObject("Gantor.CProdDTTtl", *db);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db->connection_string);
  // 5,000 of the lines: 250 of each group.
  const std::string sql = "SELECT MONO, PARTNO, SN, 0 AS MANQTY FROM MRECPDT WHERE MONO>='" + prefix +
                          "A' AND MONO<'" + prefix + "B' ORDER BY MONO";
  std::vector<std::string> counts;
  {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
      counts.push_back("Select Count(MRECPMAN.EMPLOYEEID) As Qty From MRECPMAN INNER JOIN MRECPDT ON "
                       "MRECPMAN.GROUPID=MRECPDT.GROUPID AND MRECPMAN.RECID=MRECPDT.RECID  Where MRECPDT.MONO='" +
                       rs->Field("MONO").Value().ToString() + "' AND MRECPDT.PARTNO='P1' AND MRECPDT.SN=1");
    rs->Close();
  }
  Alternate(
      state, [&] { Check(state, o, o->Call("FetchProdRecTtl", {Variant(sql)})); },
      [&] {
        ReadAll(cn, sql);
        for (const auto& c : counts) ReadAll(cn, c);
      });
  cn->Close();
  state.counters["records_per_group"] = static_cast<double>(state.range(0));
  state.counters["lines"] = static_cast<double>(counts.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("shopfloor")};
  if (test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("shopfloor"));
  for (auto& db : dbs) Prepare(db);
  for (auto& db : dbs) {
    benchmark::RegisterBenchmark(("FetchProdRecDt/" + db.backend).c_str(), BM_FetchProdRecDt, &db)
        ->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("GetPieceSalary/" + db.backend).c_str(), BM_GetPieceSalary, &db)
        ->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FetchProdRecTtl/" + db.backend).c_str(), BM_FetchProdRecTtl, &db)
        ->Arg(250)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& db : dbs) erp::bench::DropBenchDatabase(db);
  return 0;
}
