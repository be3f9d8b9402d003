// The planning run on generated factories: CalcMRP on the default factory
// (10,000 parts on 6 levels, 24 buckets) and on one four times its size,
// CheckMRP for a leaf and for a list of 100 parts, against T_read: CalcMRP's
// result-set statement opened once plus every input row read once with
// plain selects, in one read snapshot as the run reads, measured in the
// same run. Prints the times, the ratios to their targets and the
// statements each run executes (which do not grow with the parts). Each
// time is the best of `runs` (the machine may be busy with other work). On SQLite, and on PostgreSQL when ERP_TEST_PG names a
// server.
//   mrp_bench [runs] [parts-scale]   (default 3 runs; scale 1: 10,000 and 40,000 parts)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_db.h"
#include "bench_run.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "factory.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using namespace erp;

// Measures the planning run on two generated factories per backend and prints how each time stands
// to its target. Backend builds the smaller factory, takes the read time as a yardstick, times
// CalcMRP and two uses of CheckMRP through RunMrp, and last builds the fourfold factory and
// compares CalcMRP on it. RunMrp repeats RunOnce and keeps the fastest run whole. g_runs governs
// both the read and the planning measurements, so main sets it before calling Backend. Missed
// targets and failed runs show in the printed text only; they do not change the exit code.
int g_runs = 3;

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Creates the schema before BuildFactory inserts into it. Each listed table must have an entry in
// the schema, since the entry found is dereferenced at once. The connection comes back open for
// the caller to close.
std::shared_ptr<data::Connection> Prepare(const bench::BenchDatabase& db, const bench::FactoryShape& shape) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect = cn->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
  for (auto& sql : schema::SetupSql(dialect)) cn->Execute(sql);
  std::vector<std::string> tables = bench::FactoryTables();
  tables.insert(tables.end(), {"TEMPMRP", "TEMPMRP2", "USERALL", "POWERDT"});
  for (const auto& t : tables)
    for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect)) cn->Execute(sql);
  bench::BuildFactory(*cn, shape);
  return cn;
}

// T_read: CalcMRP's own result-set statement opened once, and every row of
// every input table read once, in one read snapshot as CalcMRP reads them.
double ReadTime(const std::shared_ptr<data::Connection>& cn) {
  return bench::Best(g_runs, [&] {
    // Keeps the reads in one view of the data; the rollback at the end only closes it, since
    // nothing was written.
    cn->BeginSnapshot();
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(Variant(std::string(
                 "SELECT TEMPMRP.*,TEMPMRP2.*,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNM,PARTS.UNITNM,"
                 "PARTS.LEADTIME,PARTS.MTYPESN FROM (PARTS LEFT JOIN TEMPMRP ON PARTS.PARTNO=TEMPMRP.PARTNO2) LEFT JOIN "
                 "TEMPMRP2 ON PARTS.PARTNO=TEMPMRP2.PARTNO3 WHERE (PARTS.POTYPESN<>1 OR PARTS.POTYPESN IS NULL) "
                 "ORDER BY PARTS.PARTNO")),
             Variant(cn), data::adOpenStatic, data::adLockBatchOptimistic, -1);
    rs->Close();
    for (const auto& t : bench::FactoryTables()) {
      auto all = std::make_shared<data::Recordset>();
      all->Open("SELECT * FROM " + t, cn, data::adOpenStatic, data::adLockReadOnly);
      for (; !all->EOF(); all->MoveNext())
        for (int i = 0; i < all->FieldCount(); ++i) (void)all->Field(i).Value();
      all->Close();
    }
    cn->RollbackTrans();
  });
}

struct Timed {
  double seconds = 0;
  // Indexed by mission number 1 to 4, so slot 0 stays 0; a mission without an event also prints as
  // 0.
  double last_event[5] = {};  // seconds from the start to each mission's last event
  size_t statements = 0;
  bool ok = false;
  std::string error;
};

Timed RunOnce(const bench::BenchDatabase& db, const bench::FactoryShape& shape,
              const std::function<Variant(ObjectPtr&)>& entry);
