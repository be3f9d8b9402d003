// Average prices and exchange rates read by set.
#include "price_sets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "bulk_cells.h"
#include "erp/data/bulk_read.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {

// The day a rate lookup is asked for, as its date literal would name it;
// nothing for a value that makes no date literal.
std::optional<double> DayOf(const Variant& v) {
  // The serial keeps its time of day: a date asked for as 45000.5 does not yet see a rate dated
  // 45000.6.
  if (v.IsDate()) return v.ToDate().serial;
  if (v.IsString())
    if (auto d = vb::ParseDate(v.ToString())) return d->serial;
  // A number, Null or Empty gives no day instead of an error, and Rate turns that into 0.
  return std::nullopt;
}

// AverageOfGroups and PricesOf must both use this test, since PricesOf relies on it to know which
// parts will ask for a rate.
bool HasCurrency(const Variant& currency) { return !currency.IsNull() && !currency.ToString().empty(); }

}  // namespace

// Expects a literal with its delimiters, as DateLiteral builds it, and returns the next day
// between the same ones: '2024/01/31' gives '2024/02/01'.
std::string DayAfter(const std::string& close_literal) {
  std::string_view inner = close_literal;
  const char q = inner.empty() ? '\'' : inner.front();
  if (inner.size() >= 2 && (q == '#' || q == '\'')) inner = inner.substr(1, inner.size() - 2);
  auto d = vb::ParseDate(inner);
  if (!d) Raise(kErrTypeMismatch, "Type mismatch: '" + close_literal + "' is not a date");
  // Rebuilding the date from year, month and day drops any time, so the result is the start of the
  // next day.
  const Date next = vb::DateAdd("d", 1, vb::MakeDate(vb::Year(*d), vb::Month(*d), vb::Day(*d)));
  return q + vb::FormatDate(next) + q;
}

// With previous 2024/01/31 and close 2024/02/29, priced lines of the two named types count after
// the first date up to the second, and STKCLOSEALL lines only on 2024/02/01, whatever their
// UPRICE. parts_term is joined by AND as it stands, so a term holding an OR needs its own
// parentheses.
std::string PricedLinesCondition(const std::string& parts_term, const std::string& close,
                                 const std::string& previous) {
  return " Where  " + parts_term + " AND ((STKTRANHD.TRANDT>" + previous + " AND STKTRANHD.TRANDT<=" + close +
         "  And (STKTRANHD.TRANTYPE='STK010POREV' OR STKTRANHD.TRANTYPE='STKCHECKISS') And STKTRANDT.UPRICE>0) OR "
         "(STKTRANHD.TRANTYPE='STKCLOSEALL' AND STKTRANHD.TRANDT=" +
         DayAfter(previous) + "))";
}

std::string AveragePriceStatement(const std::string& parts_term, const std::string& close,
                                  const std::string& previous) {
  // Grouping by order gives each group one ship date and one currency, which is what a rate lookup
  // needs. The LEFT JOIN keeps lines whose REFERENCE matches no order; their currency is Null and
  // their price stays unconverted.
  return "SELECT POHD.PONO,POHD.SHIPDT,STKTRANDT.PARTNO,POHD.CURRENCYNM,SUM(STKTRANDT.QTY) AS "
         "QTY,SUM(STKTRANDT.QTY*STKTRANDT.UPRICE) AS TPRICE FROM (STKTRANDT Inner Join STKTRANHD On "
         "STKTRANDT.TRANNO=STKTRANHD.TRANNO) LEFT JOIN POHD ON STKTRANDT.REFERENCE=POHD.PONO " +
         PricedLinesCondition(parts_term, close, previous) +
         " GROUP BY POHD.PONO,POHD.SHIPDT,STKTRANDT.PARTNO,POHD.CURRENCYNM ";
}

// Divides the summed converted prices by the summed quantities. A group of 200 in a currency with
// rate 2 and quantity 10, and one of 50 without currency and quantity 5, give (100 + 50) / 15 =
// 10.
double AverageOfGroups(const std::vector<PriceGroup>& groups, const RateOf& rate) {
  std::vector<std::pair<double, double>> terms;  // (price, quantity)
  for (const PriceGroup& g : groups) {
    // A group without a positive total is left out whole, so its quantity does not dilute the
    // average either.
    if (g.tprice.IsNull() || !(g.tprice.ToDouble() > 0)) continue;
    double price = g.tprice.ToDouble();
    if (HasCurrency(g.currency)) {
      // A currency without a rate adds its price unconverted.
      const double r = rate(g.shipdt, g.currency.ToString());
      if (r > 0) price /= r;
    }
    terms.emplace_back(price, g.qty.ToDouble());
  }
  // Floating-point sums depend on the order of addition; sorting makes the result the same however
  // the database returns the groups.
  std::sort(terms.begin(), terms.end());
  double total_price = 0, total_qty = 0;
  for (const auto& [price, qty] : terms) {
    total_price += price;
    total_qty += qty;
  }
  return total_qty > 0 ? total_price / total_qty : 0;
}

