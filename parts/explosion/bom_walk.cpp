// The BOM walk: an explicit stack (a deep BOM needs no deep recursion), the
// parts of the current path for the loop test, and the lines of each part
// read once, a level of the bill to a query, each assembly's lines of a level
// put in the explosion's order in memory.
#include "bom_walk.h"

#include <algorithm>
#include <string_view>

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
// The lines of a level: only the 13 columns the walk takes of the 19 that the
// query of one assembly reads, fewer values to bring over and convert.
constexpr const char* kLevelQuery =
    "Select ASSMBOM.ASSMNO,ASSMBOM.PARTNO,ASSMBOM.RPLSTATUS,ASSMBOM.ENGQTY,ASSMBOM.WSRATE,ASSMBOM.URATE,"
    "ASSMBOM.ENGUNIT,ASSMBOM.NOTES,PARTS.CATEGORYNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM"
    " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO";

// The lines of `assemblies`: the one assembly's own query, ordered as the
// explosion lists them, or one IN list for many, unordered: sorting the lines
// of a whole level is most of the cost of its query (on PostgreSQL a sort
// that spills to disk), and each assembly's few lines are put in the same
// order in memory instead (see Before).
std::string LineQuery(const std::vector<std::string>& assemblies) {
  if (assemblies.size() == 1)
    return kLineQuery + (" Where ASSMBOM.ASSMNO=" + vb::Quote(assemblies.front())) + kLineOrder;
  std::string sql = kLevelQuery;
  sql += " Where ASSMBOM.ASSMNO In (";
  for (size_t i = 0; i < assemblies.size(); ++i) sql += (i ? "," : "") + vb::Quote(assemblies[i]);
  return sql + ")";
}

// A line read with the keys of the line query's order.
struct KeyedLine {
  bool null_category;
  std::string category;
  BomLine line;
};

// The order of kLineOrder as both engines apply it to these text columns:
// a Null category first (SQLite's default, and the NULLS FIRST that the
// PostgreSQL translation adds), then the categories and then the part
// numbers as the database orders key text. The component number is
// ASSMBOM's spelling of PARTS.PARTNO, which it equals without regard to
// case, so it orders alike. No two lines of one assembly tie: the assembly
// and component numbers are the BOM's key.
bool Before(const KeyedLine& a, const KeyedLine& b) {
  if (a.null_category != b.null_category) return a.null_category;
  if (const int c = contract::KeyCompare(a.category, b.category)) return c < 0;
  return contract::KeyLess{}(a.line.component, b.line.component);
}

// The text of a value without a copy when it is one already.
std::string_view TextOf(const Variant& v, std::string& spare) {
  if (v.IsString()) return std::get<std::string>(v.raw());
  spare = v.ToString();
  return spare;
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
  contract::KeyMap<std::vector<KeyedLine>> read;
  for (const auto& a : pending_) read[a];
  const bool ordered = pending_.size() == 1;  // the one assembly's query sorts its lines itself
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
    data::Field& category = rs->Field("CATEGORYNO");
    // The lines of one assembly mostly come together: the last one's list
    // is kept at hand rather than looked up for every line.
    std::string spare;
    std::string_view last;
    std::vector<KeyedLine>* into = nullptr;
    for (; !rs->EOF(); rs->MoveNext()) {
      const std::string_view a = TextOf(assembly.Value(), spare);
      if (!into || !contract::KeyEquals(a, last)) {
        auto found = read.find(a);
        if (found == read.end()) found = read.emplace(std::string(a), std::vector<KeyedLine>{}).first;
        into = &found->second;
        last = found->first;
      }
      const Variant& c = category.Value();
      KeyedLine& keyed = into->emplace_back(KeyedLine{c.IsNull(), ordered || c.IsNull() ? "" : c.ToString(), {}});
      BomLine& line = keyed.line;
      line.component = component.Value().ToString();
      line.columns.reserve(text.size() + stored.size());
      for (auto* f : text) {
        const Variant& v = f->Value();
        line.columns.push_back(v.IsNull() ? Variant("") : v.IsString() ? v : Variant(v.ToString()));
      }
      for (auto* f : stored) line.columns.push_back(f->Value());
    }
  }
  rs->Close();
  const std::vector<std::string> assemblies = std::move(pending_);
  pending_.clear();
  pending_keys_.clear();
  for (const auto& a : assemblies) {
    std::vector<KeyedLine>& keyed = read.find(a)->second;
    if (!ordered) std::sort(keyed.begin(), keyed.end(), Before);
    std::vector<BomLine> lines;
    lines.reserve(keyed.size());
    for (KeyedLine& k : keyed) lines.push_back(std::move(k.line));
    lines_.emplace(a, std::move(lines));
  }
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
