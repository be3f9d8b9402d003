// The late-bound faces of the exchange-rate, stock-on-hand and valuation
// members of CSystem. The trapped members read their arguments inside their
// trap, so that a missing or unreadable argument is reported, not raised.
#include "erp/data/connection.h"
#include "services/system.h"
#include "services/trap.h"
#include "valuation/valuation.h"

namespace erp::kernwal {
namespace {

// The caller's connection, passed late-bound.
std::shared_ptr<data::Connection> ConnectionArg(const Variant& v) {
  auto c = std::dynamic_pointer_cast<data::Connection>(v.ToObject());
  if (!c) Raise(kErrTypeMismatch);
  return c;
}

// A trapped member: the error state cleared first when `clears`, then the
// body with its argument reads inside the trap.
template <class F>
Variant Trapped(CSystem& s, bool clears, F&& body) {
  if (clears) s.error_state().Clear();
  return Variant(Trap(s.error_state(), 0.0, std::forward<F>(body)));
}

}  // namespace

void DescribeRateAndOnHand(ClassBuilder<CSystem>& b) {
  b.method("GetCurrencyRate", [](CSystem& s, Args& a) {
    return Trapped(s, true, [&] { return GetCurrencyRate(s, a.get(0), a[1].ToString()); });
  });
  b.method("GetOnHand", [](CSystem& s, Args& a) {
    return Trapped(s, true, [&] { return GetOnHand(s, a[0].ToString(), a.get(1, Variant("")).ToString()); });
  });
}

void DescribeValuation(ClassBuilder<CSystem>& b) {
  b.method("GetLastCloseUprice", [](CSystem& s, Args& a) {
    return Trapped(s, false, [&] { return GetLastCloseUprice(s, a[0].ToString(), a[1]); });
  });
  // MTypeSN (argument 5) is accepted and not used. Untrapped.
  b.method("GetLastUprice", [](CSystem& s, Args& a) {
    return Variant(GetLastUprice(s, a[0].ToString(), a[1].ToString(), a[2].ToString(), ConnectionArg(a[3])));
  });
  b.untrapped();
  b.method("GetAvgUprice", [](CSystem& s, Args& a) {
    return Variant(GetAvgUprice(s, a[0].ToString(), a[1].ToString(), a[2].ToString(), ConnectionArg(a[3])));
  });
  b.untrapped();
  b.method("GetPartCost", [](CSystem& s, Args& a) {
    return Trapped(s, true, [&] {
      return GetPartCost(s, a[0].ToString(), a[1].ToString(), a[2].ToString(), a[3].ToDouble(), ConnectionArg(a[4]));
    });
  });
}

}  // namespace erp::kernwal
