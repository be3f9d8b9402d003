// The demo step of the order requirements: the demo bike ordered twice on
// two lines of one customer order, and that order's requirement one level
// down and through all levels, as the order requirements object hands it to
// the client. The order header and lines are written with plain statements
// when the order is not there yet (the order library's own step writes them
// through its classes); run on its own, the step first writes the product. The
// parts get lead times where they have none.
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

constexpr const char* kOrder = "CO-DEMO-REQ";
using Conn = std::shared_ptr<data::Connection>;

void EnsureProductAndOrder(const Conn& cn) {
  EnsureDemoBike(cn);
  // A customer order's lines need the lead times of their parts.
  const char* leads[][2] = {{"BIKE", "2"}, {"FRAME", "3"}, {"WHEEL", "2"}, {"TUBE", "5"},
                            {"PAINT", "5"}, {"RIM", "7"},  {"SPOKE", "7"}};
  for (auto& l : leads)
    cn->Execute(std::string("Update PARTS Set LEADTIME=") + l[1] + " Where PARTNO=" + vb::Quote(l[0]) +
                " And LEADTIME Is Null");
  // Parts that earlier steps added to the bike's bill (a fastener kit, a
  // stand-in) are bought in a day.
  cn->Execute("Update PARTS Set LEADTIME=1 Where LEADTIME Is Null");
  if (!DemoExists(cn, std::string("Select CONO From COHD Where CONO=") + vb::Quote(kOrder))) {
    cn->Execute(std::string("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,ADDBY) Values(") + vb::Quote(kOrder) +
                ",0,0,0," + vb::Quote(kDemoUser) + ")");
    cn->Execute(std::string("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY,ADDBY) Values(") +
                vb::Quote(kOrder) + ",1,'BIKE',10,1,0," + vb::Quote(kDemoUser) + ")");
    cn->Execute(std::string("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY,ADDBY) Values(") +
                vb::Quote(kOrder) + ",2,'BIKE',5,0,0," + vb::Quote(kDemoUser) + ")");
  }
}

void Print(const ObjectPtr& o, int16_t is_spread, const char* title, std::ostream& out) {
  Args a{Variant(kOrder), Variant(is_spread), Variant(int16_t{0})};
  auto rs = o->Call("FetchCOMRP", a).As<data::Recordset>();
  if (!rs)
    Raise(static_cast<int32_t>(o->Get("ErrNumber").ToDouble()), "FetchCOMRP: " + o->Get("ErrDescription").ToString());
  out << title << ":\n";
  int rows = 0;
  for (; !rs->EOF(); rs->MoveNext(), ++rows)
    out << "  " << rs->Field("BOMLEVEL").Value().ToString() << " " << std::left << std::setw(6)
        << rs->Field("PARTNO").Value().ToString() << " " << std::setw(15) << rs->Field("PARTNM").Value().ToString()
        << " " << std::right << std::setw(7) << rs->Field("MRPQTY").Value().ToString() << " "
        << std::left << std::setw(4) << rs->Field("UNITNM").Value().ToString() << std::right << " lead "
        << rs->Field("LEADTIME").Value().ToString() << " days\n";
  out << rows << " rows\n";
}

}  // namespace

void DemoRequirement(const std::string& connection_string, std::ostream& out) {
  out << "== Order requirements: the bike ordered on two lines (11 and 5), spread over its bill of material\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  EnsureProductAndOrder(cn);
  cn->Close();
  auto o = DemoObject("Velmora.CCOMRP", connection_string);
  Print(o, 1, "one level", out);
  Print(o, 0, "all levels", out);
}

}  // namespace erp::tools
