// The exchange rate of a currency in force at a date: the rate with the
// latest effective date on or before it, from CURATE. Also the rights
// object's lookup, which hands on to a services object of its own.
#include <memory>

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "services/system.h"
#include "services/trap.h"
#include "contract/date_literal.h"
#include "valuation/valuation.h"

namespace erp::kernwal {

using contract::CheckedDateLiteral;
using contract::DateDelimiter;
using contract::DateLiteral;

double GetCurrencyRate(CSystem& s, const Variant& date, const std::string& currency) {
  ErrState& err = s.error_state();
  err.Clear();
  double result = 0;
  Trap(err, 0, [&] {
    auto cn = std::make_shared<data::Connection>();
    cn->Open(s.connection_string(), "", "", data::adConnectUnspecified);
    const std::string d = DateLiteral(date, s.database_name());
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("SELECT Top 1 * From CURATE  WHERE CURRENCYNM=" + vb::Quote(currency) + " And INUREDT<=" + d +
                 " Order By INUREDT DESC",
             cn, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
    if (!rs->EOF()) result = rs->Field("EXRATE").Value().ToDouble();  // a Null rate is an error
    rs->Close();
    cn->Close();
    return 0;
  });
  return result;
}

double PowerCheckCurrencyRate(CSystem& own_services, ErrState& rights_err, const Variant& date,
                              const std::string& currency) {
  const double rate = GetCurrencyRate(own_services, date, currency);
  // Only a failure is copied: an earlier error of the rights object stays.
  if (own_services.err().number != 0) rights_err = own_services.err();
  return rate;
}

}  // namespace erp::kernwal
