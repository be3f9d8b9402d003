// The order line shipment and production report: every order line with
// the quantity of its part received from production for the order and the
// quantity shipped against the line, each with its latest date. The
// order's shipments and receipts are each read once and matched to the
// lines in memory: shipments by line number, receipts by part (ignoring
// case, as the database compares part numbers).
#include <unordered_map>
#include <vector>

#include "cmotrandt.h"
#include "contract/bulk_cells.h"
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
    // The lines, shipments and receipts are only read: their cells by
    // columns, without recordsets of their own.
    const data::BulkResult lines =
        data::ReadColumns(*cn, "Select CODETAIL.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From CODETAIL "
                               "INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO  Where CODETAIL.CONO=" +
                                   no + " ORDER BY CODETAIL.SN");
    if (lines.rows == 0) {
      cn->Close();
      return Variant(result);
    }
    std::unordered_map<int64_t, Moved> shipped;
    {
      const data::BulkResult s = data::ReadColumns(
          *cn, "SELECT STKTRANHD.TRANDT,STKTRANDT.REFERENCE,STKTRANDT.SN,STKTRANDT.QTY FROM STKTRANDT INNER "
               "JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE  STKTRANHD.TRANTYPE='STK030SHIP' AND "
               "STKTRANDT.REFERENCE=" +
                   no + " ORDER BY STKTRANHD.TRANDT ASC");
      const data::BulkColumn &sn = s["SN"], &qty = s["QTY"], &trandt = s["TRANDT"];
      for (size_t i = 0; i < s.rows; ++i) {
        if (sn.IsNull(i)) continue;
        Add(shipped[sn.Value(i).ToLong()], qty.Value(i), trandt.Value(i));
      }
    }
    contract::KeyMap<Moved> received;
    {
      const data::BulkResult r = data::ReadColumns(
          *cn, "SELECT STKTRANHD.TRANDT,STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO,STKTRANDT.QTY "
               "FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE "
               "STKTRANHD.TRANTYPE='STK022REVMO' AND STKTRANDT.REFERENCE=" +
                   no + " ORDER BY STKTRANHD.TRANDT ASC");
      const data::BulkColumn &part = r["PARTNO"], &qty = r["QTY"], &trandt = r["TRANDT"];
      for (size_t i = 0; i < r.rows; ++i) Add(received[contract::CellText(part, i)], qty.Value(i), trandt.Value(i));
    }
    const data::BulkColumn &l_sn = lines["SN"], &l_part = lines["PARTNO"];
    const char* const copied[] = {"CPONO", "PARTNO", "PARTNM", "COLORNM", "UNITNM", "COQTY", "TEMPLETQTY", "NOTES"};
    std::vector<const data::BulkColumn*> from;
    std::vector<data::Field*> to;
    for (const char* c : copied) {
      from.push_back(&lines[c]);
      to.push_back(&result->Field(c));
    }
    data::Field &r_sn = result->Field("SN"), &r_tranqty = result->Field("TRANQTY"), &r_shipdt = result->Field("SHIPDT"),
                &r_revqty = result->Field("REVQTY"), &r_trandt = result->Field("TRANDT");
    for (size_t i = 0; i < lines.rows; ++i) {
      result->AddNew();
      r_sn.SetValue(l_sn.Value(i));
      for (size_t c = 0; c < from.size(); ++c) to[c]->SetValue(from[c]->Value(i));
      auto s = l_sn.IsNull(i) ? shipped.end() : shipped.find(l_sn.Value(i).ToLong());
      if (s == shipped.end()) {
        r_tranqty.SetValue(Variant(int32_t{0}));
      } else {
        r_tranqty.SetValue(Variant(-s->second.qty));
        if (!s->second.last.IsEmpty()) r_shipdt.SetValue(s->second.last);
      }
      auto r = received.find(contract::CellText(l_part, i));
      if (r == received.end()) {
        r_revqty.SetValue(Variant(int32_t{0}));
      } else {
        r_revqty.SetValue(Variant(r->second.qty));
        if (!r->second.last.IsEmpty()) r_trandt.SetValue(r->second.last);
      }
    }
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
