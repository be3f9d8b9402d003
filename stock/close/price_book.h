// The purchase prices of every part for one close period, computed from the
// period's lines as the close run reads them once, instead of one query per
// part over its whole history: the weighted average price and the last
// price that the valuation services give each part (the priced receipts and
// count postings of the period, and the previous close's valued line,
// converted by the currency rates of their purchase orders).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"

namespace erp::hodrin {

class PriceBook {
 public:
  explicit PriceBook(contract::BusinessObject& bo) : bo_(bo) {}

  // A line that the valuation services read: a receipt or count posting of
  // the period with a price, or a line of the previous close's valued
  // balance (any price). Lines come in the order the database returns them.
  void Add(const std::string& part, const Variant& reference, const Variant& trandt, const Variant& qty,
           const Variant& uprice);
  // Finds the purchase orders that the lines refer to (each line's order
  // joined as the services join it); call once, after the last Add.
  void Resolve(contract::BusinessObject::Op& op);

  double Average(const std::string& part) const;
  double Last(const std::string& part) const;

 private:
  struct Order {
    Variant pono, shipdt, currency;  // all Null for a line of no order
  };
  // Quantity and amount of one part's lines of one reference.
  struct Sums {
    std::string part;
    Variant reference;
    double qty = 0, amount = 0;
    bool has_qty = false, has_amount = false;
  };
  struct Priced {
    double when;  // TRANDT as a serial, for the order
    Variant date, reference, uprice;
  };
  struct PairHash {
    size_t operator()(const std::pair<std::string, std::string>& k) const {
      return contract::KeyHashOf(k.first) * 31 + contract::KeyHashOf(k.second);
    }
  };
  struct PairEqual {
    bool operator()(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) const {
      return contract::KeyEquals(a.first, b.first) && contract::KeyEquals(a.second, b.second);
    }
  };
  // A purchase order's group of one part: the services group by order,
  // ship date, part and currency.
  struct Group {
    Variant pono, shipdt, currency;
    double qty = 0, amount = 0;
    bool has_qty = false, has_amount = false;
  };
  const Order& OrderOf(const Variant& reference) const;
  double Rate(const Variant& date, const Variant& currency) const;

  contract::BusinessObject& bo_;
  // Per part and reference (a Null reference keyed apart from every text).
  std::unordered_map<std::pair<std::string, std::string>, size_t, PairHash, PairEqual> sums_index_;
  std::vector<Sums> sums_;
  contract::KeyMap<std::vector<Priced>> priced_;  // per part, newest first after Resolve
  contract::KeyMap<Order> orders_;                // per reference
  contract::KeyMap<std::vector<Group>> groups_;   // per part, per purchase order
  // A cache of the rate service's answers: an exact key at worst asks twice.
  mutable std::map<std::pair<double, std::string>, double> rates_;
};

}  // namespace erp::hodrin
