// The demo step of the production-order reports: a production order for
// the demo bike with its material issued and a return, receipts that price
// the material, the bike's routing, and a production record of today;
// then the order's material transactions, its BOM cost summary, the route
// progress of the bike and the day's production summary, as the report
// class hands them to the client. The stock lines, the routing (when the
// part steps left none) and the production record are written with plain
// statements: they belong to the stock and shop-floor libraries. Run on
// its own, the step first writes the product.
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>

#include "demo_steps.h"
#include "demo_support.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

constexpr const char* kOrder = "MO-DEMO-RPT";
using Conn = std::shared_ptr<data::Connection>;

void Write(const Conn& cn) {
  EnsureDemoBike(cn, {.lead_time = "2"});
  if (!DemoFirst(cn, std::string("Select CONO From COHD Where CONO=") + vb::Quote(kOrder)).IsNull()) return;
  const std::string today = vb::FormatDate(vb::Today());
  const std::string user = vb::Quote(kDemoUser);
  cn->Execute(std::string("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,ADDBY) Values(") + vb::Quote(kOrder) +
              ",1,0,1," + user + ")");
  cn->Execute(std::string("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY,ADDBY) Values(") +
              vb::Quote(kOrder) + ",1,'BIKE',4,0,0," + user + ")");
  struct {
    const char *tranno, *type, *part;
    int qty;
    const char* reference;
    double price;
  } stock[] = {{"DEMO-ISS-1", "STK020MISS", "FRAME", -4, kOrder, 0},
               {"DEMO-ISS-2", "STK020MISS", "WHEEL", -8, kOrder, 0},
               {"DEMO-RTN-1", "STK021RTN1", "WHEEL", 1, kOrder, 0},
               {"DEMO-REV-1", "STK010POREV", "FRAME", 10, "PO-DEMO", 55},
               {"DEMO-REV-2", "STK010POREV", "WHEEL", 20, "PO-DEMO", 18.5}};
  for (auto& s : stock) {
    cn->Execute(std::string("Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN,ADDBY) Values(") +
                vb::Quote(s.tranno) + "," + vb::Quote(s.type) + "," + vb::Quote(today) + ",1," + user + ")");
    cn->Execute(std::string("Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,UPRICE,ADDBY) Values(") +
                vb::Quote(s.tranno) + "," + vb::Quote(s.part) + "," + std::to_string(s.qty) + "," +
                vb::Quote(s.reference) + "," + vb::FormatDouble(s.price) + "," + user + ")");
  }
  if (DemoFirst(cn, "Select SN From PROUTES Where PARTNO='BIKE'").IsNull()) {
    cn->Execute("Insert Into PROUTES (PARTNO,SN,ROUTENO,ROUTENM,UQTY,UPRICEP,FOUTLAY) Values "
                "('BIKE',10,'RT-DEMO-10','Assemble',1,2.5,0)");
    cn->Execute("Insert Into PROUTES (PARTNO,SN,ROUTENO,ROUTENM,UQTY,UPRICEP,FOUTLAY) Values "
                "('BIKE',20,'RT-DEMO-20','Test ride',1,1,0)");
  }
  const Variant step = DemoFirst(cn, "Select Min(SN) From PROUTES Where PARTNO='BIKE'");
  const Variant route = DemoFirst(cn, "Select ROUTENO From PROUTES Where PARTNO='BIKE' And SN=" + step.ToString());
  cn->Execute("Insert Into MRECPHD (RECID,WORKDT,DEPTNO,DEPTNM,ADDBY) Values('REC-DEMO-1'," + vb::Quote(today) +
              ",'ASM','Assembly'," + user + ")");
  for (const char* worker : {"E01", "E02"})
    cn->Execute(std::string("Insert Into MRECPMAN (RECID,EMPLOYEEID) Values('REC-DEMO-1',") + vb::Quote(worker) + ")");
  cn->Execute("Insert Into MRECPDT (RECID,MONO,PARTNO,ROUTENO,SN,ROUTENM,QTY,HQTY) Values('REC-DEMO-1'," +
              vb::Quote(kOrder) + ",'BIKE'," + vb::Quote(route.ToString()) + "," + step.ToString() +
              ",'Assemble',3,1.5)");
}

std::shared_ptr<data::Recordset> Report(const ObjectPtr& o, const char* name, Args a) {
  auto rs = o->Call(name, a).As<data::Recordset>();
  if (!rs) Raise(static_cast<int32_t>(o->Get("ErrNumber").ToDouble()), std::string(name) + ": " +
                                                                          o->Get("ErrDescription").ToString());
  return rs;
}

void Print(data::Recordset& rs, std::initializer_list<const char*> cols, std::ostream& out) {
  out << " ";
  for (const char* c : cols) out << " " << std::setw(12) << c;
  out << "\n";
  int rows = 0;
  for (; !rs.EOF(); rs.MoveNext(), ++rows) {
    out << " ";
    for (const char* c : cols) {
      const Variant& v = rs.Field(c).Value();
      out << " " << std::setw(12) << (v.IsNull() ? std::string("-") : v.ToString());
    }
    out << "\n";
  }
  out << rows << " rows\n";
}

}  // namespace

void DemoReports(const std::string& connection_string, std::ostream& out) {
  out << "== Production-order reports of " << kOrder << " (4 bikes): material, BOM cost, route progress, the day\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  Write(cn);
  cn->Close();
  auto o = DemoObject("Gantor.CMOTranDT", connection_string);
  out << "material transactions (issues positive, returns negative; average price of the period):\n";
  Print(*Report(o, "MOTranDTRecs", {Variant(kOrder)}), {"PARTNO", "TRANNO", "QTY", "REQQTY", "UPRICE"}, out);
  out << "BOM cost summary (one level under each ordered part):\n";
  Print(*Report(o, "MFBomCostSum", {Variant(kOrder)}), {"ASSMNO", "PARTNO", "REQQTY", "QTY", "UPRICE"}, out);
  out << "route progress of BIKE:\n";
  Print(*Report(o, "FetchRouteProgress", {Variant(kOrder), Variant("BIKE")}), {"SN", "ROUTENM", "UQTY", "TQTY"}, out);
  out << "the day's production of department ASM:\n";
  Print(*Report(o, "DailyProdSum", {Variant("MRECPHD.DEPTNO='ASM'")}), {"DEPTNO", "MONO", "PARTNO", "SN", "QTY", "HQTY"},
        out);
}

}  // namespace erp::tools
