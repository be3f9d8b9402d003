// The period's prices: the lines summed per part and reference while they
// are read, then grouped per part and purchase order as the average price
// service groups one part's lines, and listed newest first per part as the
// last price service reads them.
#include "price_book.h"

#include <algorithm>
#include <memory>

#include "codes/detached.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::hodrin {
namespace {

constexpr size_t kChunk = 400;  // references per query

bool HasCurrency(const Variant& c) { return !c.IsNull() && !c.ToString().empty(); }
// Two Nulls are one group, and texts are compared without regard to case,
// as in GROUP BY.
bool Same(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return contract::KeyEquals(a.ToString(), b.ToString());
}
double Number(const Variant& v) {
  if (v.IsNull()) Raise(kErrInvalidNull, "Invalid use of Null");
  return v.ToDouble();
}
// A Null reference joins no order; "\x01" keeps it apart from any text.
std::string ReferenceKey(const Variant& r) { return r.IsNull() ? std::string("\x01") : r.ToString(); }

}  // namespace

void PriceBook::Add(const std::string& part, const Variant& reference, const Variant& trandt, const Variant& qty,
                    const Variant& uprice) {
  auto [it, fresh] = sums_index_.emplace(std::make_pair(part, ReferenceKey(reference)), sums_.size());
  if (fresh) sums_.push_back(Sums{part, reference});
  Sums& s = sums_[it->second];
  if (!qty.IsNull()) s.qty += qty.ToDouble(), s.has_qty = true;
  if (!qty.IsNull() && !uprice.IsNull()) s.amount += qty.ToDouble() * uprice.ToDouble(), s.has_amount = true;
  priced_[part].push_back(Priced{trandt.IsNull() ? -1e300 : trandt.ToDate().serial, trandt, reference, uprice});
}

void PriceBook::Resolve(contract::BusinessObject::Op& op) {
  std::vector<std::string> references;
  {
    contract::KeySet seen;
    for (const Sums& s : sums_)
      if (!s.reference.IsNull() && seen.insert(s.reference.ToString()).second)
        references.push_back(s.reference.ToString());
  }
  for (size_t from = 0; from < references.size(); from += kChunk) {
    const size_t to = std::min(references.size(), from + kChunk);
    std::string sql = "Select PONO,SHIPDT,CURRENCYNM From POHD Where PONO In (";
    for (size_t i = from; i < to; ++i) sql += (i > from ? "," : "") + vb::Quote(references[i]);
    auto rs = Detached(op, sql + ")");
    for (; !rs->EOF(); rs->MoveNext()) {
      const Variant pono = rs->Field("PONO").Value();
      if (!pono.IsNull())
        orders_.emplace(pono.ToString(), Order{pono, rs->Field("SHIPDT").Value(), rs->Field("CURRENCYNM").Value()});
    }
    rs->Close();
  }
  // The references of one order (spelled in two cases) and the lines of no
  // order each add up to one group.
  for (const Sums& s : sums_) {
    const Order& o = OrderOf(s.reference);
    auto& list = groups_[s.part];
    auto it = std::find_if(list.begin(), list.end(), [&](const Group& g) {
      return Same(g.pono, o.pono) && Same(g.shipdt, o.shipdt) && Same(g.currency, o.currency);
    });
    if (it == list.end()) it = list.insert(list.end(), Group{o.pono, o.shipdt, o.currency});
    if (s.has_qty) it->qty += s.qty, it->has_qty = true;
    if (s.has_amount) it->amount += s.amount, it->has_amount = true;
  }
  for (auto& [part, list] : priced_)
    std::stable_sort(list.begin(), list.end(), [](const Priced& a, const Priced& b) { return a.when > b.when; });
}

const PriceBook::Order& PriceBook::OrderOf(const Variant& reference) const {
  static const Order none{Variant::Null(), Variant::Null(), Variant::Null()};
  if (reference.IsNull()) return none;
  auto it = orders_.find(reference.ToString());
  return it == orders_.end() ? none : it->second;
}

double PriceBook::Rate(const Variant& date, const Variant& currency) const {
  const std::pair<double, std::string> key{date.IsNull() ? -1e300 : date.ToDate().serial, currency.ToString()};
  if (auto it = rates_.find(key); it != rates_.end()) return it->second;
  const double rate = bo_.Services()->Call("GetCurrencyRate", {date, Variant(currency.ToString())}).ToDouble();
  rates_.emplace(key, rate);
  return rate;
}

double PriceBook::Average(const std::string& part) const {
  auto it = groups_.find(part);
  if (it == groups_.end()) return 0;
  double total_price = 0, total_qty = 0;
  for (const Group& g : it->second) {
    if (!g.has_amount || !(g.amount > 0)) continue;
    double price = g.amount;
    if (HasCurrency(g.currency)) {
      // A currency without a rate adds its amount unconverted.
      const double rate = Rate(g.shipdt, g.currency);
      if (rate > 0) price /= rate;
    }
    total_price += price;
    if (!g.has_qty) Raise(kErrInvalidNull, "Invalid use of Null");
    total_qty += g.qty;
  }
  return total_qty > 0 ? total_price / total_qty : 0;
}

double PriceBook::Last(const std::string& part) const {
  auto it = priced_.find(part);
  if (it == priced_.end()) return 0;
  for (const Priced& p : it->second) {
    const Variant& currency = OrderOf(p.reference).currency;
    if (HasCurrency(currency)) {
      // A price in a currency without a rate is passed over.
      const double rate = Rate(p.date, currency);
      if (rate > 0) return Number(p.uprice) / rate;
      continue;
    }
    return Number(p.uprice);
  }
  return 0;
}

}  // namespace erp::hodrin
