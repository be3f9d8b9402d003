// Stock on hand: the net movement of a part since the day after the last
// month-end close, for all departments or one. Department balances of the
// close are left out; a transfer counts for both departments it touches and
// not at all in the total.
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
namespace {

constexpr const char* kSumFrom =
    "Select SUM(STKTRANDT.QTY) AS QTY  From STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO "
    "WHERE (STKTRANHD.STATUSSN=1 OR STKTRANHD.STATUSSN=2) AND ";

// The day after the newest close, or 1900/01/01 without one.
Date WindowStart(const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open("Select Top 1 * From STKCLOSEHD Order By CLOSEDT DESC", cn, data::adOpenStatic, data::adLockReadOnly,
           data::adCmdUnspecified);
  Date start = vb::MakeDate(1900, 1, 1);
  if (!rs->EOF()) {
    const vb::DateParts p = vb::SplitDate(rs->Field("CLOSEDT").Value().ToDate());
    start = vb::DateAdd("d", 1, vb::MakeDate(p.year, p.month, p.day));
  }
  rs->Close();
  return start;
}

// The summed QTY of a query, or nothing when the sum is Null (no line).
Variant SumOf(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
  Variant qty = rs->EOF() ? Variant::Null() : rs->Field("QTY").Value();
  rs->Close();
  return qty;
}

}  // namespace

double GetOnHand(CSystem& s, const std::string& part, const std::string& department) {
  ErrState& err = s.error_state();
  err.Clear();
  double result = 0;
  Trap(err, 0, [&] {
    double received = 0;
    auto cn = std::make_shared<data::Connection>();
    cn->Open(s.connection_string(), "", "", data::adConnectUnspecified);
    const std::string d = DateLiteral(Variant(WindowStart(cn)), s.database_name());
    const std::string p = vb::Quote(part);
    std::string movements;
    if (!department.empty()) {
      const std::string dept = vb::Quote(department);
      // Transfer lines carry the sending department's sign.
      Variant in = SumOf(cn, std::string(kSumFrom) + "STKTRANHD.TRANDT>=" + d + " AND STKTRANDT.PARTNO=" + p +
                                 " AND STKTRANHD.TRANTYPE='STK024MRPL' AND STKTRANHD.DEPTNOTO=" + dept);
      if (!in.IsNull()) received = -in.ToDouble();
      movements = std::string(kSumFrom) + " STKTRANHD.DEPTNOFR=" + dept + " AND STKTRANHD.TRANDT>=" + d +
                  " AND STKTRANDT.PARTNO=" + p + " AND STKTRANHD.TRANTYPE<>'STK027CLOSE' AND STKTRANHD.DEPTNOFR=" +
                  dept;
    } else {
      movements = std::string(kSumFrom) + "STKTRANHD.TRANDT>=" + d + " AND STKTRANDT.PARTNO=" + p +
                  " AND STKTRANHD.TRANTYPE<>'STK027CLOSE' AND STKTRANHD.TRANTYPE<>'STK024MRPL'";
    }
    Variant qty = SumOf(cn, movements);
    result = qty.IsNull() ? received : received + qty.ToDouble();
    cn->Close();
    return 0;
  });
  return result;
}

}  // namespace erp::kernwal
