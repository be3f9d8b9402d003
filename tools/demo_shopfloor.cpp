// The demo step of the shop floor: a day's production record of the
// assembly department with three workers and two output lines filed through
// Gantor.CMRecPHD.Insert2, the worker split of the day's lines
// (CProductionDt.FetchProdRecDt), the workers counted per line
// (CProdDTTtl.FetchProdRecTtl), the month's piece-rate wages
// (CProductionDt.GetPieceSalary), and the deletion of one line (Delete2).
// The employees and the routing steps' piece prices belong to modules this
// system does not keep, so the step writes them directly when missing.
// Runs as the administrator that `erp init` writes.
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

// Null is turned into the word here so that an empty column still shows up in a printed row.
std::string Text(const Variant& v) { return v.IsNull() ? "Null" : v.ToString(); }

// A plain value and an object of another class both come back as a null pointer, so callers need
// only one test.
std::shared_ptr<data::Recordset> AsRs(const Variant& v) {
  return v.IsObject() ? std::dynamic_pointer_cast<data::Recordset>(v.ToObject()) : nullptr;
}

// The rows of a report, the named columns of each on one line.
void Print(const ObjectPtr& o, const Variant& result, std::initializer_list<const char*> columns, std::ostream& out) {
  auto rs = AsRs(result);
  if (!rs) {
    // With no recordset to print, the outcome is taken from the object itself, so o must be the
    // very object whose call produced result.
    out << "  " << DemoOutcome(o, Variant(0)) << '\n';
    return;
  }
  // EOF and BOF are both true only when there are no rows. Leaving here keeps MoveFirst off an
  // empty recordset, which is an error in ADO.
  if (rs->EOF() && rs->BOF()) return;
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
    out << ' ';
    for (const char* c : columns) out << ' ' << c << '=' << Text(rs->Field(c).Value());
    out << '\n';
  }
}

// count_sql must return its count in the first column. The insert runs only on a count of zero, so
// a row that is already there keeps its own values.
void Ensure(const std::shared_ptr<data::Connection>& cn, const std::string& count_sql, const std::string& insert) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(count_sql, cn, data::adOpenStatic, data::adLockReadOnly);
  const bool missing = rs->Field(0).Value().ToLong() == 0;
  // The recordset is closed before the insert, so the connection does not write while this query
  // is still open on it.
  rs->Close();
  if (missing) cn->Execute(insert);
}

}  // namespace

