// The BOM explosion's recordset: the columns of an empty template query,
// its rows made in memory from the walk and never saved.
#include "spreadbom.h"

#include "bom_walk.h"
#include "erp/data/bulk_read.h"
#include "erp/data/recordset.h"

namespace erp::brisel {
namespace {

// Matches no line (no BOM line has an empty assembly number).
constexpr const char* kTemplate =
    "Select PARTS.LEADTIME AS BOMLEVEL,ASSMBOM.RPLSTATUS,PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,"
    "PARTS.UNITNM,ASSMBOM.ENGUNIT,ASSMBOM.ENGQTY,ASSMBOM.WSRATE,ASSMBOM.URATE,ASSMBOM.NOTES"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
    " Where ASSMBOM.ASSMNO='' Order by PARTS.CATEGORYNO,PARTS.PARTNO";

bool IsText(int32_t type) { return type == data::adVarWChar || type == data::adLongVarWChar || type == data::adVarChar; }

// Whether ToField makes the value a field of `type` takes in.
bool Made(int32_t type) { return IsText(type) || type == data::adDouble || type == data::adInteger; }

// The value that a field of `type` holds once set to `v`, for the types of
// the schema's columns (Made), moved in when it has that kind already;
// `v` itself for another type, which its field converts afterwards.
Variant ToField(Variant v, int32_t type) {
  if (v.IsNull() || v.IsEmpty()) return Variant::Null();
  if (IsText(type)) return v.IsString() ? std::move(v) : Variant(v.ToString());
  if (type == data::adDouble) return std::holds_alternative<double>(v.raw()) ? std::move(v) : Variant(v.ToDouble());
  if (type == data::adInteger) return std::holds_alternative<int32_t>(v.raw()) ? std::move(v) : Variant(v.ToLong());
  return v;
}

}  // namespace

Variant CSPREADBOM::FetchBOM(const Variant& assembly, Variant& rs) {
  err.Clear();
  try {
    auto cn = std::make_shared<data::Connection>();
    cn->Open(connection_string, "", "", -1);
    data::ResultSet out;
    for (const data::BulkColumn& c : data::ReadColumns(*cn, kTemplate).columns) out.columns.push_back(c.info());
    std::vector<int32_t> types;
    for (const data::ColumnInfo& c : out.columns) types.push_back(c.type);
    BomWalk(cn).Walk(assembly.ToString(), [&](int32_t level, const BomLine& line) {
      std::vector<Variant>& row = out.rows.emplace_back();
      row.reserve(types.size());
      row.push_back(ToField(Variant(level), types[0]));
      for (size_t i = 0; i < kBomLineColumns; ++i) row.push_back(ToField(line.Column(i), types[i + 1]));
    });
    cn->Close();
    // Disconnected, client-side, static and batch-optimistic, as the
    // template was opened; the cursor on the last row appended.
    auto result = std::make_shared<data::Recordset>();
    result->SetCursorLocation(data::adUseClient);
    const bool any = !out.rows.empty();
    result->Attach(std::move(out), nullptr, data::adOpenStatic, data::adLockBatchOptimistic);
    for (size_t i = 0; i < types.size() && any; ++i) {
      if (Made(types[i])) continue;
      data::Field& f = result->Field(static_cast<int32_t>(i));
      for (result->MoveFirst(); !result->EOF(); result->MoveNext()) f.SetValue(Variant(f.Value()));
    }
    if (any) result->MoveLast();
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