Timed RunMrp(const bench::BenchDatabase& db, const bench::FactoryShape& shape,
             const std::function<Variant(ObjectPtr&)>& entry) {
  Timed best;
  for (int k = 0; k < g_runs; ++k) {
    Timed t = RunOnce(db, shape, entry);
    // The first run is taken as it is, because the default of 0 seconds would beat any real time.
    // The copy brings along the events and the statement count, so all figures belong to one run.
    if (k == 0 || t.seconds < best.seconds) best = t;
  }
  return best;
}
// Each run makes a new CMRP object, so no state held in the object carries over to the next.
Timed RunOnce(const bench::BenchDatabase& db, const bench::FactoryShape& shape,
              const std::function<Variant(ObjectPtr&)>& entry) {
  ObjectPtr o = CreateObject("Gantor.CMRP");
  o->Let("Language", Variant("Unicode"));
  o->Let("UserID", Variant("bench"));
  o->Let("ConnectionString", Variant(db.connection_string));
  o->Let("MRPFromDate", Variant(shape.start));
  o->Let("MRPToDate", Variant(vb::DateAdd("d", 60, shape.start)));
  Timed t;
  // Created after the object is set up, so the count starts with the run and not with the property
  // settings.
  data::StatementRecorder rec;
  Variant result;
  const auto t0 = std::chrono::steady_clock::now();
  o->Connect("NoticeProgress", [&](Args& a) {
    const int m = a[0].ToLong();
    // Later events overwrite the slot, which leaves the time of the last one; the range test keeps
    // other numbers out of the array.
    if (m >= 1 && m <= 4)
      t.last_event[m] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  t.seconds = Seconds([&] { result = entry(o); });
  t.statements = rec.texts().size();
  // Success means that a recordset came back; otherwise the object's ErrDescription is kept for
  // the report.
  t.ok = result.As<data::Recordset>() != nullptr;
  if (!t.ok) t.error = o->Get("ErrDescription").ToString();
  return t;
}

// target is in seconds and decides between met and NOT met; target_text is only its printed form,
// so change the two together.
void Report(const char* what, const Timed& t, double target, const char* target_text) {
  std::printf("  %-34s %8.3f s  %5zu statements  %s (%s: %s)\n", what, t.seconds, t.statements,
              t.ok ? "" : ("FAILED " + t.error).c_str(), target_text, t.seconds <= target ? "met" : "NOT met");
  std::printf("  %-34s missions end at %.3f / %.3f / %.3f / %.3f s\n", "", t.last_event[1], t.last_event[2],
              t.last_event[3], t.last_event[4]);
}

void Backend(const bench::BenchDatabase& db10, const bench::BenchDatabase& db40, int scale) {
  std::printf("%s\n", db10.backend.c_str());
  bench::FactoryShape shape;
  shape.start = vb::DateAdd("d", 1, vb::Today());
  for (int& n : shape.levels) n *= scale;
  // Copied after scaling, so it has four times the scaled parts. open_lines is left alone in both:
  // parts and bills grow while the number of orders stays the same.
  bench::FactoryShape large = shape;
  for (int& n : large.levels) n *= 4;

  double build = Seconds([&] { Prepare(db10, shape)->Close(); });
  std::printf("  factory of %d parts built in %.1f s\n", 10000 * scale, build);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db10.connection_string);
  const double t_read = ReadTime(cn);
  cn->Close();

  Args none;
  const Timed calc = RunMrp(db10, shape, [&](ObjectPtr& o) { return o->Call("CalcMRP", none); });
  std::printf("  T_read                             %8.3f s\n", t_read);
  Report("CalcMRP", calc, 1.0, "< 1 s");
  std::printf("  CalcMRP / T_read                   %8.2f    (<= 3: %s)\n", calc.seconds / t_read,
              calc.seconds <= 3 * t_read ? "met" : "NOT met");

  // The last level has no bill below it; with the six default levels this is P5-00007.
  const std::string leaf = bench::FactoryPart(static_cast<int>(shape.levels.size()) - 1, 7);
  const Timed check = RunMrp(db10, shape, [&](ObjectPtr& o) {
    Args a{Variant(leaf)};
    return o->Call("CheckMRP", a);
  });
  Report("CheckMRP, a leaf", check, 1.0, "< 1 s");
  // The select for the list runs inside the timed entry, so its cost counts toward the result.
  const Timed list = RunMrp(db10, shape, [&](ObjectPtr& o) {
    auto wanted_list = std::make_shared<data::Recordset>();
    auto c = std::make_shared<data::Connection>();
    c->Open(db10.connection_string);
    wanted_list->SetCursorLocation(data::adUseClient);
    // Matches P5-00000 to P5-00099, the 100 parts of the title, as long as level 5 exists and has
    // at least that many.
    wanted_list->Open("SELECT * FROM PARTS WHERE PARTNO LIKE 'P5-000%'", c, data::adOpenStatic, data::adLockReadOnly);
    // Client-side rows stay usable once detached, so the connection can be closed before CheckMRP
    // gets the list.
    wanted_list->SetActiveConnection(nullptr);
    c->Close();
    Args a{Variant(""), Variant(wanted_list)};
    return o->Call("CheckMRP", a);
  });
  Report("CheckMRP, a list of 100 parts", list, 1.0, "< 1 s");

  build = Seconds([&] { Prepare(db40, large)->Close(); });
  std::printf("  factory of %d parts built in %.1f s\n", 40000 * scale, build);
  const Timed calc40 = RunMrp(db40, large, [&](ObjectPtr& o) { return o->Call("CalcMRP", none); });
  // The limit is relative: 0.4 s for the smaller factory allows 1.8 s here.
  Report("CalcMRP, 4 x the parts", calc40, 4.5 * calc.seconds, "<= 4.5 x");
  std::printf("  CalcMRP 40,000 / 10,000 parts      %8.2f\n", calc40.seconds / calc.seconds);
  std::printf("  statements: %zu and %zu (%s)\n", calc.statements, calc40.statements,
              calc.statements == calc40.statements ? "constant" : "NOT constant");
}

}  // namespace

int main(int argc, char** argv) {
  g_runs = erp::bench::CountArg(argc, argv, 1, g_runs, "[rounds] [scale]");
  const int scale = erp::bench::CountArg(argc, argv, 2, 1, "[rounds] [scale]");
  {
    auto a = bench::SqliteBenchDatabase("mrp10");
    auto b = bench::SqliteBenchDatabase("mrp40");
    Backend(a, b, scale);
    bench::DropBenchDatabase(a);
    bench::DropBenchDatabase(b);
  }
  if (test::PgServerConninfo()) {
    auto a = bench::PostgresBenchDatabase("mrp10");
    auto b = bench::PostgresBenchDatabase("mrp40");
    Backend(a, b, scale);
    bench::DropBenchDatabase(a);
    bench::DropBenchDatabase(b);
  }
  return 0;
}
