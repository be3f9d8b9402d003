// The demo step of subcontracting: a subcontractor with its processing
// prices for the demo product, a subcontracting order for the product with
// an operation, a second order copied from it, the material requirement of
// the copy spread over the product's bill of material, stored as the copy's
// material list and printed, all through the production library's classes
// by ProgID as the desktop client drives them. Run on its own, it first
// writes the product with plain statements. Runs as the administrator that
// `erp init` writes.
#include <memory>
#include <ostream>
#include <string>

#include "demo_steps.h"
#include "demo_support.h"
#include "demo_support.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

using Conn = std::shared_ptr<data::Connection>;

constexpr const char* kProduct = "BIKE";

// The demo product as the part master's demo step makes it, and a routing
// step of it.
void EnsureProduct(const Conn& cn) {
  EnsureDemoBike(cn, {.lead_time = "1"});
  // Lead times decide the requirement's; a part without one cannot be spread.
  cn->Execute("Update PARTS Set LEADTIME=1 Where LEADTIME Is Null");
  if (DemoFirst(cn, std::string("Select ROUTENO From PROUTES Where PARTNO=") + vb::Quote(kProduct)).IsNull())
    cn->Execute(std::string("Insert Into PROUTES (PARTNO,SN,ROUTENO,ROUTENM,UQTY,UPRICEP,ADDBY) Values(") +
                vb::Quote(kProduct) + ",1,'RT-SC-01','Paint frame',1,1.5," + vb::Quote(kDemoUser) + ")");
}

ObjectPtr Write(const std::string& cs, const char* progid, const char* op, Args a, const std::string& what) {
  auto o = DemoObject(progid, cs);
  DemoCheck(o, o->Call(op, a), what);
  return o;
}

}  // namespace

void DemoSubcontract(const std::string& connection_string, std::ostream& out) {
  out << "== Subcontracting: subcontractor, processing prices, an order copied from another, its material "
         "requirement and list (as user "
      << kDemoUser << ")\n";
  const std::string& cs = connection_string;
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  EnsureProduct(cn);
  const std::string route =
      DemoFirst(cn, std::string("Select ROUTENO From PROUTES Where PARTNO=") + vb::Quote(kProduct) + " Order By SN")
          .ToString();

  {
    DemoFields f;
    f("SUBCNO", Variant("SC-ASSY"))("DEPTNO", Variant("D-ASSY"))("ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSubcontractor", "Insert", {Variant("SC-ASSY"), Variant(f.names), Variant(f.values)},
          "subcontractor");
    DemoFields h;
    h("SUBCNO", Variant("D-ASSY"))("PARTNO", Variant(kProduct))("DEPTNO", Variant("D-ASSY"))(
        "ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSORPriceHD", "Insert",
          {Variant("D-ASSY"), Variant(kProduct), Variant(h.names), Variant(h.values)}, "price header");
    DemoFields s;
    s("SUBCNO", Variant("D-ASSY"))("PARTNO", Variant(kProduct))("ROUTENO", Variant(route))(
        "ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSORPriceDt", "Insert",
          {Variant("D-ASSY"), Variant(kProduct), Variant(route), Variant(s.names), Variant(s.values)}, "step price");
    out << "subcontractor SC-ASSY (department D-ASSY) with processing prices for " << kProduct << " and step "
        << route << "\n";
  }
  {
    DemoFields f;
    f("SONO", Variant("SO-0001"))("SUBCNO", Variant("SC-ASSY"))("SOBOMTAG", Variant("S"))("STATUSSN", Variant(0))(
        "ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSOHD", "Insert", {Variant("SO-0001"), Variant(f.names), Variant(f.values), Variant("")},
          "order SO-0001");
    DemoFields l;
    l("SONO", Variant("SO-0001"))("PARTNO", Variant(kProduct))("MQTY", Variant(20.0))("UPRICE", Variant(12.0))(
        "ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSODT", "Insert", {Variant("SO-0001"), Variant(kProduct), Variant(l.names), Variant(l.values)},
          "order line");
    DemoFields r;
    r("SONO", Variant("SO-0001"))("PARTNO", Variant(kProduct))("ROUTENO", Variant(route))("SN", Variant(1))(
        "UPRICE", Variant(1.5))("ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSODTROUTE", "Insert",
          {Variant("SO-0001"), Variant(kProduct), Variant(route), Variant(r.names), Variant(r.values),
           Variant(int16_t{0})},
          "operation");
    DemoFields c;
    c("SONO", Variant("SO-0002"))("SUBCNO", Variant("SC-ASSY"))("SOBOMTAG", Variant("S"))("STATUSSN", Variant(0))(
        "ADDBY", Variant(kDemoUser));
    Write(cs, "Gantor.CSOHD", "Insert", {Variant("SO-0002"), Variant(c.names), Variant(c.values), Variant("SO-0001")},
          "order SO-0002");
    out << "SO-0001: 20 x " << kProduct << " with operation " << route << "; SO-0002 copied from it\n";
  }
  auto head = DemoObject("Gantor.CSOHD", cs);
  Args fetch{Variant("SO-0002")};
  Variant req = head->Call("FetchMOMRP", fetch);
  auto rs = req.IsObject() ? req.As<data::Recordset>() : nullptr;
  if (!rs)
    Raise(static_cast<int32_t>(head->Get("ErrNumber").ToDouble()),
          "FetchMOMRP: " + head->Get("ErrDescription").ToString());
  Write(cs, "Gantor.CSODTBOM", "InsertByRQMRP", {Variant("SO-0002"), Variant(rs)}, "material list");
  out << "material list of SO-0002 (level, part, quantity):\n";
  auto list = std::make_shared<data::Recordset>();
  list->Open("Select BOMLEVEL, PARTNO, QTY From SODTBOM Where SONO='SO-0002' Order By BOMLEVEL, PARTNO", cn,
             data::adOpenStatic, data::adLockReadOnly);
  for (; !list->EOF(); list->MoveNext())
    out << "  " << list->Field(0).Value().ToString() << "  " << list->Field(1).Value().ToString() << "  "
        << list->Field(2).Value().ToString() << '\n';
  list->Close();
  cn->Close();
}

}  // namespace erp::tools
