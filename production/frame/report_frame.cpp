// The report frame: template recordsets and the per-call service answers.
#include "report_frame.h"

#include "contract/order_transactions.h"
#include "contract/unit_flags.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::gantor {

std::shared_ptr<data::Recordset> ReportFrame::Template(const std::string& sql,
                                                       const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockBatchOptimistic, -1);
  // Only a client-side cursor keeps its rows once detached, and the detaching has to follow Open,
  // which needs the connection.
  rs->SetActiveConnection(nullptr);
  return rs;
}

std::shared_ptr<data::Recordset> ReportFrame::ReadOnly(const std::string& sql,
                                                       const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly, -1);
  return rs;
}

// Call this before the first price is asked: prices_ is keyed by part alone, so a price already
// kept is not read again for a new period.
void ReportCall::SetPricePeriod(const Variant& price_date) {
  contract::PricePeriod p = contract::ReadPricePeriod(price_date, frame_.system_database, cn_);
  price_literal_ = std::move(p.price_literal);
  close_literal_ = std::move(p.close_literal);
}

void ReportCall::SetPricePeriodByStatus(const Variant& status_sn, const Variant& status_dt) {
  const bool by_status = !status_sn.IsNull() && vb::IsNumeric(status_sn) && status_sn.ToDouble() > 1;
  if (by_status && status_dt.IsNull()) Raise(kErrInvalidNull);
  SetPricePeriod(by_status ? status_dt : Variant(vb::Today()));
}

void ReportCall::ReadAveragePrices(const std::vector<std::string>& parts) {
  std::vector<std::string> missing;
  for (const auto& p : parts)
    if (!prices_.count(p)) missing.push_back(p);
  if (missing.empty()) return;
  const auto prices = contract::AveragePrices(missing, price_literal_, close_literal_, cn_,
                                              [&](const std::string& p) { return Service(p); });
  // insert leaves an entry that is already there unchanged, so a part keeps its first price for
  // the whole call.
  prices_.insert(prices.begin(), prices.end());
}

double ReportCall::AveragePrice(const std::string& part) {
  auto found = prices_.find(part);
  if (found != prices_.end()) return found->second;
  // A part that no set read covered is asked singly. If the service raises, nothing is stored and
  // the next call asks again.
  const double price = Service(part);
  prices_.emplace(part, price);
  return price;
}

double ReportCall::Service(const std::string& part) {
  return frame_.Services()
      ->Call("GetAvgUprice", {Variant(part), Variant(price_literal_), Variant(close_literal_), Variant(cn_),
                              Variant(int16_t{1})})
      .ToDouble();
}

void ReportCall::ReadUnits(const std::vector<std::string>& units) {
  std::vector<std::string> missing;
  for (const auto& u : units)
    if (!units_.count(u)) missing.push_back(u);
  // Unlike ReadAveragePrices, this runs even when no unit is missing, so WholePieceUnits has to
  // accept an empty list.
  const auto flags = contract::WholePieceUnits(missing, cn_);
  units_.insert(flags.begin(), flags.end());
}

int32_t ReportCall::WholePieces(const std::string& unit) {
  auto found = units_.find(unit);
  if (found != units_.end()) return found->second;
  // first_call_object is made by the frame's first-call initialisation, so use this inside a body
  // run by ReportFrame::Report.
  const int32_t whole = frame_.first_call_object->Call("GetUPropIsCount", {Variant(unit), Variant(cn_)}).ToLong();
  units_.emplace(unit, whole);
  return whole;
}

double ReportCall::CurrencyRate(const Variant& date, const std::string& currency) {
  // Null has no serial, so -1e300, far below any real date, gives it its own entry. Currencies
  // compare by exact spelling here, and serials 45000 and 45000.5 are separate keys.
  const auto key = std::make_pair(currency, date.IsNull() ? -1e300 : date.ToDate().serial);
  auto found = rates_.find(key);
  if (found != rates_.end()) return found->second;
  const double rate = frame_.Services()->Call("GetCurrencyRate", {date, Variant(currency)}).ToDouble();
  rates_.emplace(key, rate);
  return rate;
}

}  // namespace erp::gantor
