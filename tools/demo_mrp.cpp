// The demo step of the planning run: a generated factory written into the
// demo database, then CalcMRP over it by ProgID, printing the first rows of
// the result, the events of each mission and the time the run took.
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "demo_steps.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "factory.h"

namespace erp::tools {
namespace {

std::string Cell(const Variant& v) { return v.IsNull() ? "-" : v.ToString(); }

}  // namespace

void DemoMrp(const std::string& connection_string, std::ostream& out) {
  bench::FactoryShape shape;
  shape.levels = {400, 600, 800, 1200};
  shape.open_lines = 100;
  shape.start = vb::Today();
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  const int64_t rows = bench::BuildFactory(*cn, shape);
  // The run reads every part's lead time: parts written without one by the
  // earlier steps get 0 days.
  int64_t set = 0;
  cn->Execute("UPDATE PARTS SET LEADTIME=0 WHERE LEADTIME IS NULL", &set);
  cn->Close();
  out << "Planning run: a generated factory of 3000 parts on 4 levels, " << rows << " rows; " << set
      << " parts without a lead time set to 0 days\n";

  ObjectPtr mrp = DemoObject("Gantor.CMRP", connection_string);
  mrp->Let("MRPFromDate", Variant(shape.start));
  mrp->Let("MRPToDate", Variant(vb::DateAdd("d", 28, shape.start)));
  std::map<int, int> events;
  mrp->Connect("NoticeProgress", [&](Args& a) { ++events[a[0].ToLong()]; });
  const auto t0 = std::chrono::steady_clock::now();
  Args none;
  auto rs = mrp->Call("CalcMRP", none).As<data::Recordset>();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!rs) {
    out << "CalcMRP: refused: " << mrp->Get("ErrNumber").ToString() << " " << mrp->Get("ErrDescription").ToString()
        << "\n";
    return;
  }
  out << "CalcMRP: " << rs->RecordCount() << " rows in " << static_cast<int64_t>(ms) << " ms; events:";
  for (auto& [mission, n] : events) out << " mission " << mission << " x" << n;
  out << "\n  PARTNO    LEVEL  REQQTY1..4 / ONHANDNET1..4\n";
  int shown = 0;
  for (rs->MoveFirst(); !rs->EOF() && shown < 5; rs->MoveNext(), ++shown) {
    out << "  " << rs->Field("PARTNO").Value().ToString() << "  " << Cell(rs->Field("BOMLEVEL").Value()) << "  ";
    for (int i = 1; i <= 4; ++i) out << " " << Cell(rs->Field("REQQTY" + std::to_string(i)).Value());
    out << " /";
    for (int i = 1; i <= 4; ++i) out << " " << Cell(rs->Field("ONHANDNET" + std::to_string(i)).Value());
    out << "\n";
  }
}

}  // namespace erp::tools
