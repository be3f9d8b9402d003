// Valuing one unit of a part from the stock transactions: the last close's
// cost, the last purchase price, the weighted average price, and the BOM
// cost of a made part blended with the previous close. The last three run
// on the caller's connection, inside its transaction, so that close lines
// the caller has written but not committed count.
#include <memory>
#include <vector>

#include "contract/key.h"
#include "contract/mdlcmg.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "services/system.h"
#include "services/trap.h"
#include "contract/date_literal.h"
#include "contract/price_sets.h"
#include "valuation/valuation.h"

namespace erp::kernwal {

using contract::CheckedDateLiteral;
using contract::DateDelimiter;
using contract::DateLiteral;
using contract::DayAfter;
namespace {

constexpr int32_t kMsgNested = 10000015;

using ConnectionPtr = std::shared_ptr<data::Connection>;

std::shared_ptr<data::Recordset> Query(const ConnectionPtr& cn, const std::string& sql, int32_t location) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(location);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
  return rs;
}

// A client-side copy detached from the caller's connection, as the price
// queries hand their rows around.
std::shared_ptr<data::Recordset> Detached(const ConnectionPtr& cn, const std::string& sql) {
  auto rs = Query(cn, sql, data::adUseClient);
  rs->SetActiveConnection(nullptr);
  return rs;
}

// The rate of the system library's shared services object for this thread,
// which the valuation members use whatever object they run on. A lookup
// that fails there yields 0 and so counts as no rate.
double SharedRate(const Variant& date, const Variant& currency) {
  ObjectPtr services = contract::SharedObject(contract::SharedSlot::Services);
  return services->Call("GetCurrencyRate", {date, Variant(currency.ToString())}).ToDouble();
}

bool HasCurrency(const Variant& currency) { return !currency.IsNull() && !currency.ToString().empty(); }

// The receipts and count postings of the period with a price, and the
// previous close line, of one part.
std::string PriceCondition(const std::string& part, const std::string& close, const std::string& previous) {
  return contract::PricedLinesCondition("STKTRANDT.PARTNO=" + vb::Quote(part), close, previous);
}

double LastPrice(const std::string& part, const std::string& close, const std::string& previous,
                 const ConnectionPtr& cn) {
  auto rs = Detached(cn,
                     "SELECT STKTRANHD.TRANDT,STKTRANDT.PARTNO,POHD.CURRENCYNM,STKTRANDT.UPRICE  From (STKTRANDT "
                     "Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO) LEFT JOIN POHD ON "
                     "STKTRANDT.REFERENCE=POHD.PONO " +
                         PriceCondition(part, close, previous) + " ORDER  BY STKTRANHD.TRANDT DESC ");
  double result = 0;
  for (; !rs->EOF(); rs->MoveNext()) {
    const Variant currency = rs->Field("CURRENCYNM").Value();
    if (HasCurrency(currency)) {
      // A price in a currency without a rate is passed over.
      const double rate = SharedRate(rs->Field("TRANDT").Value(), currency);
      if (rate > 0) {
        result = rs->Field("UPRICE").Value().ToDouble() / rate;
        break;
      }
      continue;
    }
    result = rs->Field("UPRICE").Value().ToDouble();
    break;
  }
  rs->Close();
  return result;
}

double AveragePrice(const std::string& part, const std::string& close, const std::string& previous,
                    const ConnectionPtr& cn) {
  auto rs = Detached(cn, contract::AveragePriceStatement("STKTRANDT.PARTNO=" + vb::Quote(part), close, previous));
  std::vector<contract::PriceGroup> groups;
  for (; !rs->EOF(); rs->MoveNext())
    groups.push_back({rs->Field("TPRICE").Value(), rs->Field("QTY").Value(), rs->Field("SHIPDT").Value(),
                      rs->Field("CURRENCYNM").Value()});
  rs->Close();
  return contract::AverageOfGroups(groups, [](const Variant& date, const std::string& currency) {
    return SharedRate(date, Variant(currency));
  });
}

// The valued close line of a part for the close of a date (dated the day
// after it): its UPRICE, and its QTY when
// `with_qty` (only the blend with the previous close needs the quantity), or
// nothing.
struct CloseLine {
  bool found = false;
  Variant uprice, qty;
};
CloseLine CloseLineAt(const ConnectionPtr& cn, const std::string& part, const std::string& date_literal,
                      bool with_qty) {
  const char* columns = with_qty ? "Select STKTRANDT.PARTNO,STKTRANDT.QTY,STKTRANDT.UPRICE  FROM "
                                 : "Select STKTRANDT.PARTNO,STKTRANDT.UPRICE  FROM ";
  auto rs = Query(cn,
                  std::string(columns) +
                      "STKTRANDT INNER JOIN STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO  Where  "
                      "TRANTYPE='STKCLOSEALL' AND STKTRANHD.TRANDT=" +
                      DayAfter(date_literal) + " AND STKTRANDT.PARTNO=" + vb::Quote(part),
                  data::adUseServer);
  CloseLine line;
  if (!rs->EOF()) {
    line.found = true;
    line.uprice = rs->Field("UPRICE").Value();
    if (with_qty) line.qty = rs->Field("QTY").Value();
  }
  rs->Close();
  return line;
}

struct BomLine {
  std::string component;
  Variant price_type, engqty, wsrate, urate;
};

std::string PathText(const std::vector<std::string>& path, const std::string& again) {
  std::string text;
  for (const auto& p : path) text += p + " > ";
  return text + again;
}

// The BOM cost of a part. `path` holds the parts being valued above this
// one: meeting one of them again means the BOM contains itself, which
// would recurse without end.
double PartCost(const std::string& part, const std::string& close, const std::string& previous, double close_qty,
                const ConnectionPtr& cn, std::vector<std::string>& path) {
  // A part whose close line is written already is valued by it.
  if (CloseLine done = CloseLineAt(cn, part, close, false); done.found) return done.uprice.ToDouble();

  // The BOM query finds a part's rows whatever the case of its number, so
  // a part met again in another spelling is met again.
  for (const auto& above : path)
    if (contract::KeyEquals(above, part))
      Raise(kMsgNested, "Nested Error! The bill of material of part " + path.front() + " contains part " + part +
                            " within itself: " + PathText(path, part));

  std::vector<BomLine> lines;
  {
    auto rs = Query(cn,
                    "Select ASSMBOM.*,PARTS.PRICETYPESN,PARTS.MTYPESN From ASSMBOM Inner Join PARTS On "
                    "ASSMBOM.PARTNO=PARTS.PARTNO Where ASSMNO=" +
                        vb::Quote(part),
                    data::adUseServer);
    for (; !rs->EOF(); rs->MoveNext())
      lines.push_back({rs->Field("PARTNO").Value().ToString(), rs->Field("PRICETYPESN").Value(),
                       rs->Field("ENGQTY").Value(), rs->Field("WSRATE").Value(), rs->Field("URATE").Value()});
    rs->Close();
  }
  if (lines.empty()) return AveragePrice(part, close, previous, cn);

  double total = 0;
  path.push_back(part);
  for (const auto& line : lines) {
    double cost;
    const int32_t method = line.price_type.IsNull() ? 0 : line.price_type.ToLong();
    if (method == 2) cost = PartCost(line.component, close, previous, close_qty, cn, path);
    else if (method == 1) cost = LastPrice(line.component, close, previous, cn);
    else cost = AveragePrice(line.component, close, previous, cn);
    const double urate = line.urate.ToDouble();
    if (urate == 0) Raise(kErrDivByZero, "Division by zero (the unit rate of part " + line.component +
                                             " in the bill of material of " + part + " is 0)");
    total += cost * line.engqty.ToDouble() * (1 + line.wsrate.ToDouble()) / urate;
  }
  path.pop_back();

  // The routing: piece-work price and outside cost of every step. They are
  // summed apart so that a step without an outside cost still counts.
  {
    auto rs = Query(cn,
                    "Select SUM(PROUTES.UPRICEP) AS UPRICEP,SUM(PROUTES.FOUTLAY) AS FOUTLAY From PROUTES Where "
                    "PROUTES.PARTNO=" +
                        vb::Quote(part),
                    data::adUseServer);
    double routing = 0;
    if (!rs->EOF()) {
      for (const char* column : {"UPRICEP", "FOUTLAY"}) {
        const Variant v = rs->Field(column).Value();
        if (!v.IsNull()) routing += v.ToDouble();
      }
    }
    rs->Close();
    if (routing > 0) total += routing;
  }

  const CloseLine before = CloseLineAt(cn, part, previous, true);
  if (!before.found) return total;
  const double p = before.uprice.ToDouble(), q = before.qty.ToDouble();
  if (!(p > 0) || !(q > 0)) return total;
  if (!(total > 0) || !(close_qty > 0)) return p;
  return ((close_qty - q) * total + q * p) / close_qty;
}

}  // namespace

