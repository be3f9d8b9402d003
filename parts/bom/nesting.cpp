// The nesting check's walk: breadth first, one query per level (in chunks of
// parts), then a loop test over the lines it read.
#include "nesting.h"

#include <cstdint>
#include <string_view>

#include "erp/data/bulk_read.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::brisel {
namespace {

// Parts per query: long enough to keep the queries few on a wide level,
// short enough to keep each statement small.
constexpr size_t kChunk = 250;

// The databases compare part numbers ignoring the case of ASCII letters;
// lines read for several parts at once are matched back to them this way.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

NestingWalk::NestingWalk(std::shared_ptr<data::Connection> cn, std::string assembly)
    : cn_(std::move(cn)), assembly_(std::move(assembly)) {}

bool NestingWalk::AnyWouldNest(const std::vector<std::string>& components) {
  Graph graph;
  std::vector<std::string> level;
  for (const std::string& c : components) {
    if (c == assembly_) return true;
    if (!clear_.count(c) && graph.try_emplace(c).second) level.push_back(c);
  }
  while (!level.empty()) {
    std::vector<std::string> next;
    for (size_t i = 0; i < level.size(); i += kChunk) {
      std::vector<std::string> chunk(level.begin() + i, level.begin() + std::min(level.size(), i + kChunk));
      if (Expand(chunk, graph, next)) return true;
    }
    level = std::move(next);
  }
  if (HasLoop(graph)) return true;
  for (auto& [part, lines] : graph) clear_.insert(part);
  return false;
}

std::vector<NestingWalk::Line> NestingWalk::LinesOf(const std::vector<std::string>& parents) {
  std::string sql = "Select ASSMBOM.ASSMNO,ASSMBOM.PARTNO From ASSMBOM Where ASSMNO";
  if (parents.size() == 1) {
    sql += "=" + vb::Quote(parents.front());
  } else {
    sql += " IN (";
    for (size_t i = 0; i < parents.size(); ++i) sql += (i ? "," : "") + vb::Quote(parents[i]);
    sql += ")";
  }
  const data::BulkResult r = data::ReadColumns(*cn_, sql);
  std::vector<Line> lines;
  if (r.rows == 0) return lines;
  const data::BulkColumn &assembly = r[0], &component = r[1];
  lines.reserve(r.rows);
  for (size_t i = 0; i < r.rows; ++i) {
    DoEvents();
    if (assembly.IsNull(i) || component.IsNull(i)) continue;
    lines.push_back({assembly.Text(i), component.Text(i)});
  }
  return lines;
}

bool NestingWalk::Expand(const std::vector<std::string>& parents, Graph& graph, std::vector<std::string>& next) {
  const std::vector<Line> lines = LinesOf(parents);
  auto add = [&](const std::string& parent, const std::string& child) {
    graph[parent].push_back(child);
    if (!clear_.count(child) && graph.try_emplace(child).second) next.push_back(child);
  };
  if (parents.size() == 1) {
    for (const Line& l : lines) {
      if (l.component == assembly_) return true;
      add(parents.front(), l.component);
    }
    return false;
  }
  std::unordered_map<std::string, std::vector<const std::string*>> owners;
  for (const std::string& p : parents) owners[Fold(p)].push_back(&p);
  for (const Line& l : lines) {
    if (!owners.count(Fold(l.assembly))) {
      // The database matched a line to a part by a rule finer than ours
      // (letters beyond ASCII): read these parts one by one instead.
      for (const std::string& p : parents)
        if (Expand({p}, graph, next)) return true;
      return false;
    }
  }
  for (const Line& l : lines) {
    if (l.component == assembly_) return true;
    for (const std::string* owner : owners[Fold(l.assembly)]) add(*owner, l.component);
  }
  return false;
}

bool NestingWalk::HasLoop(const Graph& graph) {
  // Depth first over the lines read; a part met again while it is still on
  // the path closes a loop. Parts found clear earlier lie on no loop.
  enum : uint8_t { kNew, kOnPath, kDone };
  std::unordered_map<std::string_view, uint8_t> state;
  state.reserve(graph.size());
  for (auto root = graph.begin(); root != graph.end(); ++root) {
    if (state[root->first] != kNew) continue;
    std::vector<std::pair<Graph::const_iterator, size_t>> path{{root, 0}};
    state[root->first] = kOnPath;
    while (!path.empty()) {
      auto [node, i] = path.back();
      if (i == node->second.size()) {
        state[node->first] = kDone;
        path.pop_back();
        continue;
      }
      path.back().second++;
      auto child = graph.find(node->second[i]);
      if (child == graph.end()) continue;
      uint8_t& s = state[child->first];
      if (s == kOnPath) return true;
      if (s == kNew) {
        s = kOnPath;
        path.push_back({child, 0});
      }
    }
  }
  return false;
}

}  // namespace erp::brisel
