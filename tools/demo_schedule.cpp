// The demo step of the production schedule: a schedule header and two lines
// for the demo order's line through Gantor's classes by ProgID, a third line
// whose date another line covers refused, a planning week-year, and a daily
// plan line whose day is approved (its header inserted) and unapproved
// again (the header deleted, the line kept). Runs as the administrator that
// `erp init` writes.
#include <memory>
#include <ostream>
#include <string>

#include "demo_steps.h"
#include "demo_support.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

int64_t Count(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  int64_t n = rs->EOF() ? 0 : rs->Field(0).Value().ToLong();
  rs->Close();
  return n;
}

}  // namespace

void DemoSchedule(const std::string& connection_string, std::ostream& out) {
  out << "== Production schedule and daily plan (Gantor.CMPSHD, CMPSDT, CPWEEKSET, CDailyPlanHD, CDAILYPLANDT as user "
      << kDemoUser << ")\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  // The order line to schedule: the demo order's first line, written here
  // when the order step has not made one.
  if (Count(cn, "Select Count(*) From CODETAIL Where CONO='CO-DEMO' And SN=1") == 0)
    cn->Execute("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY) Values ('CO-DEMO', 1, 'BIKE', 20, 0)");

  ObjectPtr hd = DemoObject("Gantor.CMPSHD", connection_string);
  ObjectPtr dt = DemoObject("Gantor.CMPSDT", connection_string);
  DemoFields h;
  h("MONO", Variant("MPS-DEMO"))("STATUSSN", Variant(0))("ADDBY", Variant(kDemoUser));
  Variant r = hd->Call("Insert", {Variant("MPS-DEMO"), Variant(h.names), Variant(h.values)});
  out << "schedule MPS-DEMO: " << DemoOutcome(hd, r) << '\n';
  struct PlannedLine {
    const char* modt;
    const char* shipdt;
    double qty;
  } lines[] = {{"2025/03/03", "2025/03/14", 10}, {"2025/03/17", "2025/03/28", 10}, {"2025/03/10", "2025/03/21", 5}};
  for (const auto& l : lines) {
    DemoFields f;
    f("MONO", Variant("MPS-DEMO"))("CONO", Variant("CO-DEMO"))("SN", Variant(1))("MODT", Variant(l.modt))(
        "MOSHIPDT", Variant(l.shipdt))("MOQTY", Variant(l.qty))("ISMO", Variant(1))("ADDBY", Variant(kDemoUser));
    r = dt->Call("Insert", {Variant("MPS-DEMO"), Variant("CO-DEMO"), Variant(1), Variant(l.modt), Variant(f.names),
                            Variant(f.values)});
    out << "line CO-DEMO/1 from " << l.modt << " to " << l.shipdt << ", " << l.qty << " pieces: " << DemoOutcome(dt, r)
        << '\n';
  }
  out << "lines of MPS-DEMO with ISMO 1: "
      << Count(cn, "Select Count(*) From MPSDT Where MONO='MPS-DEMO' And ISMO=1") << '\n';

  ObjectPtr wk = DemoObject("Gantor.CPWEEKSET", connection_string);
  DemoFields w;
  w("WKYEAR", Variant("2025"))("WEEKS", Variant(int16_t(52)))("STARTDT", Variant("2024/12/30"))(
      "ADDBY", Variant(kDemoUser));
  r = wk->Call("Insert", {Variant("2025"), Variant(w.names), Variant(w.values)});
  out << "week-year 2025: " << DemoOutcome(wk, r) << '\n';
  Args top{Variant(""), Variant(), Variant(true)};
  wk->Call("Read", top);
  if (auto rs = std::dynamic_pointer_cast<data::Recordset>(top.values[1].IsObject() ? top.values[1].ToObject()
                                                                                      : ObjectPtr()))
    out << "newest week-year: " << rs->Field("WKYEAR").Value().ToString() << ", "
        << rs->Field("WEEKS").Value().ToString() << " weeks\n";

  ObjectPtr plan = DemoObject("Gantor.CDailyPlanHD", connection_string);
  ObjectPtr plan_line = DemoObject("Gantor.CDAILYPLANDT", connection_string);
  const Variant day(vb::MakeDate(2025, 3, 3));
  DemoFields pl;
  pl("WORKDT", day)("DEPTNO", Variant("D01"))("CONO", Variant("CO-DEMO"))("ROUTENO", Variant("RT-DEMO"))(
      "PARTNO", Variant("BIKE"))("ADDBY", Variant(kDemoUser));
  r = plan_line->Call("Insert", {day, Variant("D01"), Variant("CO-DEMO"), Variant("RT-DEMO"), Variant(pl.names),
                                 Variant(pl.values)});
  out << "daily plan line 2025/03/03 D01 CO-DEMO: " << DemoOutcome(plan_line, r) << '\n';
  for (const char* word : {"APPROVED", "UNAPPROVED"}) {
    DemoFields f;
    f("WORKDT", day)("ADDBY", Variant(kDemoUser));
    r = plan->Call("Update", {day, Variant(f.names), Variant(f.values), Variant(word)});
    out << "daily plan 2025/03/03 " << word << ": " << DemoOutcome(plan, r) << "; header rows "
        << Count(cn, "Select Count(*) From MDAILYPLANHD") << ", line rows "
        << Count(cn, "Select Count(*) From MDAILYPLANDT") << '\n';
  }
  cn->Close();
}

}  // namespace erp::tools
