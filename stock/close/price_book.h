// The purchase prices of every part for one close period, computed from the
// period's lines as the close run reads them once, instead of one query per
// part over its whole history: the weighted average price and the last
// price that the valuation services give each part (the priced receipts and
// count postings of the period, and the previous close's valued line,
// converted by the currency rates of their purchase orders).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "close/key_numbers.h"
#include "contract/business_object.h"

namespace erp::hodrin {

class PriceBook {
 public:
  explicit PriceBook(contract::BusinessObject& bo) : bo_(bo) {}

  // A line that the valuation services read: a receipt or count posting of
  // the period with a price, or a line of the previous close's valued
  // balance (any price), of the part numbered `part` by the caller, with
  // its reference's text (none for Null). Lines come in the order the
  // database returns them.
  void Add(uint32_t part, std::optional<std::string_view> reference, const Variant& trandt, const Variant& qty,
           const Variant& uprice);
  // Finds the purchase orders that the lines refer to (each line's order
  // joined as the services join it); call once, after the last Add, with
  // the numbers the parts were added under (kept for the prices).
  void Resolve(contract::BusinessObject::Op& op, const KeyNumbers& parts);

  double Average(const std::string& part) const;
  double Last(const std::string& part) const;

 private:
  struct Order {
    Variant pono, shipdt, currency;  // all Null for a line of no order
  };
  static constexpr uint32_t kNoReference = UINT32_MAX;  // a Null reference, apart from every text
  // Quantity and amount of one part's lines of one reference.
  struct Sums {
    uint32_t reference;
    double qty = 0, amount = 0;
    bool has_qty = false, has_amount = false;
  };
  struct Priced {
    double when;  // TRANDT as a serial, for the order
    Variant date;
    uint32_t reference;
    Variant uprice;
  };
  // A purchase order's group of one part: the services group by order,
  // ship date, part and currency.
  struct Group {
    Variant pono, shipdt, currency;
    double qty = 0, amount = 0;
    bool has_qty = false, has_amount = false;
  };
  // One part's lines: the sums per reference in the order first read, the
  // priced lines (newest first after Resolve) and the groups.
  struct Part {
    std::vector<Sums> sums;
    std::vector<Priced> priced;
    std::vector<Group> groups;
  };
  const Part* PartOf(const std::string& part) const;
  const Order& OrderOf(uint32_t reference) const;
  double Rate(const Variant& date, const Variant& currency) const;

  contract::BusinessObject& bo_;
  const KeyNumbers* part_numbers_ = nullptr;
  std::vector<Part> parts_;  // by part number
  KeyNumbers references_;
  // The place in its part's sums of each part and reference.
  std::unordered_map<uint64_t, uint32_t> sums_index_;
  std::vector<const Order*> orders_;  // by reference number, after Resolve
  contract::KeyMap<Order> order_rows_;  // per purchase order
  // A cache of the rate service's answers: an exact key at worst asks twice.
  mutable std::map<std::pair<double, std::string>, double> rates_;
};

}  // namespace erp::hodrin
