// Mission 1 from one read of the bills: the levels, and for CheckMRP the
// rows that lead to no wanted part, computed over the graph of PARTS rows
// instead of by one bill query and one re-sort per visit. The bill lines
// are keyed by the PARTS rows they join (bills.cpp), compared as the
// database compares them (keys.h), since a walk reads a component's bill by
// a statement; the result rows and the wanted parts are matched by exact
// spelling, as the walks match them (CSystem.HalfFind, and the wanted part
// compared as text, case included). A bill that loops leaves the mission to
// the loop-guarded walks (returns false).
#include <unordered_map>
#include <unordered_set>

#include "cmrp.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "keys.h"

namespace erp::gantor::mrp {
namespace {

struct Line {
  std::string spelling;  // the component as the line spells it
  int row;               // the PARTS row it joins
};

// The nodes: the PARTS rows of the bills (by their positions there), then
// any result row that joins none of them.
struct Graph {
  explicit Graph(const Bills& b) : bills(b), lines(b.parts.size()) {}
  const Bills& bills;
  KeyMap<int> extra;
  std::vector<std::vector<Line>> lines;  // per node: its bill lines

  int Row(const std::string& s) {
    if (auto it = bills.row_of.find(s); it != bills.row_of.end()) return it->second;
    auto [it, added] = extra.emplace(s, static_cast<int>(lines.size()));
    if (added) lines.emplace_back();
    return it->second;
  }
};

}  // namespace

bool CMRP::FastLevels(bool calc) {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;

  Graph g(ReadBills());
  for (const Bills::Line& l : g.bills.lines) g.lines[l.assm].push_back({l.spelling, l.comp});
  DoEvents();

  // The walk list: the result rows in the statement's order, which is the
  // order of `rows` (a new clone, before any row is deleted). Each with its
  // node; a result row that PARTS has no line for is a node of its own.
  auto walk = rs.Clone(data::adLockUnspecified);
  data::Field& walk_part = walk->Field("PARTNO");
  data::Field& walk_type = walk->Field("MTYPESN");
  std::vector<std::string> order;
  std::vector<Variant> types;
  for (walk->MoveFirst(); !walk->EOF(); walk->MoveNext()) {
    order.push_back(walk_part.Value().ToString());
    types.push_back(walk_type.Value());
  }
  std::vector<int> node(order.size());
  for (size_t k = 0; k < order.size(); ++k) node[k] = g.Row(order[k]);
  auto made = [](const Variant& t) { return !t.IsNull() && vb::Truth(vb::Compare(t, Variant(int16_t{1}), vb::Cmp::Gt)); };

  // Roots: the rows the walks start from.
  const size_t n = g.lines.size();
  std::vector<char> root(n, 0);
  for (size_t k = 0; k < order.size(); ++k)
    if (!calc || made(types[k])) root[node[k]] = 1;

  // Depth-first from the roots: a loop sends the mission to the walks; the
  // post-order reversed is a topological order of what the walks reach.
  std::vector<char> state(n, 0);  // 0 new, 1 on the path, 2 done
  std::vector<int> post;
  for (size_t s = 0; s < n; ++s) {
    if (!root[s] || state[s]) continue;
    std::vector<std::pair<int, size_t>> stack{{static_cast<int>(s), 0}};
    state[s] = 1;
    while (!stack.empty()) {
      auto& [v, next] = stack.back();
      if (next < g.lines[v].size()) {
        const int w = g.lines[v][next++].row;
        if (state[w] == 1) return false;
        if (state[w] == 0) {
          state[w] = 1;
          stack.push_back({w, 0});
        }
      } else {
        state[v] = 2;
        post.push_back(v);
        stack.pop_back();
      }
    }
  }

  // The deepest depth at which each row is walked.
  std::vector<int32_t> depth(n, -1);
  for (size_t s = 0; s < n; ++s)
    if (root[s]) depth[s] = 0;
  for (auto it = post.rbegin(); it != post.rend(); ++it)
    if (depth[*it] >= 0)
      for (const Line& l : g.lines[*it]) depth[l.row] = std::max(depth[l.row], depth[*it] + 1);
  // The level of a result row: 0, or one below the deepest walked assembly
  // whose line spells it exactly.
  // Per spelling: the first result row that spells it, which holds the
  // level of every row spelled so.
  std::unordered_map<std::string_view, size_t> by_spelling;
  std::vector<size_t> slot(order.size());
  for (size_t k = 0; k < order.size(); ++k) slot[k] = by_spelling.emplace(order[k], k).first->second;
  std::vector<int32_t> level(order.size(), 0);
  for (int v : post)
    if (depth[v] >= 0)
      for (const Line& l : g.lines[v]) {
        auto at = by_spelling.find(l.spelling);
        if (at != by_spelling.end()) level[at->second] = std::max(level[at->second], depth[v] + 1);
      }

  // CheckMRP: whether a walk leads to a wanted part, per row (an assembly)
  // or per spelling (a leaf, which only an exact spelling makes wanted).
  std::unordered_set<std::string> wanted_parts;
  if (r.list_mode && r.wanted_list->RecordCount() > 0) {
    auto sp = r.wanted_list->Clone(data::adLockUnspecified);
    for (sp->MoveFirst(); !sp->EOF(); sp->MoveNext()) wanted_parts.insert(sp->Field("PARTNO").Value().ToString());
  }
  auto wanted_leaf = [&](const std::string& s) { return r.list_mode ? wanted_parts.count(s) > 0 : s == r.wanted; };
  std::vector<char> leads(n, 0);
  if (!calc)
    for (int v : post)
      for (const Line& l : g.lines[v])
        if (g.lines[l.row].empty() ? wanted_leaf(l.spelling) : leads[l.row]) leads[v] = 1;
  auto stays = [&](size_t k) {
    const int v = node[k];
    return g.lines[v].empty() ? wanted_leaf(order[k]) : leads[v] != 0;
  };

  // The events of the walk list: CheckMRP's list skips a row that an earlier
  // walk deleted, that is a row that does not stay and that an earlier
  // walked root reaches by its exact spelling.
  run_->mission_total = static_cast<int32_t>(order.size());
  run_->progress = 1;
  std::unordered_set<std::string> reached;  // spellings reached by the walks so far
  std::vector<char> expanded(n, 0);
  for (size_t k = 0; k < order.size(); ++k) {
    if (!calc) {
      const std::string& p = order[k];
      if (reached.count(p) && !stays(k)) continue;
      reached.insert(p);
      const int v = node[k];
      if (!expanded[v]) {
        std::vector<int> todo{v};
        expanded[v] = 1;
        while (!todo.empty()) {
          const int u = todo.back();
          todo.pop_back();
          for (const Line& l : g.lines[u]) {
            reached.insert(l.spelling);
            if (!expanded[l.row]) {
              expanded[l.row] = 1;
              todo.push_back(l.row);
            }
          }
        }
      }
    }
    RaiseProgress(1);
    if (calc) DoEvents();
  }
  walk->Close();

  // The levels and deletions into the result set.
  for (rs.MoveFirst(); !rs.EOF(); Advance(rs)) {
    const size_t k = RowAt(*c.partno);
    if (!calc && !stays(k)) rs.Delete();
    else c.bomlevel->SetValue(Variant(level[slot[k]]));
  }
  // The result set stays sorted by PARTNO, as both entries sorted it.
  return true;
}

}  // namespace erp::gantor::mrp
