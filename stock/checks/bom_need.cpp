// The component-need walk over cached BOM rows.
#include "bom_need.h"

#include "codes/stock_codes.h"
#include "contract/business_object.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/error.h"
#include "erp/vb.h"

#include <algorithm>

namespace erp::hodrin {

namespace {
constexpr size_t kChunk = 400;  // assemblies per query
// A Null passes through Load unharmed and raises only here, when the walk reaches its line.
double Number(const Variant& v, const char* name) {
  if (v.IsNull()) Raise(kErrInvalidNull, std::string("Invalid use of Null (ASSMBOM.") + name + ")");
  return v.ToDouble();
}
}  // namespace

// Works breadth first: each round queries one level of assemblies, then gathers their components
// not yet in lines_ as the next level.
void BomNeed::Load(const std::string& assembly, const std::string& wanted) {
  std::vector<std::string> level;
  if (!lines_.count(assembly)) level.push_back(assembly);
  while (!level.empty()) {
    // Creates the entry before the query, so an assembly without rows also counts as read and a
    // structure that loops back cannot keep this loop running.
    for (const auto& a : level) lines_[a];
    for (size_t from = 0; from < level.size(); from += kChunk) {
      // With 900 assemblies in a level the chunks are 0-400, 400-800 and 800-900, so three
      // queries.
      const size_t to = std::min(level.size(), from + kChunk);
      std::string sql;
      if (to - from == 1) {
        sql = contract::Fill("Select ASSMBOM.* From ASSMBOM Where ASSMNO='{0}'", {Variant(level[from])});
      } else {
        sql = "Select ASSMBOM.* From ASSMBOM Where ASSMNO In (";
        for (size_t i = from; i < to; ++i) sql += (i > from ? "," : "") + vb::Quote(level[i]);
        sql += ")";
      }
      const data::BulkResult r = data::ReadColumns(*cn_, sql);
      ++queries_;
      if (r.rows == 0) continue;
      const data::BulkColumn &assm = r["ASSMNO"], &part = r["PARTNO"], &eng = r["ENGQTY"], &ws = r["WSRATE"],
                             &u = r["URATE"];
      for (size_t i = 0; i < r.rows; ++i)
        lines_[assm.IsNull(i) ? std::string() : assm.Text(i)].push_back(
            Line{part.IsNull(i) ? std::string() : part.Text(i), eng.Value(i), ws.Value(i), u.Value(i)});
    }
    std::vector<std::string> next;
    contract::KeySet seen;
    // The wanted part is left out because the walk counts it without opening it; seen drops a
    // component that several assemblies of this level share.
    for (const auto& a : level)
      for (const auto& l : lines_[a])
        if (l.part != wanted && !lines_.count(l.part) && seen.insert(l.part).second) next.push_back(l.part);
    level = std::move(next);
  }
}

// The reference stays usable after the call: it points into lines_ or at the static empty list.
const std::vector<BomNeed::Line>& BomNeed::Lines(const std::string& assembly) const {
  static const std::vector<Line> none;
  auto it = lines_.find(assembly);
  return it == lines_.end() ? none : it->second;
}

double BomNeed::Need(const std::string& assembly, const std::string& wanted, double qty) {
  // One frame per assembly on the path: its lines, the next line to visit,
  // its quantity and its running total.
  struct Frame {
    std::string assembly;
    // Stays valid during the walk, which adds nothing to lines_ once Load has returned.
    const std::vector<Line>* lines;
    size_t next = 0;
    double qty;
    double total = 0;
  };
  Load(assembly, wanted);
  std::vector<Frame> path;
  path.push_back(Frame{assembly, &Lines(assembly), 0, qty});
  double result = 0;
  while (!path.empty()) {
    Frame& f = path.back();
    // A finished assembly hands its total to the one above it; the last frame's total is the
    // result.
    if (f.next == f.lines->size()) {
      const double done = f.total;
      path.pop_back();
      if (path.empty()) result = done;
      else path.back().total += done;
      continue;
    }
    // Advances before any descent, so the parent resumes at its following line.
    const Line& l = (*f.lines)[f.next++];
    const double engqty = Number(l.engqty, "ENGQTY"), wsrate = Number(l.wsrate, "WSRATE");
    const double urate = Number(l.urate, "URATE");
    if (urate == 0) Raise(kErrDivByZero, "Division by zero (ASSMBOM.URATE of " + f.assembly + ")");
    // For example, 10 x 2 x (1 + 0.05) / 2 = 10.5, which becomes the quantity of the component's
    // own frame.
    const double line_qty = f.qty * engqty * (1 + wsrate) / urate;
    // Tested before the loop check, so a wanted part that is also on the path is counted and
    // raises no error.
    if (l.part == wanted) {
      f.total += line_qty;
      continue;
    }
    // A component found again on the path reads the same BOM rows again,
    // whatever its spelling: the structure contains itself.
    for (const auto& above : path) {
      if (!contract::KeyEquals(above.assembly, l.part)) continue;
      std::string text = "Nested Error! The bill of material of part " + path.front().assembly + " contains part " +
                         l.part + " within itself: ";
      for (const auto& p : path) text += p.assembly + " > ";
      Raise(kMsgCycle, text + l.part);
    }
    const std::vector<Line>& below = Lines(l.part);
    const double q = line_qty;
    const std::string part = l.part;
    // Adding a frame may move the others, so f must not be used after this; the next round fetches
    // path.back() again.
    path.push_back(Frame{part, &below, 0, q});
  }
  return result;
}

}  // namespace erp::hodrin