CurrencyRates::CurrencyRates(const std::vector<std::string>& currencies, const std::shared_ptr<data::Connection>& cn) {
  if (currencies.empty()) return;
  const data::BulkResult rs =
      data::ReadColumns(*cn, "SELECT CURRENCYNM,INUREDT,EXRATE FROM CURATE WHERE " + InList("CURRENCYNM", currencies));
  const data::BulkColumn &currency = rs["CURRENCYNM"], &day = rs["INUREDT"], &rate = rs["EXRATE"];
  for (size_t i = 0; i < rs.rows; ++i) {
    if (day.IsNull(i)) continue;
    // A Null rate stays in the list as NaN, so that it hides older rates of the currency instead
    // of letting one of them apply.
    const double r = rate.IsNull(i) ? std::numeric_limits<double>::quiet_NaN() : rate.Number(i);
    rates_[CellText(currency, i)].emplace_back(day.Value(i).ToDate().serial, r);
  }
  // Rate searches these lists by bisection and needs them in ascending order of day.
  for (auto& [name, list] : rates_)
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Takes the newest rate dated on or before the day: with entries on days 10, 20 and 30, day 25
// stops at 30 and steps back to 20. A result of 0 means no usable rate, and AverageOfGroups then
// leaves the price unconverted.
double CurrencyRates::Rate(const Variant& date, const std::string& currency) const {
  const std::optional<double> day = DayOf(date);
  if (!day) return 0;
  auto found = rates_.find(currency);
  if (found == rates_.end()) return 0;
  const auto& list = found->second;
  auto after = std::upper_bound(list.begin(), list.end(), *day,
                                [](double d, const std::pair<double, double>& e) { return d < e.first; });
  // Every entry is later than the day asked for, and there is no element before the first to step
  // back to.
  if (after == list.begin()) return 0;
  const double r = std::prev(after)->second;
  return std::isnan(r) ? 0 : r;  // the lookup fails on a Null rate, and a failed lookup is 0
}

namespace {

// The average prices of `parts`, their priced lines named by `term`.
KeyMap<double> PricesOf(const std::vector<std::string>& parts, const std::string& term, const std::string& close,
                        const std::string& previous, const std::shared_ptr<data::Connection>& cn,
                        const std::function<double(const std::string& part)>& per_part) {
  // One statement reads the groups of all parts; per_part is called only for parts whose price
  // needs a currency conversion, and the others are averaged from the rows already read.
  KeyMap<double> prices;
  KeyMap<std::vector<PriceGroup>> groups;
  KeySet converted;  // parts with a priced group in a currency
  {
    const data::BulkResult rs = data::ReadColumns(*cn, AveragePriceStatement(term, close, previous));
    const data::BulkColumn &tprice = rs["TPRICE"], &qty = rs["QTY"], &shipdt = rs["SHIPDT"],
                           &currency = rs["CURRENCYNM"], &part_no = rs["PARTNO"];
    for (size_t i = 0; i < rs.rows; ++i) {
      PriceGroup g{tprice.Value(i), qty.Value(i), shipdt.Value(i), currency.Value(i)};
      std::string part = CellText(part_no, i);
      // Mirrors the conditions under which AverageOfGroups asks for a rate. It must come before
      // the next line, which moves the part number away.
      if (HasCurrency(g.currency) && !g.tprice.IsNull() && g.tprice.ToDouble() > 0) converted.insert(part);
      groups[std::move(part)].push_back(std::move(g));
    }
  }
  // Only reached by parts with no priced currency group, so its 0 never affects a price.
  const RateOf no_rate = [](const Variant&, const std::string&) { return 0.0; };
  for (const std::string& part : parts) {
    // A part listed twice, even as D1 and d1, is priced once under its first spelling.
    if (prices.count(part)) continue;
    auto found = groups.find(part);
    double price = 0;
    // A part without priced lines still gets an entry, with price 0.
    if (found != groups.end()) price = converted.count(part) ? per_part(part) : AverageOfGroups(found->second, no_rate);
    prices.emplace(part, price);
  }
  return prices;
}

}  // namespace

KeyMap<double> AveragePrices(const std::vector<std::string>& parts, const std::string& close,
                             const std::string& previous, const std::shared_ptr<data::Connection>& cn,
                             const std::function<double(const std::string& part)>& per_part) {
  if (parts.empty()) return {};
  return PricesOf(parts, InList("STKTRANDT.PARTNO", parts), close, previous, cn, per_part);
}

KeyMap<double> AveragePrices(const std::vector<std::string>& parts, const std::string& parts_term,
                             const std::string& close, const std::string& previous,
                             const std::shared_ptr<data::Connection>& cn,
                             const std::function<double(const std::string& part)>& per_part) {
  if (parts.empty()) return {};
  // Distinct parts are counted without regard to case, as InList writes them. Above the limit
  // parts_term selects the lines instead; it must cover all the parts, and any others it brings in
  // are ignored.
  const size_t distinct = KeySet(parts.begin(), parts.end()).size();
  return PricesOf(parts, distinct <= kInListParts ? InList("STKTRANDT.PARTNO", parts) : parts_term, close, previous,
                  cn, per_part);
}

// Repeats are dropped without regard to case, so a, A and b leave two keys. A single key becomes a
// plain comparison, and no keys give IN (NULL), which matches no row.
std::string InList(const std::string& column, const std::vector<std::string>& keys) {
  KeySet seen;
  std::string list;
  size_t n = 0;
  for (const auto& k : keys)
    if (seen.insert(k).second) list += (n++ ? "," : "") + vb::Quote(k);
  if (n == 1) return column + "=" + list;
  return column + " IN (" + (n ? list : "NULL") + ")";
}

}  // namespace erp::contract
