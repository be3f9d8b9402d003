// The order material-transaction report: the order's approved issues and
// returns, each with the order's whole requirement of the part, a row for
// each required part without an issue, and every row with the part's
// average price over the order's price period.
#include <unordered_map>
#include <unordered_set>

#include "cmotrandt.h"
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
    // The requirement by exact part number, as a search in it matches.
    std::unordered_map<std::string, Variant> required;
    if (!(req->EOF() && req->BOF()))
      for (req->MoveFirst(); !req->EOF(); req->MoveNext())
        required.emplace(Text(req->Field("PARTNO").Value()), req->Field("MRPQTY").Value());

    const std::string no = vb::Quote(cono);
    auto lines = Template(
        "Select STKTRANHD.TRANDT,STKTRANHD.TRANNO,STKTRANHD.TRANTYPE,STKTRANDT.PARTNO,PARTS.CATEGORYNO,PARTS.PARTNM,"
        "PARTS.COLORNM,PARTS.UNITNM,PARTS.TAXRATE,STKTRANDT.QTY,STKTRANDT.NOTES  From (STKTRANDT INNER JOIN "
        "STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO WHERE "
        "STKTRANHD.STATUSSN=1 AND (STKTRANDT.REFERENCE=" +
            no + " OR STKTRANDT.MONO=" + no +
            ") AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1')",
        cn);
    if (lines->EOF()) {
      lines->Close();
      cn->Close();
      return Variant(result);
    }
    std::unordered_set<std::string> listed;
    data::Field &trandt = lines->Field("TRANDT"), &tranno = lines->Field("TRANNO"), &trantype = lines->Field("TRANTYPE"),
                &part = lines->Field("PARTNO"), &partnm = lines->Field("PARTNM"), &colornm = lines->Field("COLORNM"),
                &unitnm = lines->Field("UNITNM"), &qty = lines->Field("QTY"), &notes = lines->Field("NOTES");
    data::Field &r_tranno = result->Field("TRANNO"), &r_part = result->Field("PARTNO"),
                &r_partnm = result->Field("PARTNM"), &r_colornm = result->Field("COLORNM"),
                &r_unitnm = result->Field("UNITNM"), &r_trandt = result->Field("TRANDT"),
                &r_trantype = result->Field("TRANTYPE"), &r_qty = result->Field("QTY"),
                &r_reqqty = result->Field("REQQTY"), &r_notes = result->Field("NOTES"), &r_uprice = result->Field("UPRICE");
    for (; !lines->EOF(); lines->MoveNext()) {
      const std::string p = Text(part.Value());
      result->AddNew();
      r_tranno.SetValue(tranno.Value());
      r_part.SetValue(part.Value());
      r_partnm.SetValue(partnm.Value());
      r_colornm.SetValue(colornm.Value());
      r_unitnm.SetValue(unitnm.Value());
      r_trandt.SetValue(trandt.Value());
      r_trantype.SetValue(trantype.Value());
      r_qty.SetValue(vb::Neg(qty.Value()));
      auto found = required.find(p);
      if (found != required.end()) r_reqqty.SetValue(found->second);
      r_notes.SetValue(notes.Value());
      listed.insert(p);
    }
    lines->Close();
    if (!(req->EOF() && req->BOF()))
      for (req->MoveFirst(); !req->EOF(); req->MoveNext()) {
        if (!listed.insert(Text(req->Field("PARTNO").Value())).second) continue;
        result->AddNew();
        r_part.SetValue(req->Field("PARTNO").Value());
        r_partnm.SetValue(req->Field("PARTNM").Value());
        r_colornm.SetValue(req->Field("COLORNM").Value());
        r_unitnm.SetValue(req->Field("UNITNM").Value());
        r_reqqty.SetValue(req->Field("MRPQTY").Value());
      }
    req->Close();
    result->SetSort("PARTNO,TRANDT");
    for (result->MoveFirst(); !result->EOF(); result->MoveNext())
      r_uprice.SetValue(Variant(call.AveragePrice(Text(r_part.Value()))));
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
