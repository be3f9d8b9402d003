// The one read of a close period and its sums.
#include "close_period.h"

#include "codes/stock_codes.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::hodrin {
namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
// A sum over lines without quantities counts nothing.
double Sum(const Variant& v) { return v.IsNull() ? 0.0 : v.ToDouble(); }
bool TypeIs(const Variant& type, const char* code) {
  return !type.IsNull() && contract::KeyEquals(type.ToString(), code);
}

// Sums per department and part, in the order parts first appear.
class Tally {
 public:
  void Add(const std::string& department, const std::string& part, double qty) {
    auto& list = by_department_[department];
    auto [it, fresh] = list.index.emplace(part, list.sums.size());
    if (fresh) list.sums.push_back({part, 0.0});
    list.sums[it->second].qty += qty;
  }
  template <class F>
  void Each(F&& f) {
    for (auto& [d, list] : by_department_) f(d, std::move(list.sums));
  }

 private:
  struct List {
    contract::KeyMap<size_t> index;
    std::vector<CStockClose::PartSum> sums;
  };
  contract::KeyMap<List> by_department_;
};

}  // namespace

ClosePeriod::ClosePeriod(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& previous,
                         const std::string& close)
    : prices(bo) {
  // The previous close's valued lines are dated the day after it, inside
  // the period; the valuation reads them whatever their price.
  const double opening = vb::DateAdd("d", 1, CloseDate(Variant(previous))).serial;
  Tally own, incoming;
  contract::KeySet seen;
  auto rs = op.cn->Execute(
      "Select STKTRANHD.TRANTYPE,STKTRANHD.TRANDT,STKTRANHD.DEPTNOFR,STKTRANHD.DEPTNOTO,STKTRANDT.PARTNO,"
      "STKTRANDT.REFERENCE,STKTRANDT.QTY,STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
      "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANDT>" +
      previous + " AND STKTRANHD.TRANDT<=" + close);
  auto& type = rs->Field("TRANTYPE");
  auto& date = rs->Field("TRANDT");
  auto& from = rs->Field("DEPTNOFR");
  auto& to = rs->Field("DEPTNOTO");
  auto& part = rs->Field("PARTNO");
  auto& reference = rs->Field("REFERENCE");
  auto& qty = rs->Field("QTY");
  auto& uprice = rs->Field("UPRICE");
  for (; !rs->EOF(); rs->MoveNext()) {
    const Variant t = type.Value();
    const std::string p = Text(part.Value());
    const Variant q = qty.Value();
    if (seen.insert(p).second) parts.push_back(p);
    // A department's own lines: every type but the valued balance.
    if (const Variant f = from.Value(); !f.IsNull() && !t.IsNull() && !TypeIs(t, kAllDepartmentBalance))
      own.Add(f.ToString(), p, Sum(q));
    if (const Variant d = to.Value(); !d.IsNull() && TypeIs(t, kTransfer)) incoming.Add(d.ToString(), p, Sum(q));
    // The lines that the average and last prices read.
    const Variant u = uprice.Value();
    const bool priced = (TypeIs(t, kPurchaseReceipt) || TypeIs(t, kCountDifference)) && !u.IsNull() && u.ToDouble() > 0;
    if (priced || TypeIs(t, kAllDepartmentBalance)) {
      const Variant when = date.Value();
      if (priced || (!when.IsNull() && when.ToDate().serial == opening)) prices.Add(p, reference.Value(), when, q, u);
    }
  }
  rs->Close();
  own.Each([&](const std::string& d, std::vector<CStockClose::PartSum>&& sums) { departments[d].own = std::move(sums); });
  incoming.Each(
      [&](const std::string& d, std::vector<CStockClose::PartSum>&& sums) { departments[d].incoming = std::move(sums); });
  prices.Resolve(op);
}

}  // namespace erp::hodrin
