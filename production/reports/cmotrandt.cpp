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
// A text argument, or "" when it was left out; a value that is no text
// raises, and the class's trap reports it with the report's Nothing.
std::string T(Args& a, size_t i) { return a.get(i, Variant("")).ToString(); }
}  // namespace

void CMOTranDT::Describe(ClassBuilder<CMOTranDT>& b) {
  b.name("CMOTranDT");
  contract::DescribeContract(b);
  b.method("MOTranDTRecs", [](CMOTranDT& o, Args& a) { return o.MOTranDTRecs(T(a, 0)); });
  b.fails_with(contract::kNothing);
  b.method("MFBomCostSum", [](CMOTranDT& o, Args& a) { return o.MFBomCostSum(T(a, 0)); });
  b.fails_with(contract::kNothing);
  b.method("FetchMOMateCostSum", [](CMOTranDT& o, Args& a) { return o.FetchMOMateCostSum(T(a, 0)); });
  b.fails_with(contract::kNothing);
  b.method("FetchRouteProgress", [](CMOTranDT& o, Args& a) {
    const std::string cono = T(a, 0);  // the order's key is read first
    return o.FetchRouteProgress(cono, T(a, 1));
  });
  b.fails_with(contract::kNothing);
  // iCOPropSN is accepted and not read.
  b.method("FetchMOTranDT", [](CMOTranDT& o, Args& a) { return o.FetchMOTranDT(T(a, 0)); });
  b.fails_with(contract::kNothing);
  b.method("DailyProdSum", [](CMOTranDT& o, Args& a) { return o.DailyProdSum(T(a, 0)); });
  b.fails_with(contract::kNothing);
}

}  // namespace erp::gantor
