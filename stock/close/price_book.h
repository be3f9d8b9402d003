// The purchase prices of every part for one close period, read in a few
// queries over the period instead of one query per part over its whole
// history: the weighted average price and the last price that the
// valuation services give each part (the priced receipts and count
// postings of the period, and the previous close's valued line, converted
// by the currency rates of their purchase orders).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"

namespace erp::hodrin {

class PriceBook {
 public:
  // `close` and `previous` are the literals of the close date and of the
  // previous close date.
  PriceBook(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& close,
            const std::string& previous, bool with_last);
  double Average(const std::string& part) const;
  double Last(const std::string& part) const;

 private:
  struct Group {
    Variant pono, shipdt, currency;
    double qty = 0, amount = 0;
    bool has_qty = false, has_amount = false;
  };
  struct Priced {
    double when;  // TRANDT as a serial, for the order
    Variant date, currency, uprice;
  };
  double Rate(const Variant& date, const Variant& currency) const;

  contract::BusinessObject& bo_;
  // Parts are found as the per-part statements' conditions find them,
  // without regard to case.
  contract::KeyMap<std::vector<Group>> groups_;   // per part, per purchase order
  contract::KeyMap<std::vector<Priced>> priced_;  // per part, newest first
  // A cache of the rate service's answers: an exact key at worst asks twice.
  mutable std::map<std::pair<double, std::string>, double> rates_;
};

}  // namespace erp::hodrin
