// The daily production summary: the production records that the client's
// condition selects, one row per work day, department, order, part and
// routing step, with the output summed and the second quantity weighted by
// each record's worker count. The client's condition is checked as a
// single search condition before it enters the query.
#include <map>
#include <tuple>
#include <vector>

#include "cmotrandt.h"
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
    auto rec = ReadOnly(
        "SELECT MRECPHD.RECID,MRECPHD.WORKDT, MRECPHD.DEPTNO, MRECPHD.DEPTNM, MRECPDT.MONO, "
        "MRECPDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM, MRECPDT.SN, MRECPDT.ROUTENM, SUM(MRECPDT.QTY) AS "
        "QTY,SUM(MRECPDT.HQTY) AS HQTY ,(SELECT COUNT(MANCOUNT.EMPLOYEEID) AS A1 FROM MRECPMAN AS MANCOUNT INNER JOIN "
        "MRECPHD AS A2 ON MANCOUNT.RECID=A2.RECID WHERE MANCOUNT.RECID=MRECPHD.RECID ) AS MANQTY FROM  (MRECPHD INNER "
        "JOIN MRECPDT ON MRECPHD.RECID =MRECPDT.RECID)  INNER JOIN PARTS ON MRECPDT.PARTNO=PARTS.PARTNO " +
            (where.empty() ? std::string() : " Where " + where) +
            " GROUP BY MRECPHD.RECID,MRECPHD.WORKDT, MRECPHD.DEPTNO, MRECPHD.DEPTNM,MRECPDT.MONO, "
            "MRECPDT.PARTNO,PARTS.PARTNM,PARTS.COLORNM, MRECPDT.SN, MRECPDT.ROUTENM ORDER BY "
            "MRECPHD.DEPTNO,MRECPHD.WORKDT,MRECPDT.MONO,MRECPDT.PARTNO,MRECPDT.SN",
        cn);
    // The report rows by their key, compared part by part, in the order
    // their keys were first met.
    struct Row {
      Variant deptno, deptnm, workdt, mono, partno, partnm, colornm, sn, routenm;
      Variant qty = Variant::Null(), hqty = Variant::Null();
    };
    std::vector<Row> rows;
    std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>, size_t> index;
    data::Field &workdt = rec->Field("WORKDT"), &deptno = rec->Field("DEPTNO"), &deptnm = rec->Field("DEPTNM"),
                &mono = rec->Field("MONO"), &partno = rec->Field("PARTNO"), &partnm = rec->Field("PARTNM"),
                &colornm = rec->Field("COLORNM"), &sn = rec->Field("SN"), &routenm = rec->Field("ROUTENM"),
                &qty = rec->Field("QTY"), &hqty = rec->Field("HQTY"), &manqty = rec->Field("MANQTY");
    for (; !rec->EOF(); rec->MoveNext()) {
      auto key = std::make_tuple(Day(workdt.Value()), Text(deptno.Value()), Text(mono.Value()), Text(partno.Value()),
                                 Text(sn.Value()));
      auto [it, added] = index.emplace(std::move(key), rows.size());
      if (added) {
        Row r;
        r.deptno = Variant(Text(deptno.Value()));
        r.deptnm = Variant(Text(deptnm.Value()));
        r.workdt = workdt.Value();
        r.mono = Variant(Text(mono.Value()));
        r.partno = Variant(Text(partno.Value()));
        r.partnm = Variant(Text(partnm.Value()));
        r.colornm = Variant(Text(colornm.Value()));
        r.sn = sn.Value();
        r.routenm = Variant(Text(routenm.Value()));
        rows.push_back(std::move(r));
      }
      Row& r = rows[it->second];
      AddSum(r.qty, qty.Value());
      const Variant& men = manqty.Value();
      if (!men.IsNull() && men.ToDouble() > 0 && !hqty.Value().IsNull())
        AddSum(r.hqty, Variant(hqty.Value().ToDouble() * men.ToDouble()));
    }
    rec->Close();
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
