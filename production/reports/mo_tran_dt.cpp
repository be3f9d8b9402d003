// The order line shipment and production report: every order line with
// the quantity of its part received from production for the order and the
// quantity shipped against the line, each with its latest date. The
// order's shipments and receipts are each read once and matched to the
// lines in memory: shipments by line number, receipts by part (ignoring
// case, as the database compares part numbers).
#include <unordered_map>

#include "cmotrandt.h"
#include "erp/vb.h"

namespace erp::gantor {
namespace {

struct Moved {
  double qty = 0;
  Variant last;  // the latest date
};

void Add(Moved& m, const Variant& qty, const Variant& date) {
  m.qty += qty.ToDouble();
  if (!date.IsNull() && (m.last.IsNull() || m.last.IsEmpty() || date.ToDate().serial >= m.last.ToDate().serial))
    m.last = date;
}

}  // namespace

Variant CMOTranDT::FetchMOTranDT(const std::string& cono) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    const std::string no = vb::Quote(cono);
    auto result = Template(
        "SELECT SN,CPONO,PARTNO,PARTNM,COLORNM,UNITNM,REQQTY AS COQTY,POQTY AS TEMPLETQTY,NOTES,MODT,MOSHIPDT,QTY AS "
        "PRODUCTQTY,POREVQTY AS REVQTY,TRANDT,UPRICE AS TRANQTY,SHIPDT,NOTES2 FROM TEMPMOTRANDT  WHERE PARTNO=''",
        cn);
    auto lines = Template("Select CODETAIL.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From CODETAIL "
                          "INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO  Where CODETAIL.CONO=" +
                              no + " ORDER BY CODETAIL.SN",
                          cn);
    if (lines->EOF()) {
      lines->Close();
      cn->Close();
      return Variant(result);
    }
    std::unordered_map<int64_t, Moved> shipped;
    {
      auto s = ReadOnly("SELECT STKTRANHD.TRANDT,STKTRANDT.REFERENCE,STKTRANDT.SN,STKTRANDT.QTY FROM STKTRANDT INNER "
                        "JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE  STKTRANHD.TRANTYPE='STK030SHIP' AND "
                        "STKTRANDT.REFERENCE=" +
                            no + " ORDER BY STKTRANHD.TRANDT ASC",
                        cn);
      for (; !s->EOF(); s->MoveNext()) {
        const Variant& sn = s->Field("SN").Value();
        if (sn.IsNull()) continue;
        Add(shipped[sn.ToLong()], s->Field("QTY").Value(), s->Field("TRANDT").Value());
      }
      s->Close();
    }
    contract::KeyMap<Moved> received;
    {
      auto r = ReadOnly("SELECT STKTRANHD.TRANDT,STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO,STKTRANDT.QTY "
                        "FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE "
                        "STKTRANHD.TRANTYPE='STK022REVMO' AND STKTRANDT.REFERENCE=" +
                            no + " ORDER BY STKTRANHD.TRANDT ASC",
                        cn);
      for (; !r->EOF(); r->MoveNext())
        Add(received[Text(r->Field("PARTNO").Value())], r->Field("QTY").Value(), r->Field("TRANDT").Value());
      r->Close();
    }
    data::Field &l_sn = lines->Field("SN"), &l_part = lines->Field("PARTNO");
    for (; !lines->EOF(); lines->MoveNext()) {
      result->AddNew();
      result->Field("SN").SetValue(l_sn.Value());
      for (const char* c : {"CPONO", "PARTNO", "PARTNM", "COLORNM", "UNITNM", "COQTY", "TEMPLETQTY", "NOTES"})
        result->Field(c).SetValue(lines->Field(c).Value());
      auto s = l_sn.Value().IsNull() ? shipped.end() : shipped.find(l_sn.Value().ToLong());
      if (s == shipped.end()) {
        result->Field("TRANQTY").SetValue(Variant(int32_t{0}));
      } else {
        result->Field("TRANQTY").SetValue(Variant(-s->second.qty));
        if (!s->second.last.IsEmpty()) result->Field("SHIPDT").SetValue(s->second.last);
      }
      auto r = received.find(Text(l_part.Value()));
      if (r == received.end()) {
        result->Field("REVQTY").SetValue(Variant(int32_t{0}));
      } else {
        result->Field("REVQTY").SetValue(Variant(r->second.qty));
        if (!r->second.last.IsEmpty()) result->Field("TRANDT").SetValue(r->second.last);
      }
    }
    lines->Close();
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
