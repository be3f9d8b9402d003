// The route progress report: every routing step of a part, in step order,
// with the output that the order's production records report for it.
#include <unordered_map>

#include "cmotrandt.h"
#include "erp/vb.h"

namespace erp::gantor {
namespace {

// A sum that a Null adds nothing to; all Null stays Null.
void AddSum(Variant& total, const Variant& v) {
  if (v.IsNull()) return;
  total = total.IsNull() ? Variant(v.ToDouble()) : Variant(total.ToDouble() + v.ToDouble());
}

}  // namespace

Variant CMOTranDT::FetchRouteProgress(const std::string& cono, const std::string& part) {
  return Report([&](const std::shared_ptr<data::Connection>& cn) -> Variant {
    const std::string p = vb::Quote(part);
    auto result = Template("SELECT ROUTENO,SN,ROUTENM,QTY AS UQTY,UPRICE,FOUTLAY,HQTY AS TQTY,THQTY  FROM "
                           "TEMPDAILYPSUM WHERE PARTNO=" +
                               p + " ORDER BY SN",
                           cn);
    auto steps = Template("SELECT ROUTENO,SN,ROUTENM,UQTY,UPRICEP,FOUTLAY FROM PROUTES WHERE PARTNO=" + p +
                              " ORDER BY SN",
                          cn);
    if (steps->EOF()) {
      steps->Close();
      cn->Close();
      return Variant(result);
    }
    // The output of each step, by its step number (unique within a part),
    // whatever operation name the record lines carry.
    std::unordered_map<int64_t, std::pair<Variant, Variant>> output;
    {
      auto sums = ReadOnly("SELECT SN,ROUTENM,SUM(QTY) AS TQTY,SUM(HQTY) AS THQTY FROM MRECPDT WHERE MONO=" +
                               vb::Quote(cono) + " AND PARTNO=" + p + " GROUP BY SN,ROUTENM ORDER BY SN,ROUTENM",
                           cn);
      for (; !sums->EOF(); sums->MoveNext()) {
        const Variant& sn = sums->Field("SN").Value();
        if (sn.IsNull()) continue;
        auto [it, added] = output.emplace(sn.ToLong(), std::make_pair(Variant::Null(), Variant::Null()));
        AddSum(it->second.first, sums->Field("TQTY").Value());
        AddSum(it->second.second, sums->Field("THQTY").Value());
      }
      sums->Close();
    }
    data::Field &r_routeno = result->Field("ROUTENO"), &r_sn = result->Field("SN"), &r_routenm = result->Field("ROUTENM"),
                &r_uqty = result->Field("UQTY"), &r_uprice = result->Field("UPRICE"),
                &r_foutlay = result->Field("FOUTLAY"), &r_tqty = result->Field("TQTY"), &r_thqty = result->Field("THQTY");
    for (; !steps->EOF(); steps->MoveNext()) {
      result->AddNew();
      r_routeno.SetValue(steps->Field("ROUTENO").Value());
      const Variant& sn = steps->Field("SN").Value();
      r_sn.SetValue(sn);
      r_routenm.SetValue(steps->Field("ROUTENM").Value());
      r_uqty.SetValue(steps->Field("UQTY").Value());
      r_uprice.SetValue(steps->Field("UPRICEP").Value());
      r_foutlay.SetValue(steps->Field("FOUTLAY").Value());
      if (sn.IsNull()) continue;
      auto found = output.find(sn.ToLong());
      if (found == output.end()) continue;
      r_tqty.SetValue(found->second.first);
      r_thqty.SetValue(found->second.second);
    }
    steps->Close();
    result->MoveFirst();
    cn->Close();
    return Variant(result);
  });
}

}  // namespace erp::gantor
