// The daily production summary: the production records that the client's
// condition selects, one row per work day, department, order, part and
// routing step, with the output summed and the second quantity weighted by
// each record's worker count. The client's condition is checked as a
// single search condition before it enters the query; the records are read
// once, by columns.
#include <map>
#include <tuple>
#include <vector>

#include "cmotrandt.h"
#include "contract/bulk_cells.h"
#include "erp/data/client_text.h"
#include "erp/vb.h"

namespace erp::gantor {
namespace {

// The day of a work date as "YYYY/MM/DD"; a Null date as the empty text.
std::string Day(const Variant& v) {
  if (v.IsNull()) return "";
  const auto p = vb::SplitDate(v.ToDate());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
  return buf;
}

// A sum that a Null adds nothing to; all Null stays Null.
void AddSum(Variant& total, const Variant& v) {
  if (v.IsNull()) return;
  total = total.IsNull() ? Variant(v.ToDouble()) : Variant(total.ToDouble() + v.ToDouble());
}

}  // namespace

Variant CMOTranDT::DailyProdSum(const std::string& where) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    data::CheckSearchCondition(where);
    auto result = Template("SELECT * FROM TEMPDAILYPSUM WHERE DEPTNO='ASDFADF'", cn);
    // Only read: its cells by columns, without a recordset of its own.
    const data::BulkResult rec = data::ReadColumns(
        *cn,
        "SELECT MRECPHD.RECID,MRECPHD.WORKDT, MRECPHD.DEPTNO, MRECPHD.DEPTNM, MRECPDT.MONO, "
        "MRECPDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM, MRECPDT.SN, MRECPDT.ROUTENM, SUM(MRECPDT.QTY) AS "
        "QTY,SUM(MRECPDT.HQTY) AS HQTY ,(SELECT COUNT(MANCOUNT.EMPLOYEEID) AS A1 FROM MRECPMAN AS MANCOUNT INNER JOIN "
        "MRECPHD AS A2 ON MANCOUNT.RECID=A2.RECID WHERE MANCOUNT.RECID=MRECPHD.RECID ) AS MANQTY FROM  (MRECPHD INNER "
        "JOIN MRECPDT ON MRECPHD.RECID =MRECPDT.RECID)  INNER JOIN PARTS ON MRECPDT.PARTNO=PARTS.PARTNO " +
            (where.empty() ? std::string() : " Where " + where) +
            " GROUP BY MRECPHD.RECID,MRECPHD.WORKDT, MRECPHD.DEPTNO, MRECPHD.DEPTNM,MRECPDT.MONO, "
            "MRECPDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM, MRECPDT.SN, MRECPDT.ROUTENM ORDER BY "
            "MRECPHD.DEPTNO,MRECPHD.WORKDT,MRECPDT.MONO,MRECPDT.PARTNO,MRECPDT.SN");
    // The report rows by their key, compared part by part, in the order
    // their keys were first met.
    struct Row {
      Variant deptno, deptnm, workdt, mono, partno, partnm, colornm, sn, routenm;
      Variant qty = Variant::Null(), hqty = Variant::Null();
    };
    std::vector<Row> rows;
    std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>, size_t> index;
    const data::BulkColumn &workdt = rec["WORKDT"], &deptno = rec["DEPTNO"], &deptnm = rec["DEPTNM"],
                           &mono = rec["MONO"], &partno = rec["PARTNO"], &partnm = rec["PARTNM"],
                           &colornm = rec["COLORNM"], &sn = rec["SN"], &routenm = rec["ROUTENM"], &qty = rec["QTY"],
                           &hqty = rec["HQTY"], &manqty = rec["MANQTY"];
    using contract::CellText;
    for (size_t i = 0; i < rec.rows; ++i) {
      const Variant day = workdt.Value(i);
      auto key = std::make_tuple(Day(day), CellText(deptno, i), CellText(mono, i), CellText(partno, i),
                                 CellText(sn, i));
      auto [it, added] = index.emplace(std::move(key), rows.size());
      if (added) {
        Row r;
        r.deptno = Variant(CellText(deptno, i));
        r.deptnm = Variant(CellText(deptnm, i));
        r.workdt = day;
        r.mono = Variant(CellText(mono, i));
        r.partno = Variant(CellText(partno, i));
        r.partnm = Variant(CellText(partnm, i));
        r.colornm = Variant(CellText(colornm, i));
        r.sn = sn.Value(i);
        r.routenm = Variant(CellText(routenm, i));
        rows.push_back(std::move(r));
      }
      Row& r = rows[it->second];
      AddSum(r.qty, qty.Value(i));
      const Variant men = manqty.Value(i);
      if (!men.IsNull() && men.ToDouble() > 0 && !hqty.IsNull(i))
        AddSum(r.hqty, Variant(hqty.Number(i) * men.ToDouble()));
    }
    if (!rows.empty()) {
      data::Field *f[] = {&result->Field("DEPTNO"), &result->Field("DEPTNM"), &result->Field("WORKDT"),
                          &result->Field("MONO"),   &result->Field("PARTNO"), &result->Field("PARTNM"),
                          &result->Field("COLORNM"), &result->Field("SN"),   &result->Field("ROUTENM"),
                          &result->Field("QTY"),    &result->Field("HQTY")};
      for (const Row& r : rows) {
        result->AddNew();
        const Variant* v[] = {&r.deptno, &r.deptnm,  &r.workdt, &r.mono,    &r.partno, &r.partnm,
                              &r.colornm, &r.sn,     &r.routenm, &r.qty,    &r.hqty};
        for (size_t i = 0; i < std::size(f); ++i) f[i]->SetValue(*v[i]);
      }
      result->MoveFirst();
      result->SetSort("DEPTNO,WORKDT,MONO,PARTNO,SN");
    }
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