void DemoShopFloor(const std::string& connection_string, std::ostream& out) {
  out << "== Shop floor (Gantor.CMRecPHD, CProductionDt, CProdDTTtl as user " << kDemoUser << ")\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  // Each pair is the employee's key and name; the key also fills EMPLOYEENO.
  const char* employees[][2] = {{"EMP01", "Li"}, {"EMP02", "Wang"}, {"EMP03", "Zhao"}};
  for (auto& e : employees)
    Ensure(cn, std::string("Select Count(*) From EMPLOYEES Where EMPLOYEEID='") + e[0] + "'",
           std::string("Insert Into EMPLOYEES (EMPLOYEEID, EMPLOYEENO, CCNAME, DEPTNO, DEPTNM) Values ('") + e[0] +
               "', '" + e[0] + "', '" + e[1] + "', 'D02', 'Assembly')");
  // The split query below joins PROUTES by ROUTENO alone. A second row with the same ROUTENO would
  // therefore repeat every worker row of that line.
  Ensure(cn, "Select Count(*) From PROUTES Where ROUTENO='RT-SF1'",
         "Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UPRICEP) Values ('BIKE', 901, 'RT-SF1', 'Assemble', 1.5)");
  Ensure(cn, "Select Count(*) From PROUTES Where ROUTENO='RT-SF2'",
         "Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UPRICEP) Values ('BIKE', 902, 'RT-SF2', 'Inspect', 0.5)");

  // This object files the record and later deletes the line, and the closing message reads its
  // outcome.
  ObjectPtr rec = DemoObject("Gantor.CMRecPHD", connection_string);
  // The day must stay inside the wage period passed to GetPieceSalary below.
  const Variant day(vb::MakeDate(2025, 3, 3));
  // The header with the first worker and line, then the others one by one.
  struct Filed {
    const char* employee;
    double efficiency;
    const char* route;
    int sn;
    double qty;
  } filed[] = {{"EMP01", 1, "RT-SF1", 1, 10}, {"EMP02", 1.2, "RT-SF2", 2, 7}, {"EMP03", 0.8, nullptr, 0, 0}};
  // Only the first pass fills the header collections. The second passes them empty under the same
  // RECID, which adds to the record already begun.
  bool first = true;
  for (const auto& f : filed) {
    DemoFields h, w, l;
    if (first) h("RECID", Variant("REC-DEMO"))("WORKDT", day)("DEPTNO", Variant("D02"))("DEPTNM", Variant("Assembly"))(
        "ADDBY", Variant(kDemoUser));
    w("RECID", Variant("REC-DEMO"))("EMPLOYEEID", Variant(f.employee))("EMPLOYEENO", Variant(f.employee))(
        "EFFICIENCY", Variant(f.efficiency))("GROUPID", Variant("G-DEMO"));
    // EMP03 has a null route, so l stays empty and the sn and qty of that entry are not used.
    if (f.route)
      l("RECID", Variant("REC-DEMO"))("MONO", Variant("CO-DEMO"))("PARTNO", Variant("BIKE"))("ROUTENO",
                                                                                          Variant(f.route))(
          "SN", Variant(f.sn))("QTY", Variant(f.qty))("HQTY", Variant(0))("GROUPID", Variant("G-DEMO"))(
          "ADDBY", Variant(kDemoUser));
    Variant r;
    if (f.route) {
      // The keys come first, then three pairs of names and values in the order header, worker,
      // line. Swapping two pairs would still compile.
      r = rec->Call("Insert2", {Variant("REC-DEMO"), Variant(f.employee), Variant("CO-DEMO"), Variant("BIKE"),
                                Variant(f.route), Variant(h.names), Variant(h.values), Variant(w.names),
                                Variant(w.values), Variant(l.names), Variant(l.values)});
    } else {
      // A worker without a line is filed through the worker class alone, which takes neither
      // header nor line collections.
      r = DemoObject("Gantor.CMRecPMan", connection_string)
              ->Call("Insert", {Variant("REC-DEMO"), Variant(f.employee), Variant(w.names), Variant(w.values)});
    }
    out << "record REC-DEMO 2025/03/03: worker " << f.employee << " (efficiency " << f.efficiency << ")";
    if (f.route) out << " and line " << f.route << ", " << f.qty << " pieces";
    // 100 is the success value. Anything else is only printed as refused and the loop goes on, so
    // a refusal shows again in the counts at the end.
    out << ": " << (r.ToDouble() == 100 ? "ok" : "refused") << '\n';
    first = false;
  }

  out << "worker split of the day's lines:\n";
  ObjectPtr detail = DemoObject("Gantor.CProductionDt", connection_string);
  // Workers and lines meet only through RECID, so 3 workers and 2 lines give 3 x 2 = 6 rows. The
  // query has no ASSQTY or UPRICE column; both come from the recordset that FetchProdRecDt
  // returns. The 3 AS MANQTY is a fixed figure that has to follow the number of workers filed
  // above.
  Print(detail,
        detail->Call("FetchProdRecDt",
                     {Variant("SELECT MRECPHD.RECID, MRECPHD.WORKDT, MRECPHD.DEPTNO, MRECPHD.DEPTNM, "
                              "MRECPMAN.EMPLOYEEID, MRECPMAN.EMPLOYEENO, MRECPMAN.EMPLOYEENM AS CCNAME, "
                              "MRECPMAN.EFFICIENCY, MRECPDT.MONO, MRECPDT.PARTNO, '' AS PARTNM, MRECPDT.SN, "
                              "MRECPDT.ROUTENM, MRECPDT.HQTY, MRECPDT.NOTES, MRECPDT.QTY, 3 AS MANQTY, "
                              "PROUTES.UPRICEP FROM ((MRECPHD INNER JOIN MRECPMAN ON MRECPHD.RECID=MRECPMAN.RECID) "
                              "INNER JOIN MRECPDT ON MRECPHD.RECID=MRECPDT.RECID) INNER JOIN PROUTES ON "
                              "MRECPDT.ROUTENO=PROUTES.ROUTENO WHERE MRECPHD.RECID='REC-DEMO' ORDER BY "
                              "MRECPMAN.EMPLOYEEID")}),
        {"EMPLOYEEID", "SN", "ASSQTY", "UPRICE"}, out);
  out << "workers per line:\n";
  ObjectPtr totals = DemoObject("Gantor.CProdDTTtl", connection_string);
  // The query sets MANQTY to 0 in each row, so any other figure printed was put there by
  // FetchProdRecTtl.
  Print(totals,
        totals->Call("FetchProdRecTtl", {Variant("SELECT MONO, PARTNO, SN, 0 AS MANQTY FROM MRECPDT WHERE "
                                                 "RECID='REC-DEMO' ORDER BY SN")}),
        {"MONO", "SN", "MANQTY"}, out);
  out << "wages of March 2025:\n";
  // The department condition names its table because it is a piece of SQL and not a plain value.
  // The dates are the first and last day of the month.
  Args period{Variant("EMPLOYEES.DEPTNO='D02'"), Variant(vb::MakeDate(2025, 3, 1)), Variant(vb::MakeDate(2025, 3, 31))};
  Print(detail, detail->Call("GetPieceSalary", period), {"EMPLOYEEID", "CCNAME", "SALARY"}, out);

  Variant r = rec->Call("Delete2", {Variant("REC-DEMO"), Variant(""), Variant("CO-DEMO"), Variant("BIKE"),
                                    Variant("RT-SF2")});
  // The table name goes straight into the SQL, so it must be a constant of a table that has RECID.
  // The lambda uses cn and must run before the connection is closed.
  auto count = [&](const char* table) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(std::string("Select Count(*) From ") + table + " Where RECID='REC-DEMO'", cn, data::adOpenStatic,
             data::adLockReadOnly);
    const int32_t n = rs->Field(0).Value().ToLong();
    rs->Close();
    return n;
  };
  // The figures are read back from the tables after the deletion. With all filings accepted and
  // only RT-SF2 removed they are 1 header, 3 workers and 1 line.
  out << "line RT-SF2 deleted: " << DemoOutcome(rec, r) << "; the record keeps " << count("MRECPHD") << " header, "
      << count("MRECPMAN") << " workers, " << count("MRECPDT") << " line\n";
  cn->Close();
}

}  // namespace erp::tools
