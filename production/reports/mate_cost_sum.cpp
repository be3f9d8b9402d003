// The order material cost summary: every part issued to the order with its
// net issued quantity and a unit price, bought for the order (by the order
// number or the line's customer PO in parentheses, converted by currency
// rate) or else the average price up to the order's last change. The
// order's lines, issued sums, receipts and average prices are each read
// once for all parts; the database compares part numbers and order
// references ignoring case, and so do the look-ups here. A part issued under two spellings is
// one row, spelled as its PARTS row is.
#include <vector>

#include "cmotrandt.h"
#include "contract/bulk_cells.h"
#include "erp/vb.h"

namespace erp::gantor {

Variant CMOTranDT::FetchMOMateCostSum(const std::string& cono) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    const std::string no = vb::Quote(cono);
    auto result = Template(
        "SELECT PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNM,PARTS.UNITNM,PARTS.TAXRATE, TEMPMRP.REQQTY1 "
        "AS REQQTY, TEMPMRP.ONPO1 AS POQTY, TEMPMRP.ONREV1 AS REVQTY,TEMPMRP.ONHAND1 AS ISSQTY ,TEMPMRP.REQQTY2 AS "
        "UPRICE From PARTS INNER JOIN TEMPMRP ON PARTS.PARTNO=TEMPMRP.PARTNO2 WHERE PARTNO=''",
        cn);
    // The issued parts, the lines, the issued sums and the receipts are
    // only read: their cells by columns, without recordsets of their own.
    const data::BulkResult issued = data::ReadColumns(
        *cn,
        "SELECT DISTINCT STKTRANDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM,PARTS.UNITNM,PARTS.TAXRATE,PARTS.PARTNO AS "
        "PARTSPARTNO From (STKTRANDT INNER "
        "JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO WHERE "
        "STKTRANHD.STATUSSN=1 AND STKTRANDT.REFERENCE=" +
            no + " AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1') ORDER BY STKTRANDT.PARTNO");
    if (issued.rows == 0) {
      cn->Close();
      return Variant(result);
    }
    data::Field &r_part = result->Field("PARTNO"), &r_partnm = result->Field("PARTNM"),
                &r_colornm = result->Field("COLORNM"), &r_unitnm = result->Field("UNITNM"),
                &r_reqqty = result->Field("REQQTY"), &r_issqty = result->Field("ISSQTY"),
                &r_uprice = result->Field("UPRICE");
    {
      const data::BulkColumn &master = issued["PARTSPARTNO"], &partnm = issued["PARTNM"],
                             &colornm = issued["COLORNM"], &unitnm = issued["UNITNM"];
      contract::KeySet listed;
      for (size_t i = 0; i < issued.rows; ++i) {
        if (!listed.insert(contract::CellText(master, i)).second) continue;
        result->AddNew();
        r_part.SetValue(master.Value(i));
        r_partnm.SetValue(partnm.Value(i));
        r_colornm.SetValue(colornm.Value(i));
        r_unitnm.SetValue(unitnm.Value(i));
        r_reqqty.SetValue(Variant(int32_t{0}));
      }
    }
    result->SetSort("PARTNO");

