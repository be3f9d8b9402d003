// The order material-transaction report: the order's approved issues and
// returns, each with the order's whole requirement of the part, a row for
// each required part without an issue, and every row with the part's
// average price over the order's price period (all parts priced by one
// read).
#include "cmotrandt.h"
#include "contract/order_transactions.h"
#include "erp/vb.h"

namespace erp::gantor {

Variant CMOTranDT::MOTranDTRecs(const std::string& cono) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    auto result = Template("SELECT * FROM TEMPMOTRANDT WHERE TRANNO='QUWEROQEU'", cn);
    auto order = ReadOnly("SELECT * FROM COHD  WHERE CONO=" + vb::Quote(cono), cn);
    if (order->EOF()) {
      order->Close();
      cn->Close();
      return Variant(result);
    }
    const Variant def = order->Field("ISDEFBOM").Value();
    const int16_t def_bom = (!def.IsNull() && vb::IsNumeric(def) && def.ToDouble() == 1) ? 1 : 0;
    ReportCall call(*this, cn);
    call.SetPricePeriodByStatus(order->Field("STATUSSN").Value(), order->Field("STATUSDT").Value());
    order->Close();

    auto req = Requirement(cono, def_bom, false);
    if (!req) {
      cn->Close();
      return Variant(ObjectPtr());
    }
    req->SetSort("PARTNO");
    const std::string no = vb::Quote(cono);
    // Only read: its cells by columns, without a recordset of its own.
    const data::BulkResult lines = data::ReadColumns(
        *cn,
        "Select STKTRANHD.TRANDT,STKTRANHD.TRANNO,STKTRANHD.TRANTYPE,STKTRANDT.PARTNO,PARTS.CATEGORYNO,PARTS.PARTNM,"
        "PARTS.COLORNM,PARTS.UNITNM,PARTS.TAXRATE,STKTRANDT.QTY,STKTRANDT.NOTES  From (STKTRANDT INNER JOIN "
        "STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO WHERE "
        "STKTRANHD.STATUSSN=1 AND (STKTRANDT.REFERENCE=" +
            no + " OR STKTRANDT.MONO=" + no + ") AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1')");
    if (lines.rows == 0) {
      cn->Close();
      return Variant(result);
    }
    // A line of a part that is not required leaves REQQTY empty.
    contract::ListLinesAgainstRequirement(*result, lines, *req, Variant::Null());
    req->Close();
    result->SetSort("PARTNO,TRANDT");
    data::Field &part = result->Field("PARTNO"), &uprice = result->Field("UPRICE");
    // Every part's price in one read, then row by row in the sorted order.
    std::vector<std::string> parts;
    for (result->MoveFirst(); !result->EOF(); result->MoveNext()) parts.push_back(Text(part.Value()));
    call.ReadAveragePrices(parts);
    size_t row = 0;
    for (result->MoveFirst(); !result->EOF(); result->MoveNext())
      uprice.SetValue(Variant(call.AveragePrice(parts[row++])));
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
