// The order BOM cost summary: for every part the order's lines order, the
// direct components of its bill of material with the quantity the order
// requires under that part, the issued quantity allocated over the
// assemblies that share the component, and its average price; replacement
// issues as rows of their own. Parts are matched as the database matches
// them, letter case aside; an ordered part and an issued group are spelled
// as their PARTS rows are. The bills of all ordered parts are read at once,
// their components' units tested by one read, and all parts priced by one
// read.
#include <vector>

#include "cmotrandt.h"
#include "contract/bulk_cells.h"
#include "contract/whole_number.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::gantor {
namespace {

// One issued group: the order's approved issues, returns and replacement
// issues of one reference, assembly, replaced part and part.
struct Issued {
  Variant assmno, refpartno, partno, partnm, colornm, unitnm;
  double qty = 0;
};

}  // namespace

Variant CMOTranDT::MFBomCostSum(const std::string& cono) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    const std::string no = vb::Quote(cono);
    auto order = ReadOnly("SELECT * FROM COHD  WHERE  CONO=" + no, cn);
    if (order->EOF()) {
      order->Close();
      cn->Close();
      return Variant(ObjectPtr());
    }
    const Variant def = order->Field("ISDEFBOM").Value();
    const int16_t def_bom = (!def.IsNull() && vb::IsNumeric(def) && def.ToDouble() == 1) ? 1 : 0;
    const Variant status_sn = order->Field("STATUSSN").Value(), status_dt = order->Field("STATUSDT").Value();
    order->Close();

    // The order's lines, issued groups and bills are only read: their
    // cells by columns, without recordsets of their own.
    const data::BulkResult lines = data::ReadColumns(
        *cn,
        "SELECT CODETAIL.PARTNO,SUM(CODETAIL.COQTY+CODETAIL.TEMPLETQTY) AS QTY,MIN(PARTS.PARTNO) AS PARTSPARTNO FROM "
        "CODETAIL LEFT JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO  WHERE CODETAIL.CONO=" +
            no + " GROUP BY CODETAIL.PARTNO ORDER BY CODETAIL.PARTNO");
    if (lines.rows == 0) {
      cn->Close();
      return Variant(ObjectPtr());
    }
    std::vector<std::pair<std::string, Variant>> ordered;
    {
      const data::BulkColumn &part = lines["PARTNO"], &qty = lines["QTY"], &master = lines["PARTSPARTNO"];
      for (size_t i = 0; i < lines.rows; ++i)
        ordered.emplace_back(contract::CellText(master.IsNull(i) ? part : master, i), qty.Value(i));
    }
    ReportCall call(*this, cn);
    call.SetPricePeriodByStatus(status_sn, status_dt);

    const data::BulkResult g = data::ReadColumns(
        *cn,
        "Select STKTRANDT.REFERENCE,STKTRANDT.ASSMNO,STKTRANDT.REFPARTNO,STKTRANDT.PARTNO,PARTS.PARTNM,"
        "PARTS.COLORNM,PARTS.UNITNM,SUM(-STKTRANDT.QTY) AS QTY,MIN(PARTS.PARTNO) AS PARTSPARTNO From (STKTRANDT INNER JOIN STKTRANHD ON "
        "STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN PARTS ON STKTRANDT.PARTNO=PARTS.PARTNO  WHERE "
        "STKTRANHD.STATUSSN=1 AND (STKTRANDT.REFERENCE=" +
            no +
            " ) AND (STKTRANHD.TRANTYPE='STK020MISS' OR STKTRANHD.TRANTYPE='STK021RTN1' OR "
            "STKTRANHD.TRANTYPE='STK020MISSRPL')  GROUP BY STKTRANDT.REFERENCE,STKTRANDT.ASSMNO,STKTRANDT.REFPARTNO,"
            "STKTRANDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM,PARTS.UNITNM ORDER BY STKTRANDT.PARTNO");
    std::vector<Issued> groups;
    {
      const data::BulkColumn &assmno = g["ASSMNO"], &refpartno = g["REFPARTNO"], &master = g["PARTSPARTNO"],
                             &partnm = g["PARTNM"], &colornm = g["COLORNM"], &unitnm = g["UNITNM"], &qty = g["QTY"];
      groups.reserve(g.rows);
      for (size_t i = 0; i < g.rows; ++i) {
        Issued issued{assmno.Value(i),  refpartno.Value(i), master.Value(i),
                      partnm.Value(i),  colornm.Value(i),   unitnm.Value(i)};
        issued.qty = qty.IsNull(i) ? 0 : qty.Number(i);
        groups.push_back(std::move(issued));
      }
    }
    auto result = Template("SELECT * FROM TEMPMOTRANDT WHERE TRANNO='QUWEROQEU'", cn);
    if (groups.empty()) {
      cn->Close();
      return Variant(result);
    }
    // A search in the groups sorted by part lands on the first group of
    // the part in the query's order.
    contract::KeyMap<size_t> group_of;
    for (size_t i = 0; i < groups.size(); ++i) group_of.emplace(Text(groups[i].partno), i);

    auto req = Requirement(cono, def_bom, true);
    if (!req) {
      cn->Close();
      return Variant(ObjectPtr());
    }
    contract::KeyMap<double> required;
    if (!(req->EOF() && req->BOF()))
      for (req->MoveFirst(); !req->EOF(); req->MoveNext()) {
        const Variant& m = req->Field("MRPQTY").Value();
        required.emplace(Text(req->Field("PARTNO").Value()), m.IsNull() ? 0 : m.ToDouble());
      }
    req->Close();

    data::Field &r_assm = result->Field("ASSMNO"), &r_part = result->Field("PARTNO"),
                &r_partnm = result->Field("PARTNM"), &r_colornm = result->Field("COLORNM"),
                &r_unitnm = result->Field("UNITNM"), &r_trandt = result->Field("TRANDT"),
                &r_reqqty = result->Field("REQQTY"), &r_qty = result->Field("QTY"), &r_notes = result->Field("NOTES"),
                &r_uprice = result->Field("UPRICE");
    // The direct components of every ordered part, in one read; each part's
    // lines in the order the read returns them.
    struct BomRow {
      std::string part;
      Variant partnm, colornm, unitnm, engqty, wsrate, urate;
    };
    contract::KeyMap<std::vector<BomRow>> boms;
    {
      std::vector<std::string> assemblies;
      for (const auto& line : ordered) assemblies.push_back(line.first);
      const data::BulkResult bom = data::ReadColumns(
          *cn, "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From ASSMBOM INNER JOIN PARTS ON "
               "ASSMBOM.PARTNO=PARTS.PARTNO  Where " +
                   contract::InList("ASSMBOM.ASSMNO", assemblies));
      const data::BulkColumn &assmno = bom["ASSMNO"], &part = bom["PARTNO"], &partnm = bom["PARTNM"],
                             &colornm = bom["COLORNM"], &unitnm = bom["UNITNM"], &engqty = bom["ENGQTY"],
                             &wsrate = bom["WSRATE"], &urate = bom["URATE"];
      for (size_t i = 0; i < bom.rows; ++i)
        boms[contract::CellText(assmno, i)].push_back({contract::CellText(part, i), partnm.Value(i), colornm.Value(i),
                                                       unitnm.Value(i), engqty.Value(i), wsrate.Value(i),
                                                       urate.Value(i)});
    }
    {
      std::vector<std::string> units;
      for (const auto& line : ordered)
        if (auto lines_of = boms.find(line.first); lines_of != boms.end())
          for (const BomRow& b : lines_of->second) units.push_back(Text(b.unitnm));
      call.ReadUnits(units);
    }
    const Variant bom_date(vb::MakeDate(1900, 1, 1));
    for (const auto& [assembly, line_qty] : ordered) {
      auto lines_of = boms.find(assembly);
      if (lines_of == boms.end()) continue;
      for (const BomRow& b : lines_of->second) {
        const std::string& comp = b.part;
        result->AddNew();
        r_assm.SetValue(Variant(assembly));
        r_part.SetValue(Variant(comp));
        r_partnm.SetValue(b.partnm);
        r_colornm.SetValue(b.colornm);
        r_unitnm.SetValue(b.unitnm);
        r_trandt.SetValue(bom_date);
        const Variant &e = b.engqty, &w = b.wsrate, &u = b.urate;
        if (line_qty.IsNull() || e.IsNull() || w.IsNull() || u.IsNull()) Raise(kErrInvalidNull);
        if (u.ToDouble() == 0) Raise(kErrDivByZero);
        double x = ((line_qty.ToDouble() * e.ToDouble()) * (1 + w.ToDouble())) / u.ToDouble();
        x = call.WholePieces(Text(b.unitnm)) == 1 ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3);
        r_reqqty.SetValue(Variant(x));
        auto m_found = required.find(comp);
        const double m = m_found != required.end() ? m_found->second : 0;
        auto g_found = group_of.find(comp);
        Issued* group = g_found != group_of.end() ? &groups[g_found->second] : nullptr;
        const double i = group ? group->qty : 0;
        double qty;
        if (m <= x) {
          qty = i;
        } else if (i >= m) {
          if (m == 0) Raise(kErrDivByZero);
          qty = x + x * vb::RoundHalfEven((i - m) / m, 3);
        } else if (i > x) {
          qty = x;
          if (group) group->qty -= x;
        } else {
          qty = i;
          if (group) group->qty = 0;
        }
        r_qty.SetValue(Variant(qty));
      }
    }
    std::string caption;
    bool have_caption = false;
    for (const Issued& grp : groups) {
      if (grp.refpartno.IsNull() || Text(grp.refpartno).empty()) continue;
      if (!have_caption) {
        caption = contract::SharedObject(contract::SharedSlot::Captions)->Get("PartNoRef").ToString();
        have_caption = true;
      }
      result->AddNew();
      r_assm.SetValue(Variant(Text(grp.assmno)));
      r_part.SetValue(grp.partno);
      r_partnm.SetValue(grp.partnm);
      r_colornm.SetValue(grp.colornm);
      r_unitnm.SetValue(grp.unitnm);
      r_reqqty.SetValue(Variant(0.0));
      r_qty.SetValue(Variant(grp.qty));
      r_notes.SetValue(Variant(caption + ": " + Text(grp.refpartno)));
    }
    if (!(result->EOF() && result->BOF())) {
      std::vector<std::string> parts;
      for (result->MoveFirst(); !result->EOF(); result->MoveNext()) parts.push_back(Text(r_part.Value()));
      call.ReadAveragePrices(parts);
      for (result->MoveFirst(); !result->EOF(); result->MoveNext())
        r_uprice.SetValue(Variant(call.AveragePrice(Text(r_part.Value()))));
      result->SetSort("ASSMNO,PARTNM");
      result->MoveFirst();
    }
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
