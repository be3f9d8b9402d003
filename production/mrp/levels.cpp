// Mission 1: the BOM levels. Two recursive walks of the single-level bills
// give every part the deepest level at which it is reached; the pruned walk
// of CheckMRP also deletes the rows of parts that lead to no wanted part.
// A walk keeps the parts of its current path, so a bill that contains
// itself ends the walk with the loop instead of recursing without end.
#include <algorithm>

#include "cmrp.h"
#include "erp/registry.h"

namespace erp::gantor::mrp {
namespace {

constexpr const char* kBomLines =
    "SELECT ASSMBOM.*,PARTS.CATEGORYNM,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
    " WHERE ASSMBOM.ASSMNO=";

constexpr int32_t kMsgNested = 10000015;

// Fails the walk when the component is already on the walk's path.
void CheckLoop(const std::vector<std::string>& path, const std::string& component) {
  if (std::find(path.begin(), path.end(), component) == path.end()) return;
  std::string text = "Nested Error! The bill of material loops: ";
  auto at = std::find(path.begin(), path.end(), component);
  for (; at != path.end(); ++at) text += *at + " > ";
  Raise(kMsgNested, text + component);
}

}  // namespace

float CMRP::AssignBomLevels(int32_t level, const std::string& assembly, std::vector<std::string>& path) {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  std::shared_ptr<data::Recordset> lines;
  try {
    if (level == 0 && HalfFind(assembly, rs, false) && r.cols->bomlevel->Value().IsNull())
      r.cols->bomlevel->SetValue(Variant(int32_t{0}));
    lines = Query(kBomLines + Lit(assembly));
    path.push_back(assembly);
    data::Field& component = lines->Field("PARTNO");
    for (; !lines->EOF(); lines->MoveNext()) {
      DoEvents();
      const std::string part = component.Value().ToString();
      if (HalfFind(part, rs, false)) {
        const Variant& lv = r.cols->bomlevel->Value();
        if (lv.IsNull() || lv.ToLong() < level + 1) r.cols->bomlevel->SetValue(Variant(level + 1));
      }
      CheckLoop(path, part);
      if (AssignBomLevels(level + 1, part, path) <= 0) {
        lines->Close();
        path.pop_back();
        return 0;
      }
    }
    lines->Close();
    path.pop_back();
    return 1;
  } catch (...) {
    err.SetFromCurrentException();
    if (!path.empty() && path.back() == assembly) path.pop_back();
    return 0;
  }
}

float CMRP::AssignBomLevelsPruned(int32_t level, const std::string& assembly, std::vector<std::string>& path,
                                  bool& wanted) {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  wanted = false;
  std::shared_ptr<data::Recordset> lines;
  try {
    if (level == 0 && HalfFind(assembly, rs, false) && r.cols->bomlevel->Value().IsNull())
      r.cols->bomlevel->SetValue(Variant(int32_t{0}));
    lines = Query(kBomLines + Lit(assembly));
    if (lines->EOF()) {
      // A leaf: wanted, or its row goes.
      wanted = r.list_mode ? HalfFind(assembly, *r.wanted_list, false) : assembly == r.wanted;
      if (!wanted && HalfFind(assembly, rs, false)) rs.Delete();
      lines->Close();
      return 1;
    }
    path.push_back(assembly);
    data::Field& component = lines->Field("PARTNO");
    bool any = false;
    for (; !lines->EOF(); lines->MoveNext()) {
      DoEvents();
      const std::string part = component.Value().ToString();
      if (HalfFind(part, rs, false)) {
        const Variant& lv = r.cols->bomlevel->Value();
        if (lv.IsNull() || lv.ToLong() < level + 1) r.cols->bomlevel->SetValue(Variant(level + 1));
      }
      CheckLoop(path, part);
      bool below = false;
      if (AssignBomLevelsPruned(level + 1, part, path, below) <= 0) {
        lines->Close();
        path.pop_back();
        return 0;
      }
      any = any || below;
    }
    lines->Close();
    path.pop_back();
    if (!any && HalfFind(assembly, rs, false)) rs.Delete();
    wanted = any;
    return 1;
  } catch (...) {
    err.SetFromCurrentException();
    if (!path.empty() && path.back() == assembly) path.pop_back();
    return 0;
  }
}

}  // namespace erp::gantor::mrp
