// The one read of a close period and its sums.
#include "close_period.h"

#include <string_view>
#include <variant>

#include "codes/stock_codes.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::hodrin {
namespace {

// A cell's text, without a copy when it holds one.
std::string_view TextOf(const Variant& v, std::string& buffer) {
  if (const auto* s = std::get_if<std::string>(&v.raw())) return *s;
  buffer = v.IsNull() ? std::string() : v.ToString();
  return buffer;
}
// A sum over lines without quantities counts nothing.
double Sum(const Variant& v) { return v.IsNull() ? 0.0 : v.ToDouble(); }
bool TypeIs(std::string_view type, const char* code) { return contract::KeyEquals(type, code); }

// Sums per department and part, in the order parts first appear in the
// department, each part spelled as its first line there.
class Tally {
 public:
  void Add(uint32_t department, uint32_t part, std::string_view spelling, double qty) {
    if (department >= lists_.size()) lists_.resize(department + 1);
    List& list = lists_[department];
    if (part >= list.slot.size()) list.slot.resize(part + 1, kNone);
    uint32_t& slot = list.slot[part];
    if (slot == kNone) {
      slot = static_cast<uint32_t>(list.sums.size());
      list.sums.push_back({std::string(spelling), 0.0});
    }
    list.sums[slot].qty += qty;
  }
  template <class F>
  void Each(F&& f) {
    for (uint32_t d = 0; d < lists_.size(); ++d)
      if (!lists_[d].sums.empty()) f(d, std::move(lists_[d].sums));
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct List {
    std::vector<uint32_t> slot;  // per part number: its place in sums
    std::vector<CStockClose::PartSum> sums;
  };
  std::vector<List> lists_;  // per department number
};

}  // namespace

ClosePeriod::ClosePeriod(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& previous,
                         const std::string& close)
    : prices(bo) {
  // The previous close's valued lines are dated the day after it, inside
  // the period; the valuation reads them whatever their price.
  const double opening = vb::DateAdd("d", 1, CloseDate(Variant(previous))).serial;
  Tally own, incoming;
  KeyNumbers department_numbers;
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
  std::string type_buffer, part_buffer, department_buffer;
  for (; !rs->EOF(); rs->MoveNext()) {
    const Variant& t = type.Value();
    const std::string_view p = TextOf(part.Value(), part_buffer);
    const uint32_t part_no = parts.Number(p).first;
    const Variant& q = qty.Value();
    if (t.IsNull()) continue;  // every condition below needs a type
    const std::string_view tt = TextOf(t, type_buffer);
    const bool valued = TypeIs(tt, kAllDepartmentBalance);
    // A department's own lines: every type but the valued balance.
    if (const Variant& f = from.Value(); !f.IsNull() && !valued)
      own.Add(department_numbers.Number(TextOf(f, department_buffer)).first, part_no, p, Sum(q));
    if (const Variant& d = to.Value(); !d.IsNull() && TypeIs(tt, kTransfer))
      incoming.Add(department_numbers.Number(TextOf(d, department_buffer)).first, part_no, p, Sum(q));
    // The lines that the average and last prices read.
    const Variant& u = uprice.Value();
    const bool priced =
        (TypeIs(tt, kPurchaseReceipt) || TypeIs(tt, kCountDifference)) && !u.IsNull() && u.ToDouble() > 0;
    if (priced || valued) {
      const Variant& when = date.Value();
      if (priced || (!when.IsNull() && when.ToDate().serial == opening))
        prices.Add(part_no, reference.Value(), when, q, u);
    }
  }
  rs->Close();
  own.Each([&](uint32_t d, std::vector<CStockClose::PartSum>&& sums) {
    departments[department_numbers.Name(d)].own = std::move(sums);
  });
  incoming.Each([&](uint32_t d, std::vector<CStockClose::PartSum>&& sums) {
    departments[department_numbers.Name(d)].incoming = std::move(sums);
  });
  prices.Resolve(op, parts);
}

}  // namespace erp::hodrin
