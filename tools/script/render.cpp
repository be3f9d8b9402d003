// Print's text of values. Recordsets are read late-bound (Fields, EOF, BOF,
// MoveFirst, MoveNext) so that the printer does not depend on the data
// layer's classes; printing leaves the cursor after the last row.
#include "script/render.h"

#include "erp/collection.h"
#include "erp/vb.h"

namespace erp::script {
namespace {

bool IsRecordset(Object& o) { return vb::IEquals(o.ClassName(), "Recordset"); }

std::string RenderRecordset(Object& rs) {
  auto field = [&](int32_t i) { return rs.Get("Fields").ToObject()->Get("Item", Args{Variant(i)}).ToObject(); };
  int32_t count = rs.Get("Fields").ToObject()->Get("Count").ToLong();
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (i) text += '\t';
    text += field(i)->Get("Name").ToString();
  }
  if (vb::Truth(rs.Get("BOF")) && vb::Truth(rs.Get("EOF"))) return text;  // no rows
  rs.Call("MoveFirst", {});
  while (!vb::Truth(rs.Get("EOF"))) {
    text += '\n';
    for (int32_t i = 0; i < count; ++i) {
      if (i) text += '\t';
      text += Render(field(i)->Get("Value"));
    }
    rs.Call("MoveNext", {});
  }
  return text;
}

}  // namespace

std::string Render(const Variant& v) {
  if (v.IsNull()) return "Null";
  if (!v.IsObject()) return v.ToString();
  ObjectPtr o = v.ToObject();
  if (auto c = v.As<Collection>()) {
    std::string text;
    for (int32_t i = 0; i < c->Count(); ++i) {
      if (i) text += '\n';
      text += Render(c->at(static_cast<size_t>(i)));
    }
    return text;
  }
  if (IsRecordset(*o)) return RenderRecordset(*o);
  return Render(o->DefaultValue());
}

}  // namespace erp::script
