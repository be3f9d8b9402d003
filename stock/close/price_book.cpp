// The period's prices: the lines summed per part and reference while they
// are read, then grouped per part and purchase order as the average price
// service groups one part's lines, and listed newest first per part as the
// last price service reads them.
#include "price_book.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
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
}  // namespace

void PriceBook::Add(uint32_t part, std::optional<std::string_view> reference, const Variant& trandt,
                    const Variant& qty, const Variant& uprice) {
  if (part >= parts_.size()) parts_.resize(part + 1);
  Part& lines = parts_[part];
  const uint32_t ref = reference ? references_.Number(*reference).first : kNoReference;
  auto [it, fresh] = sums_index_.emplace((uint64_t{part} << 32) | ref, static_cast<uint32_t>(lines.sums.size()));
  if (fresh) lines.sums.push_back(Sums{ref});
  Sums& s = lines.sums[it->second];
  if (!qty.IsNull()) s.qty += qty.ToDouble(), s.has_qty = true;
  if (!qty.IsNull() && !uprice.IsNull()) s.amount += qty.ToDouble() * uprice.ToDouble(), s.has_amount = true;
  lines.priced.push_back(Priced{trandt.IsNull() ? -1e300 : trandt.ToDate().serial, trandt, ref, uprice});
}

void PriceBook::Resolve(contract::BusinessObject::Op& op, const KeyNumbers& parts) {
  part_numbers_ = &parts;
  // References in the order first read, each spelled as first read.
  const std::vector<std::string>& references = references_.names();
  for (size_t from = 0; from < references.size(); from += kChunk) {
    const size_t to = std::min(references.size(), from + kChunk);
    std::string sql = "Select PONO,SHIPDT,CURRENCYNM From POHD Where PONO In (";
    for (size_t i = from; i < to; ++i) sql += (i > from ? "," : "") + vb::Quote(references[i]);
    const data::BulkResult rows = data::ReadColumns(*op.cn, sql + ")");
    const data::BulkColumn &pono = rows["PONO"], &shipdt = rows["SHIPDT"], &currency = rows["CURRENCYNM"];
    for (size_t row = 0; row < rows.rows; ++row)
      if (!pono.IsNull(row))
        order_rows_.emplace(pono.Text(row), Order{pono.Value(row), shipdt.Value(row), currency.Value(row)});
  }
  orders_.reserve(references.size());
  for (const std::string& r : references) {
    auto it = order_rows_.find(r);
    orders_.push_back(it == order_rows_.end() ? nullptr : &it->second);
  }
  for (Part& lines : parts_) {
    // The references of one order (spelled in two cases) and the lines of
    // no order each add up to one group.
    for (const Sums& s : lines.sums) {
      const Order& o = OrderOf(s.reference);
      auto& list = lines.groups;
      auto it = std::find_if(list.begin(), list.end(), [&](const Group& g) {
        return Same(g.pono, o.pono) && Same(g.shipdt, o.shipdt) && Same(g.currency, o.currency);
      });
      if (it == list.end()) it = list.insert(list.end(), Group{o.pono, o.shipdt, o.currency});
      if (s.has_qty) it->qty += s.qty, it->has_qty = true;
      if (s.has_amount) it->amount += s.amount, it->has_amount = true;
    }
    std::stable_sort(lines.priced.begin(), lines.priced.end(),
                     [](const Priced& a, const Priced& b) { return a.when > b.when; });
  }
}

const PriceBook::Part* PriceBook::PartOf(const std::string& part) const {
  if (!part_numbers_) return nullptr;
  const std::optional<uint32_t> n = part_numbers_->Find(part);
  return n && *n < parts_.size() ? &parts_[*n] : nullptr;
}

const PriceBook::Order& PriceBook::OrderOf(uint32_t reference) const {
  static const Order none{Variant::Null(), Variant::Null(), Variant::Null()};
  if (reference == kNoReference || reference >= orders_.size() || !orders_[reference]) return none;
  return *orders_[reference];
}

double PriceBook::Rate(const Variant& date, const Variant& currency) const {
  const std::pair<double, std::string> key{date.IsNull() ? -1e300 : date.ToDate().serial, currency.ToString()};
  if (auto it = rates_.find(key); it != rates_.end()) return it->second;
  const double rate = bo_.Services()->Call("GetCurrencyRate", {date, Variant(currency.ToString())}).ToDouble();
  rates_.emplace(key, rate);
  return rate;
}

double PriceBook::Average(const std::string& part) const {
  const Part* lines = PartOf(part);
  if (!lines) return 0;
  double total_price = 0, total_qty = 0;
  for (const Group& g : lines->groups) {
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
  const Part* lines = PartOf(part);
  if (!lines) return 0;
  for (const Priced& p : lines->priced) {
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