    // Each part's customer PO: that of its lowest-numbered line. A line
    // without one counts as no line, as an order without a line of the
    // part does.
    const std::string filler = "ALSJFLKAJSDFJASDFKAHSSAH";
    contract::KeyMap<std::string> reference;
    {
      const data::BulkResult lines = data::ReadColumns(
          *cn, "SELECT CODETAIL.SN,CODETAIL.PARTNO,CODETAIL.CPONO FROM CODETAIL WHERE CONO=" + no + " ORDER BY 1");
      const data::BulkColumn &part = lines["PARTNO"], &cpono = lines["CPONO"];
      for (size_t i = 0; i < lines.rows; ++i) {
        std::string key = contract::CellText(part, i);
        if (reference.count(key)) continue;
        reference.emplace(std::move(key), "(" + (cpono.IsNull(i) ? filler : cpono.Text(i)) + ")");
      }
    }
    // Net issued quantities of approved and counted documents.
    contract::KeyMap<Variant> sums;
    {
      const data::BulkResult s = data::ReadColumns(
          *cn,
          "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT INNER JOIN STKTRANHD ON "
          "STKTRANDT.TRANNO=STKTRANHD.TRANNO  WHERE STKTRANDT.REFERENCE=" +
              no +
              " AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1') AND STKTRANHD.STATUSSN>0 "
              "AND STKTRANHD.STATUSSN<3 GROUP BY STKTRANDT.PARTNO");
      const data::BulkColumn &part = s["PARTNO"], &qty = s["QTY"];
      for (size_t i = 0; i < s.rows; ++i) sums[contract::CellText(part, i)] = qty.Value(i);
    }
    // Receipts bought for the order, newest first per part.
    struct Bought {
      double amount = 0, qty = 0;
    };
    contract::KeyMap<Bought> bought;
    {
      std::string refs;
      contract::KeySet seen;
      for (const auto& [part, ref] : reference)
        if (seen.insert(ref).second) refs += "," + vb::Quote(ref);
      ReportCall rates(*this, cn);
      const data::BulkResult rec = data::ReadColumns(
          *cn,
          "Select STKTRANDT.PARTNO,STKTRANDT.MONO,STKTRANHD.TRANDT,STKTRANDT.QTY,STKTRANDT.UPRICE,POHD.CURRENCYNM From "
          "(STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN POHD ON "
          "STKTRANDT.REFERENCE=POHD.PONO  WHERE STKTRANHD.STATUSSN=1 AND (STKTRANDT.MONO IN (" +
              no + refs +
              ") AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.UPRICE>0) ORDER BY STKTRANDT.PARTNO,"
              "STKTRANHD.TRANDT DESC");
      const data::BulkColumn &part = rec["PARTNO"], &mono_of = rec["MONO"], &trandt = rec["TRANDT"], &qty = rec["QTY"],
                             &uprice = rec["UPRICE"], &currency = rec["CURRENCYNM"];
      for (size_t i = 0; i < rec.rows; ++i) {
        std::string key = contract::CellText(part, i);
        const std::string mono = contract::CellText(mono_of, i);
        auto ref = reference.find(key);
        const std::string part_ref = ref != reference.end() ? ref->second : "(" + filler + ")";
        if (!contract::KeyEquals(mono, cono) && !contract::KeyEquals(mono, part_ref)) continue;
        Bought& b = bought[std::move(key)];
        const double q = qty.Number(i), u = uprice.Number(i);
        if (!currency.IsNull(i)) {
          const double rate = rates.CurrencyRate(trandt.Value(i), currency.Text(i));
          b.amount += rate > 0 ? q * u / rate : q * u;
        } else {
          b.amount += q * u;
        }
        b.qty += q;
      }
    }

    // The parts without a price bought for the order take their average
    // price, all of them by one read once the price period is known.
    ReportCall call(*this, cn);
    bool period = false;
    std::vector<std::string> unbought;
    std::vector<bool> averaged;  // per row of the result, in its order
    for (result->MoveFirst(); !result->EOF(); result->MoveNext()) {
      std::string part = Text(r_part.Value());
      auto s = sums.find(part);
      r_issqty.SetValue(s != sums.end() ? vb::Neg(s->second) : Variant::Null());
      auto b = bought.find(part);
      if (b != bought.end() && b->second.amount > 0) {
        if (b->second.qty == 0) Raise(kErrDivByZero);
        r_uprice.SetValue(Variant(b->second.amount / b->second.qty));
        averaged.push_back(false);
        continue;
      }
      if (!period) {
        // The price period ends on the order's last change.
        auto edit = ReadOnly("SELECT EDITDT FROM COHD WHERE CONO=" + no, cn);
        const Variant editdt = edit->Field("EDITDT").Value();
        edit->Close();
        if (editdt.IsNull()) Raise(kErrInvalidNull);
        call.SetPricePeriod(editdt);
        period = true;
      }
      averaged.push_back(true);
      unbought.push_back(std::move(part));
    }
    call.ReadAveragePrices(unbought);
    size_t row = 0, next = 0;
    for (result->MoveFirst(); !result->EOF(); result->MoveNext())
      if (averaged[row++]) r_uprice.SetValue(Variant(call.AveragePrice(unbought[next++])));
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
