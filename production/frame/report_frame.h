// The frame of the production library's read-only report classes: a
// business object whose first report call also makes the order
// requirements object of the customer-order library (and hands it the four
// settings), whose reports hand back a recordset built in memory on an
// empty template table (or Nothing on failure), and whose price reports
// value parts at the average price of the order's price period. Within one
// call, each unit's whole-piece test, each part's average price and each
// currency rate is asked once (ReportCall): parts and units by their
// number as the database compares it, letter case aside. A report that
// knows its parts and units beforehand reads their prices and flags by set.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"
#include "contract/price_sets.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"

namespace erp::gantor {

class ReportFrame : public contract::BusinessObject {
 public:
  // The first report call makes the order requirements object
  // (first_call_object) with the four settings.
  ReportFrame() : BusinessObject(/*empty_database_kind=*/true) { first_call.progid = "Velmora.CCOMRP"; }

  // Runs a report: the error cleared, the first-call initialisation, the
  // connection opened; any error gives Nothing with the error set.
  template <class F>
  Variant Report(F&& body) {
    err.Clear();
    return Trapped(
        [&]() -> Variant {
          InitOnce();
          auto cn = std::make_shared<data::Connection>();
          cn->Open(connection_string, "", "", -1);
          return body(cn);
        },
        Variant(ObjectPtr()));
  }

  // An empty recordset on a template query: client-side, static,
  // batch-optimistic, detached.
  static std::shared_ptr<data::Recordset> Template(const std::string& sql, const std::shared_ptr<data::Connection>& cn);
  // A query read once: client-side, static, read-only.
  static std::shared_ptr<data::Recordset> ReadOnly(const std::string& sql, const std::shared_ptr<data::Connection>& cn);
};

// A Null text as the empty text.
inline std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// What one report call asks of the services once: the price period's date
// literals, each part's average price, each unit's whole-piece test and
// each currency rate.
class ReportCall {
 public:
  ReportCall(ReportFrame& frame, std::shared_ptr<data::Connection> cn) : frame_(frame), cn_(std::move(cn)) {}

  // The price period that ends on `price_date` (a date value): the date
  // literal of that day and of the newest close on or before it
  // ("1990/01/01" without one).
  void SetPricePeriod(const Variant& price_date);
  // The price date of an order's status: STATUSDT once STATUSSN is past 1,
  // else today. A Null STATUSDT then is an error (94).
  void SetPricePeriodByStatus(const Variant& status_sn, const Variant& status_dt);
  const std::string& price_literal() const { return price_literal_; }
  const std::string& close_literal() const { return close_literal_; }

  // The average prices of all the parts a report will price, read by set,
  // so that AveragePrice answers them from memory.
  void ReadAveragePrices(const std::vector<std::string>& parts);
  // The part's average price over the price period.
  double AveragePrice(const std::string& part);
  // The whole-piece flags of all the units a report will round by, read by
  // set, so that WholePieces answers them from memory.
  void ReadUnits(const std::vector<std::string>& units);
  // 1 when the unit counts whole pieces (the order requirements object's test).
  int32_t WholePieces(const std::string& unit);
  // The exchange rate of a currency at a date.
  double CurrencyRate(const Variant& date, const std::string& currency);

  const std::shared_ptr<data::Connection>& cn() const { return cn_; }

 private:
  // The services object's own average price of a part.
  double Service(const std::string& part);

  ReportFrame& frame_;
  std::shared_ptr<data::Connection> cn_;
  std::string price_literal_, close_literal_;
  contract::KeyMap<double> prices_;
  contract::KeyMap<int32_t> units_;
  std::map<std::pair<std::string, double>, double> rates_;
};

}  // namespace erp::gantor
