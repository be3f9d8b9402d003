// The period's prices, grouped per part and purchase order as the average
// price service groups one part's lines, and listed newest first per part
// as the last price service reads them.
#include "price_book.h"

#include <algorithm>
#include <memory>

#include "close/stock_close.h"
#include "codes/detached.h"
#include "erp/data/recordset.h"
#include "erp/error.h"

namespace erp::hodrin {
namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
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

const char* const kFrom =
    " FROM (STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO) LEFT JOIN POHD ON "
    "STKTRANDT.REFERENCE=POHD.PONO ";

}  // namespace

PriceBook::PriceBook(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& close,
                     const std::string& previous, bool with_last)
    : bo_(bo) {
  // The period is selected by its dates alone and the two price types are
  // picked from the rows: a condition on the type would let the database
  // read every receipt of the history through the type's index.
  const std::string period =
      " Where STKTRANHD.TRANDT>" + previous + " AND STKTRANHD.TRANDT<=" + close + " And STKTRANDT.UPRICE>0";
  const std::string opening = " Where STKTRANHD.TRANTYPE='STKCLOSEALL' AND STKTRANHD.TRANDT=" +
                              DayAfter(CloseDate(Variant(previous)), bo.system_database);
  auto priced_type = [](data::Recordset& rs) {
    const Variant t = rs.Field("TRANTYPE").Value();
    return !t.IsNull() && (contract::KeyEquals(t.ToString(), "STK010POREV") ||
                           contract::KeyEquals(t.ToString(), "STKCHECKISS"));
  };
  auto last = [&](data::Recordset& rs) {
    const Variant date = rs.Field("TRANDT").Value();
    priced_[Text(rs.Field("PARTNO").Value())].push_back(Priced{
        date.IsNull() ? -1e300 : date.ToDate().serial, date, rs.Field("CURRENCYNM").Value(), rs.Field("UPRICE").Value()});
  };
  // Adds quantity and amount to the part's group of that purchase order.
  auto add = [&](data::Recordset& rs) {
    auto& list = groups_[Text(rs.Field("PARTNO").Value())];
    const Variant pono = rs.Field("PONO").Value(), shipdt = rs.Field("SHIPDT").Value(),
                  currency = rs.Field("CURRENCYNM").Value();
    auto it = std::find_if(list.begin(), list.end(), [&](const Group& g) {
      return Same(g.pono, pono) && Same(g.shipdt, shipdt) && Same(g.currency, currency);
    });
    if (it == list.end()) it = list.insert(list.end(), Group{pono, shipdt, currency});
    const Variant q = rs.Field("QTY").Value(), a = rs.Field("TPRICE").Value();
    if (!q.IsNull()) it->qty += q.ToDouble(), it->has_qty = true;
    if (!a.IsNull()) it->amount += a.ToDouble(), it->has_amount = true;
  };
  // The period's priced lines: summed per type, part and purchase order
  // for the averages (the two price types of one order then add up in
  // memory), and listed line by line for the parts costed by their last
  // price. The previous close's valued lines join their part's group of no
  // order.
  {
    auto rs = Detached(op, std::string("SELECT STKTRANHD.TRANTYPE,POHD.PONO,POHD.SHIPDT,STKTRANDT.PARTNO,"
                                       "POHD.CURRENCYNM,SUM(STKTRANDT.QTY) AS QTY,SUM(STKTRANDT.QTY*STKTRANDT.UPRICE) "
                                       "AS TPRICE") +
                               kFrom + period +
                               " GROUP BY STKTRANHD.TRANTYPE,POHD.PONO,POHD.SHIPDT,STKTRANDT.PARTNO,POHD.CURRENCYNM");
    for (; !rs->EOF(); rs->MoveNext())
      if (priced_type(*rs)) add(*rs);
    rs->Close();
  }
  if (with_last) {
    auto rs = Detached(op, "SELECT STKTRANHD.TRANTYPE,STKTRANHD.TRANDT,STKTRANDT.PARTNO,POHD.CURRENCYNM,"
                           "STKTRANDT.UPRICE FROM ((STKTRANDT Inner Join STKTRANHD On "
                           "STKTRANDT.TRANNO=STKTRANHD.TRANNO) LEFT JOIN POHD ON STKTRANDT.REFERENCE=POHD.PONO) Inner "
                           "Join PARTS On STKTRANDT.PARTNO=PARTS.PARTNO " +
                               period + " AND PARTS.PRICETYPESN=1");
    for (; !rs->EOF(); rs->MoveNext())
      if (priced_type(*rs)) last(*rs);
    rs->Close();
  }
  {
    auto rs = Detached(op, std::string("SELECT STKTRANHD.TRANTYPE,STKTRANHD.TRANDT,POHD.PONO,POHD.SHIPDT,"
                                       "STKTRANDT.PARTNO,POHD.CURRENCYNM,STKTRANDT.QTY,STKTRANDT.UPRICE,"
                                       "STKTRANDT.QTY*STKTRANDT.UPRICE AS TPRICE") +
                               kFrom + opening);
    for (; !rs->EOF(); rs->MoveNext()) {
      add(*rs);
      if (with_last) last(*rs);
    }
    rs->Close();
  }
  for (auto& [part, list] : priced_)
    std::stable_sort(list.begin(), list.end(), [](const Priced& a, const Priced& b) { return a.when > b.when; });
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
    if (HasCurrency(p.currency)) {
      // A price in a currency without a rate is passed over.
      const double rate = Rate(p.date, p.currency);
      if (rate > 0) return Number(p.uprice) / rate;
      continue;
    }
    return Number(p.uprice);
  }
  return 0;
}

}  // namespace erp::hodrin
