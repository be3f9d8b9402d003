// The one read of a close period and its sums.
#include "close_period.h"

#include <optional>
#include <string_view>

#include "contract/bulk_cells.h"
#include "codes/stock_codes.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/vb.h"

namespace erp::hodrin {

using contract::CellSum;
using contract::CellTextView;
namespace {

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
  // Read by columns: a quarter of a million lines, each cell taken once.
  const data::BulkResult lines = data::ReadColumns(
      *op.cn,
      "Select STKTRANHD.TRANTYPE,STKTRANHD.TRANDT,STKTRANHD.DEPTNOFR,STKTRANHD.DEPTNOTO,STKTRANDT.PARTNO,"
      "STKTRANDT.REFERENCE,STKTRANDT.QTY,STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
      "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANDT>" +
          previous + " AND STKTRANHD.TRANDT<=" + close);
  const data::BulkColumn& type = lines["TRANTYPE"];
  const data::BulkColumn& date = lines["TRANDT"];
  const data::BulkColumn& from = lines["DEPTNOFR"];
  const data::BulkColumn& to = lines["DEPTNOTO"];
  const data::BulkColumn& part = lines["PARTNO"];
  const data::BulkColumn& reference = lines["REFERENCE"];
  const data::BulkColumn& qty = lines["QTY"];
  const data::BulkColumn& uprice = lines["UPRICE"];
  std::string type_buffer, part_buffer, department_buffer, reference_buffer;
  for (size_t row = 0; row < lines.rows; ++row) {
    const std::string_view p = CellTextView(part, row, part_buffer);
    const uint32_t part_no = parts.Number(p).first;
    if (type.IsNull(row)) continue;  // every condition below needs a type
    const std::string_view tt = CellTextView(type, row, type_buffer);
    const bool valued = TypeIs(tt, kAllDepartmentBalance);
    // A department's own lines: every type but the valued balance.
    if (!from.IsNull(row) && !valued)
      own.Add(department_numbers.Number(CellTextView(from, row, department_buffer)).first, part_no, p,
              CellSum(qty, row));
    if (!to.IsNull(row) && TypeIs(tt, kTransfer))
      incoming.Add(department_numbers.Number(CellTextView(to, row, department_buffer)).first, part_no, p,
              CellSum(qty, row));
    // The lines that the average and last prices read.
    const bool priced = (TypeIs(tt, kPurchaseReceipt) || TypeIs(tt, kCountDifference)) && !uprice.IsNull(row) &&
                        uprice.Number(row) > 0;
    if (priced || valued) {
      if (priced || (!date.IsNull(row) && date.Value(row).ToDate().serial == opening)) {
        std::optional<std::string_view> ref;
        if (!reference.IsNull(row)) ref = CellTextView(reference, row, reference_buffer);
        prices.Add(part_no, ref, date.Value(row), qty.Value(row), uprice.Value(row));
      }
    }
  }
  own.Each([&](uint32_t d, std::vector<CStockClose::PartSum>&& sums) {
    departments[department_numbers.Name(d)].own = std::move(sums);
  });
  incoming.Each([&](uint32_t d, std::vector<CStockClose::PartSum>&& sums) {
    departments[department_numbers.Name(d)].incoming = std::move(sums);
  });
  prices.Resolve(op, parts);
}

}  // namespace erp::hodrin
