// The BOM walk: an explicit stack (a deep BOM needs no deep recursion), the
// parts of the current path for the loop test, and the lines of each part
// read once, a level of the bill to a query.
#include "bom_walk.h"

#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::brisel {
namespace {

// The line columns of the explosion, by their names in the line query.
constexpr const char* kTextColumns[] = {"RPLSTATUS", "PARTNO", "PARTNM", "COLORNO", "COLORNM", "UNITNM", "ENGUNIT"};
constexpr const char* kStoredColumns[] = {"ENGQTY", "WSRATE", "URATE", "NOTES"};

constexpr const char* kLineQuery =
    "Select ASSMBOM.*,PARTS.CATEGORYNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO ";
constexpr const char* kLineOrder = " Order by PARTS.CATEGORYNO,PARTS.PARTNO";

// The lines of `assemblies`: the one assembly's own query, or one IN list for
// many. Ordered as one assembly's lines are, so that the lines of each
// assembly, taken out in the order read, keep the order of its own query (no
// two lines of one assembly tie: a component is listed once per assembly).
std::string LineQuery(const std::vector<std::string>& assemblies) {
  std::string sql = kLineQuery;
  if (assemblies.size() == 1) {
    sql += " Where ASSMBOM.ASSMNO=" + vb::Quote(assemblies.front());
  } else {
    sql += " Where ASSMBOM.ASSMNO In (";
    for (size_t i = 0; i < assemblies.size(); ++i) sql += (i ? "," : "") + vb::Quote(assemblies[i]);
    sql += ")";
  }
  return sql + kLineOrder;
}

[[noreturn]] void RaiseLoop(const std::vector<std::string>& path, const std::string& again) {
  std::string text = "Nested Error! The bill of material loops: ";
  for (const auto& part : path) text += part + " > ";
  Raise(kErrBomLoop, text + again);
}

}  // namespace

void BomWalk::ReadPending() {
  // Filled aside and taken in only once the query has been read whole, so
  // that a failed query leaves nothing marked as read.
  contract::KeyMap<std::vector<BomLine>> read;
  for (const auto& a : pending_) read[a];
  ++queries_;
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(LineQuery(pending_), cn_, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
  if (!rs->EOF()) {
    std::vector<data::Field*> text, stored;
    for (const char* name : kTextColumns) text.push_back(&rs->Field(name));
    for (const char* name : kStoredColumns) stored.push_back(&rs->Field(name));
    data::Field& assembly = rs->Field("ASSMNO");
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
      read[assembly.Value().ToString()].push_back(std::move(line));
    }
  }
  rs->Close();
  const std::vector<std::string> assemblies = std::move(pending_);
  pending_.clear();
  pending_keys_.clear();
  for (const auto& a : assemblies) lines_.emplace(a, std::move(read.find(a)->second));
  for (const auto& a : assemblies)
    for (const auto& line : lines_.find(a)->second)
      if (!lines_.count(line.component) && pending_keys_.insert(line.component).second)
        pending_.push_back(line.component);
}

const std::vector<BomLine>& BomWalk::LinesOf(const std::string& assembly) {
  auto found = lines_.find(assembly);
  if (found != lines_.end()) return found->second;
  // Every part met is pending until read; the top assembly is met here.
  if (pending_keys_.insert(assembly).second) pending_.push_back(assembly);
  ReadPending();
  return lines_.find(assembly)->second;
}

void BomWalk::Walk(const std::string& assembly, const Visit& visit) {
  struct Frame {
    const std::vector<BomLine>* lines;
    size_t next;
  };
  std::vector<std::string> path{assembly};
  contract::KeySet on_path{assembly};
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
