// CMOTranDT's interface and the requirement it takes from the order
// requirements object.
#include "cmotrandt.h"

namespace erp::gantor {

std::shared_ptr<data::Recordset> CMOTranDT::Requirement(const std::string& cono, int16_t def_bom, bool copy_always) {
  Args a{Variant(cono), Variant(int16_t{1}), Variant(def_bom)};
  Variant q = first_call_object->Call("FetchCOMRP", a);
  const float number = first_call_object->Get("ErrNumber").ToSingle();
  if (number != 0 || copy_always) err.Set(number, first_call_object->Get("ErrDescription").ToString());
  if (number != 0) return nullptr;
  return q.As<data::Recordset>();
}

namespace {
// A report of one text argument read inside the report's trap.
template <class F>
Variant WithText(CMOTranDT& o, Args& a, size_t i, F&& report) {
  std::string text;
  try {
    text = a.get(i, Variant("")).ToString();
  } catch (...) {
    o.err.SetFromCurrentException();
    return Variant(ObjectPtr());
  }
  return report(text);
}
}  // namespace

void CMOTranDT::Describe(ClassBuilder<CMOTranDT>& b) {
  b.name("CMOTranDT");
  contract::DescribeContract(b);
  b.method("MOTranDTRecs",
           [](CMOTranDT& o, Args& a) { return WithText(o, a, 0, [&](const std::string& c) { return o.MOTranDTRecs(c); }); });
  b.fails_with(contract::kNothing);
  b.method("MFBomCostSum",
           [](CMOTranDT& o, Args& a) { return WithText(o, a, 0, [&](const std::string& c) { return o.MFBomCostSum(c); }); });
  b.fails_with(contract::kNothing);
  b.method("FetchMOMateCostSum", [](CMOTranDT& o, Args& a) {
    return WithText(o, a, 0, [&](const std::string& c) { return o.FetchMOMateCostSum(c); });
  });
  b.fails_with(contract::kNothing);
  b.method("FetchRouteProgress", [](CMOTranDT& o, Args& a) {
    return WithText(o, a, 0, [&](const std::string& c) {
      return WithText(o, a, 1, [&](const std::string& p) { return o.FetchRouteProgress(c, p); });
    });
  });
  b.fails_with(contract::kNothing);
  // iCOPropSN is accepted and not read.
  b.method("FetchMOTranDT",
           [](CMOTranDT& o, Args& a) { return WithText(o, a, 0, [&](const std::string& c) { return o.FetchMOTranDT(c); }); });
  b.fails_with(contract::kNothing);
  b.method("DailyProdSum",
           [](CMOTranDT& o, Args& a) { return WithText(o, a, 0, [&](const std::string& w) { return o.DailyProdSum(w); }); });
  b.fails_with(contract::kNothing);
}

}  // namespace erp::gantor