double GetLastCloseUprice(CSystem& s, const std::string& part, const Variant& close_date) {
  double result = 0;
  Trap(s.error_state(), 0, [&] {
    auto cn = std::make_shared<data::Connection>();
    cn->Open(s.connection_string(), "", "", data::adConnectUnspecified);
    const std::string d = DateLiteral(close_date, s.database_name());
    auto rs = Detached(cn,
                       "SELECT TOP 1 STKTRANHD.TRANDT,STKTRANDT.PARTNO,STKTRANDT.UPRICE  From (STKTRANDT Inner Join "
                       "STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO)  Where  STKTRANDT.PARTNO=" +
                           vb::Quote(part) + " AND STKTRANHD.TRANTYPE='STKCLOSEALL' AND STKTRANHD.TRANDT<=" + d +
                           " ORDER  BY STKTRANHD.TRANDT DESC ");
    if (!rs->EOF()) result = rs->Field("UPRICE").Value().ToDouble();
    rs->Close();
    cn->Close();
    return 0;
  });
  return result;
}

double GetLastUprice(CSystem& s, const std::string& part, const std::string& close_literal,
                     const std::string& previous_close_literal, const ConnectionPtr& cn) {
  return LastPrice(part, CheckedDateLiteral(close_literal, s.database_name()),
                   CheckedDateLiteral(previous_close_literal, s.database_name()), cn);
}

double GetAvgUprice(CSystem& s, const std::string& part, const std::string& close_literal,
                    const std::string& previous_close_literal, const ConnectionPtr& cn) {
  return AveragePrice(part, CheckedDateLiteral(close_literal, s.database_name()),
                      CheckedDateLiteral(previous_close_literal, s.database_name()), cn);
}

double GetPartCost(CSystem& s, const std::string& part, const std::string& close_literal,
                   const std::string& previous_close_literal, double close_qty, const ConnectionPtr& cn) {
  s.error_state().Clear();
  return Trap(s.error_state(), 0.0, [&] {
    std::vector<std::string> path;
    return PartCost(part, CheckedDateLiteral(close_literal, s.database_name()),
                    CheckedDateLiteral(previous_close_literal, s.database_name()), close_qty, cn, path);
  });
}

}  // namespace erp::kernwal
