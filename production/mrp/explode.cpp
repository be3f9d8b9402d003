// Mission 3: the dependent-demand explosion. Every row X below the level
// limit, in level order, receives from each row Y on a lower level the part
// of Y's scheduled production that no stock-build or subcontracting order
// covers, times X's usage per Y, and the quantity of X still to issue to
// Y's stock-build orders.
#include "cmrp.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::gantor::mrp {
namespace {

constexpr const char* kStockBuildWhere =
    " FROM CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO WHERE COHD.STATUSSN=1 AND COHD.COPROP=1 AND "
    "COHD.MAKEDT<=";

}  // namespace

void CMRP::Explosion() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  r.mission_total = rs.RecordCount();
  r.progress = 1;
  for (; !rs.EOF();) {
    const Variant& level = r.cols->bomlevel->Value();
    if (!level.IsNull() && level.ToLong() < r.level_limit) {
      ExplodeToComponent(r.cols->partno->Value().ToString(), level.ToLong());
      if (err.failed()) return;
    }
    RaiseProgress(3);
    rs.MoveNext();
    DoEvents();
  }
}

void CMRP::ExplodeToComponent(const std::string& part, int32_t level) {
  Run& r = *run_;
  err.Clear();
  auto ys = r.rs->Clone(data::adLockUnspecified);
  ys->SetSort("BOMLEVEL");
  ys->MoveFirst();
  Columns y(*ys);
  const std::string x_lit = Lit(part);

  // X's usage per Y from Y's bill: the first line of X, found by its exact
  // spelling. False when the lookup failed (the error is in ErrNumber).
  auto qty_per = [&](const std::string& assembly, double& per) {
    try {
      auto lines = Query(
          "Select ASSMBOM.*,PARTS.LEADTIME From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
          " Where ASSMBOM.ASSMNO=" +
          Lit(assembly));
      for (; !lines->EOF(); lines->MoveNext()) {
        DoEvents();
        if (lines->Field("PARTNO").Value().ToString() == part) {
          per = Usage(lines->Field("ENGQTY").Value(), lines->Field("WSRATE").Value(), lines->Field("URATE").Value());
          return true;
        }
      }
      lines->Close();
      return true;
    } catch (...) {
      err.SetFromCurrentException();
      return false;
    }
  };

  for (; !ys->EOF(); ys->MoveNext()) {
    const Variant& ylevel = y.bomlevel->Value();
    if (ylevel.IsNull() || !(ylevel.ToLong() < level)) break;
    const std::string assembly = y.partno->Value().ToString();
    const std::string y_lit = Lit(assembly);
    double sum_a = 0, sum_b = 0, sum_m = 0;
    for (int i = 1; i <= r.cal.count; ++i) {
      const std::string date_lit = DateLit(r.cal.end[i]);
      const Variant a_cum = Sum("SELECT SUM(CODETAIL.COQTY+CODETAIL.TEMPLETQTY) AS QTY " + std::string(kStockBuildWhere) +
                                date_lit + " AND  CODETAIL.PARTNO=" + y_lit);
      const double a = (a_cum.IsNull() || !(a_cum.ToDouble() > 0) ? 0.0 : a_cum.ToDouble()) - sum_a;
      sum_a += a;
      const Variant b_cum = Sum(
          "SELECT SUM(SODT.MQTY) AS QTY  FROM SODT INNER JOIN SOHD ON SODT.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1 AND "
          "SOHD.STATUSDT<=" +
          date_lit + " AND SODT.PARTNO=" + y_lit);
      const double b = (b_cum.IsNull() || !(b_cum.ToDouble() > 0) ? 0.0 : b_cum.ToDouble()) - sum_b;
      sum_b += b;

      const double net = y.bucket[kOnOrder][i]->Value().ToDouble() - a - b;
      double per = 0;
      const Date start = StartDate(r.cal.end[i], y.leadtime->Value());
      if (net > 0) {
        if (!qty_per(assembly, per)) return;
        AddRequirement(vb::FormatDate(start), per * net, 1);
      }
      if (a > 0) {
        if (per == 0 && !qty_per(assembly, per)) return;
        // What is still to issue to Y's stock-build orders made up to the end.
        double material = 0;
        auto lines = Query("SELECT CODETAIL.CONO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY AS QTY,COHD.ISDEFBOM" +
                           std::string(kStockBuildWhere) + date_lit + " AND  CODETAIL.PARTNO=" + y_lit);
        for (; !lines->EOF(); lines->MoveNext()) {
          const Variant& qty = lines->Field("QTY").Value();
          if (qty.IsNull() || !(qty.ToDouble() > 0)) continue;
          const std::string cono_lit = Lit(lines->Field("CONO").Value().ToString());
          double q;
          const Variant& defbom = lines->Field("ISDEFBOM").Value();
          if (!defbom.IsNull() && defbom.ToDouble() == 1) {
            const Variant saved = Sum(
                "Select SUM(MMODTBOM.QTY) AS QTY FROM (MMODTBOM INNER JOIN COHD ON MMODTBOM.CONO=COHD.CONO) INNER "
                "JOIN PARTS ON MMODTBOM.PARTNO=PARTS.PARTNO WHERE MMODTBOM.CONO=" +
                cono_lit + " AND MMODTBOM.PARTNO=" + x_lit);
            if (saved.IsNull() || !(saved.ToDouble() > 0)) continue;
            q = saved.ToDouble();
          } else {
            q = qty.ToDouble() * per;
          }
          q = SettledMaterial(
              q, Sum("SELECT SUM(STKTRANDT.QTY) AS QTY  FROM STKTRANHD INNER JOIN STKTRANDT ON "
                     "STKTRANHD.TRANNO=STKTRANDT.TRANNO WHERE STKTRANHD.STATUSSN=1 AND STKTRANDT.REFERENCE=" +
                     cono_lit +
                     " AND (STKTRANHD.TRANTYPE='STK020MISS'  OR STKTRANHD.TRANTYPE='STK021RTN1') AND "
                     "STKTRANDT.PARTNO=" +
                     x_lit));
          material += q;
        }
        lines->Close();
        const double m = material - sum_m;
        sum_m += m;
        AddRequirement(vb::FormatDate(r.cal.end[i]), m, 1);
      }
    }
  }
}

}  // namespace erp::gantor::mrp
