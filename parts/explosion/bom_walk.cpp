// The BOM walk: an explicit stack (a deep BOM needs no deep recursion), the
// parts of the current path for the loop test, and the lines of each part
// read once.
#include "bom_walk.h"

#include <unordered_set>

#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::brisel {
namespace {

// The line columns of the explosion, by their names in the line query.
constexpr const char* kTextColumns[] = {"RPLSTATUS", "PARTNO", "PARTNM", "COLORNO", "COLORNM", "UNITNM", "ENGUNIT"};
constexpr const char* kStoredColumns[] = {"ENGQTY", "WSRATE", "URATE", "NOTES"};

[[noreturn]] void RaiseLoop(const std::vector<std::string>& path, const std::string& again) {
  std::string text = "Nested Error! The bill of material loops: ";
  for (const auto& part : path) text += part + " > ";
  Raise(kErrBomLoop, text + again);
}

}  // namespace

const std::vector<BomLine>& BomWalk::LinesOf(const std::string& assembly) {
  auto found = lines_.find(assembly);
  if (found != lines_.end()) return found->second;
  ++queries_;
  const std::string sql =
      "Select ASSMBOM.*,PARTS.CATEGORYNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME"
      " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
      " Where ASSMBOM.ASSMNO=" +
      vb::Quote(assembly) + " Order by PARTS.CATEGORYNO,PARTS.PARTNO";
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
  std::vector<BomLine> lines;
  if (!rs->EOF()) {
    std::vector<data::Field*> text, stored;
    for (const char* name : kTextColumns) text.push_back(&rs->Field(name));
    for (const char* name : kStoredColumns) stored.push_back(&rs->Field(name));
    data::Field& component = rs->Field("PARTNO");
    for (; !rs->EOF(); rs->MoveNext()) {
      BomLine line;
      line.component = component.Value().ToString();
      line.columns.reserve(text.size() + stored.size());
      for (auto* f : text) {
        const Variant& v = f->Value();
        line.columns.push_back(v.IsNull() ? Variant("") : Variant(v.ToString()));
      }
      for (auto* f : stored) line.columns.push_back(f->Value());
      lines.push_back(std::move(line));
    }
  }
  rs->Close();
  return lines_.emplace(assembly, std::move(lines)).first->second;
}

void BomWalk::Walk(const std::string& assembly, const Visit& visit) {
  struct Frame {
    const std::vector<BomLine>* lines;
    size_t next;
  };
  std::vector<std::string> path{assembly};
  std::unordered_set<std::string> on_path{assembly};
  std::vector<Frame> stack{{&LinesOf(assembly), 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.lines->size()) {
      on_path.erase(path.back());
      path.pop_back();
      stack.pop_back();
      continue;
    }
    const BomLine& line = (*top.lines)[top.next++];
    DoEvents();
    visit(static_cast<int32_t>(stack.size()), line);
    if (!on_path.insert(line.component).second) RaiseLoop(path, line.component);
    path.push_back(line.component);
    stack.push_back({&LinesOf(line.component), 0});
  }
}

}  // namespace erp::brisel
