// The BOM walk: an explicit stack (a deep BOM needs no deep recursion), the
// parts of the current path for the loop test, and the lines of each part
// read once, a level of the bill to a query read by columns, each assembly's
// lines of a level put in the explosion's order in memory.
#include "bom_walk.h"

#include <algorithm>
#include <unordered_set>

#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::brisel {
namespace {

// The line columns of the explosion, by their names in the line query, in
// the explosion's column order.
constexpr const char* kLineColumns[kBomLineColumns] = {"RPLSTATUS", "PARTNO", "PARTNM", "COLORNO",
                                                       "COLORNM",   "UNITNM", "ENGUNIT", "ENGQTY",
                                                       "WSRATE",    "URATE",  "NOTES"};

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
  std::string_view category;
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

// CStr of a cell, without a copy when it holds a text; the text of another
// cell is kept in `kept`, whose texts stay where they are. Raises 94 on Null.
std::string_view TextOf(const data::BulkColumn& c, size_t row, std::deque<std::string>& kept) {
  if (c.kind(row) == data::BulkColumn::Kind::Text) return c.TextView(row);
  return kept.emplace_back(c.Text(row));
}

[[noreturn]] void RaiseLoop(const std::vector<std::string_view>& path, std::string_view again) {
  std::string text = "Nested Error! The bill of material loops: ";
  for (const auto& part : path) (text += part) += " > ";
  Raise(kErrBomLoop, text += again);
}

}  // namespace

Variant BomLine::Column(size_t i) const {
  const data::BulkColumn& c = *level->columns[i];
  if (i >= kBomLineTextColumns) return c.Value(row);
  if (c.IsNull(row)) return Variant(std::string());
  if (c.kind(row) == data::BulkColumn::Kind::Text) return Variant(c.TextView(row));
  return Variant(c.Text(row));
}

void BomWalk::ReadPending() {
  // Filled aside and taken in only once the query has been read whole, so
  // that a failed query leaves nothing marked as read.
  contract::KeyMap<std::vector<KeyedLine>> read;
  for (const auto& a : pending_) read[a];
  const bool ordered = pending_.size() == 1;  // the one assembly's query sorts its lines itself
  ++queries_;
  // The lines point into the level, which is not moved once read.
  auto level = std::make_unique<BomLevel>();
  level->result = data::ReadColumns(*cn_, LineQuery(pending_));
  const data::BulkResult& r = level->result;
  if (r.rows > 0) {
    for (size_t i = 0; i < kBomLineColumns; ++i) level->columns[i] = &r[kLineColumns[i]];
    const data::BulkColumn& assembly = r["ASSMNO"];
    const data::BulkColumn& component = r["PARTNO"];
    const data::BulkColumn& category = r["CATEGORYNO"];
    // The lines of one assembly mostly come together: the last one's list
    // is kept at hand rather than looked up for every line.
    std::string_view last;
    std::vector<KeyedLine>* into = nullptr;
    for (size_t row = 0; row < r.rows; ++row) {
      const std::string_view a = TextOf(assembly, row, level->spellings);
      if (!into || !contract::KeyEquals(a, last)) {
        auto found = read.find(a);
        if (found == read.end()) found = read.emplace(std::string(a), std::vector<KeyedLine>{}).first;
        into = &found->second;
        last = found->first;
      }
      const bool null_category = category.IsNull(row);
      into->push_back(KeyedLine{null_category,
                                ordered || null_category ? std::string_view() : TextOf(category, row, level->spellings),
                                BomLine{TextOf(component, row, level->spellings), level.get(), row}});
    }
  }
  const std::vector<std::string> assemblies = std::move(pending_);
  pending_.clear();
  pending_keys_.clear();
  for (const auto& a : assemblies) {
    std::vector<KeyedLine>& keyed = read.find(a)->second;
    if (!ordered) std::sort(keyed.begin(), keyed.end(), Before);
    std::vector<BomLine> lines;
    lines.reserve(keyed.size());
    for (const KeyedLine& k : keyed) lines.push_back(k.line);
    lines_.emplace(a, std::move(lines));
  }
  levels_.push_back(std::move(level));
  for (const auto& a : assemblies)
    for (const auto& line : lines_.find(a)->second)
      if (!lines_.count(line.component) && !pending_keys_.count(line.component)) {
        pending_keys_.emplace(line.component);
        pending_.emplace_back(line.component);
      }
}

const std::vector<BomLine>& BomWalk::LinesOf(std::string_view assembly) {
  auto found = lines_.find(assembly);
  if (found != lines_.end()) return found->second;
  // Every part met is pending until read; the top assembly is met here.
  if (pending_keys_.emplace(assembly).second) pending_.emplace_back(assembly);
  ReadPending();
  return lines_.find(assembly)->second;
}

void BomWalk::Walk(const std::string& assembly, const Visit& visit) {
  struct Frame {
    const std::vector<BomLine>* lines;
    size_t next;
  };
  // The parts of the path are the caller's assembly and components kept by
  // the levels read, which outlive the walk.
  std::vector<std::string_view> path{assembly};
  std::unordered_set<std::string_view, contract::KeyHash, contract::KeyEqual> on_path{assembly};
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
