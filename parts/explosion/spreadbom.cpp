// The BOM explosion's recordset: the columns of an empty template query,
// filled in memory from the walk and never saved.
#include "spreadbom.h"

#include "bom_walk.h"
#include "erp/data/recordset.h"

namespace erp::brisel {
namespace {

// Matches no line (no BOM line has an empty assembly number).
constexpr const char* kTemplate =
    "Select PARTS.LEADTIME AS BOMLEVEL,ASSMBOM.RPLSTATUS,PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,"
    "PARTS.UNITNM,ASSMBOM.ENGUNIT,ASSMBOM.ENGQTY,ASSMBOM.WSRATE,ASSMBOM.URATE,ASSMBOM.NOTES"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
    " Where ASSMBOM.ASSMNO='' Order by PARTS.CATEGORYNO,PARTS.PARTNO";

}  // namespace

Variant CSPREADBOM::FetchBOM(const Variant& assembly, Variant& rs) {
  err.Clear();
  try {
    auto cn = std::make_shared<data::Connection>();
    cn->Open(connection_string, "", "", -1);
    auto result = std::make_shared<data::Recordset>();
    result->SetCursorLocation(data::adUseClient);
    result->Open(kTemplate, cn, data::adOpenStatic, data::adLockBatchOptimistic, -1);
    result->SetActiveConnection(nullptr);
    std::vector<data::Field*> fields;
    for (int32_t i = 0; i < result->FieldCount(); ++i) fields.push_back(&result->Field(i));
    try {
      BomWalk(cn).Walk(assembly.ToString(), [&](int32_t level, const BomLine& line) {
        result->AddNew();
        fields[0]->SetValue(Variant(level));
        for (size_t i = 0; i < line.columns.size(); ++i) fields[i + 1]->SetValue(line.columns[i]);
      });
    } catch (...) {
      result->Close();
      throw;
    }
    cn->Close();
    rs = Variant(result);
    return Variant(1.0f);
  } catch (...) {
    err.SetFromCurrentException();
    return Variant(0.0f);
  }
}

void CSPREADBOM::Describe(ClassBuilder<CSPREADBOM>& b) {
  b.name("CSPREADBOM");
  contract::DescribeContract(b);
  b.method("FetchBOM", [](CSPREADBOM& o, Args& a) { return o.FetchBOM(a[0], a[1]); });
}

}  // namespace erp::brisel
