// Average prices and exchange rates for many parts and currencies at once:
// the valuation of a whole report read by set, one statement for all parts'
// priced lines and one for the rates of a set of currencies, giving for each
// part and date what the per-part average price and the per-date rate
// lookup of the services object give.
//
// Both the per-part service and the set read share the statement's
// condition and the arithmetic here, so that they cannot drift apart. A
// part's price groups are summed in a fixed order (by their values), not
// in the order the database happens to return them, so the per-part and
// the set read give the same double to the last bit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/key.h"
#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::contract {

// The literal of the day after a close literal, in its delimiters: a close
// leaves its valued balance dated the day after the close date.
std::string DayAfter(const std::string& close_literal);

// " Where  <parts_term> AND (...)": the receipts and count postings of the
// period after `previous` up to `close` that carry a price, and the
// previous close's balance line, of the parts that `parts_term` names
// ("STKTRANDT.PARTNO='P1'" or an IN list). Literals are finished.
std::string PricedLinesCondition(const std::string& parts_term, const std::string& close,
                                 const std::string& previous);

// The average price's grouped statement over the lines of that condition.
std::string AveragePriceStatement(const std::string& parts_term, const std::string& close,
                                  const std::string& previous);

// One row of the average price's statement.
struct PriceGroup {
  Variant tprice, qty, shipdt, currency;
};
using RateOf = std::function<double(const Variant& date, const std::string& currency)>;

// A part's average price from its groups: groups priced 0 or less are left
// out, a group in a currency is converted by its rate at the purchase
// order's ship date (unconverted without a rate); 0 without quantity.
double AverageOfGroups(const std::vector<PriceGroup>& groups, const RateOf& rate);

// The exchange rates of some currencies, read in one statement: the rate of
// the latest effective date on or before a date, as the services object's
// rate lookup finds it (0 without one, for a Null rate and for a value that
// is no date). Currencies compare as the database compares them.
class CurrencyRates {
 public:
  CurrencyRates(const std::vector<std::string>& currencies, const std::shared_ptr<data::Connection>& cn);
  double Rate(const Variant& date, const std::string& currency) const;

 private:
  // Per currency, (effective date, rate) by date; a Null rate as NaN.
  KeyMap<std::vector<std::pair<double, double>>> rates_;
};

// The average price of each part of `parts` over the period after
// `previous` up to `close` (finished date literals), read by one statement
// for all of them; parts without priced lines are 0. A part bought through
// a purchase order in a currency is priced by `per_part` (the services
// object's own average price), since that service converts by the rates of
// the system library's shared object, whatever database it names.
KeyMap<double> AveragePrices(const std::vector<std::string>& parts, const std::string& close,
                             const std::string& previous, const std::shared_ptr<data::Connection>& cn,
                             const std::function<double(const std::string& part)>& per_part);
// The same for a caller that can also name its parts by `parts_term`, a
// condition on STKTRANDT.PARTNO that holds for every part of `parts` and
// may hold for others (whose prices are not asked), such as a subquery over
// the caller's own rows. Up to kInListParts distinct parts go in an IN list; more are
// named by `parts_term`: PostgreSQL estimates an IN list element by element
// (about 6 microseconds each on a part column), so that thousands of parts
// cost more to plan than reading the caller's rows again costs.
constexpr size_t kInListParts = 1000;
KeyMap<double> AveragePrices(const std::vector<std::string>& parts, const std::string& parts_term,
                             const std::string& close, const std::string& previous,
                             const std::shared_ptr<data::Connection>& cn,
                             const std::function<double(const std::string& part)>& per_part);

// "<column> IN ('a','b')" of distinct keys (as the database compares them),
// or "<column>='a'" for one.
std::string InList(const std::string& column, const std::vector<std::string>& keys);

}  // namespace erp::contract
