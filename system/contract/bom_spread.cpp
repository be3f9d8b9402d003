// The spread: a depth-first walk over the distinct assemblies (each read
// once, in batches) that finds the first error in the order a walk path by
// path would meet it, then one pass over the bills in topological order
// that adds the amounts up. The walk keeps an explicit stack, so a deep
// bill needs no deep recursion, and the assemblies of the current path for
// the loop test.
#include "bom_spread.h"

#include <algorithm>

#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {

// The path runs from the top down to the assembly whose line closes the loop. For A and B with A
// met again, the text ends in "A > B > A".
[[noreturn]] void RaiseLoop(const std::vector<std::string>& path, const std::string& again) {
  std::string text = "Nested Error! The bill of material loops: ";
  for (const auto& part : path) text += part + " > ";
  Raise(kErrBomLoop, text + again);
}

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

}  // namespace

// The first mention of a part creates an empty node that is not loaded. The walk, walked_ and
// sources_ keep node addresses, so the map must not move its nodes as it grows.
BomSpread::Node& BomSpread::NodeOf(const std::string& part) { return nodes_[part]; }

// A Null in any factor is reported before a zero URATE. The lead time is not tested here, because
// the one-level spread accepts a Null there.
void BomSpread::CheckFactors(const SpreadLine& line) {
  if (line.engqty.IsNull() || line.wsrate.IsNull() || line.urate.IsNull()) Raise(kErrInvalidNull);
  if (line.urate.ToDouble() == 0) Raise(kErrDivByZero);
}

// For 10 assemblies with ENGQTY 4, WSRATE 0.25 and URATE 2, the line adds 4 * 10 * 1.25 / 2 = 25.
double BomSpread::Amount(const SpreadLine& line, double qty) {
  CheckFactors(line);
  return ((line.engqty.ToDouble() * qty) * (1 + line.wsrate.ToDouble())) / line.urate.ToDouble();
}

// Call this only for a part that is not loaded: its rows are appended to the node's lines, so a
// second read would double them.
void BomSpread::Load(const std::string& part) {
  std::vector<std::string> batch{part};
  KeySet in_batch{part};
  // With all levels, every component met so far is read along, so that the
  // walk reads one query per BOM level however wide the levels are.
  while (!pending_.empty()) {
    std::string next = std::move(pending_.back());
    pending_.pop_back();
    // Parts already loaded and repeated names drop out here, so each assembly enters the batch
    // once.
    if (!NodeOf(next).loaded && in_batch.insert(next).second) batch.push_back(std::move(next));
  }
  std::string sql =
      "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.CATEGORYNM,PARTS.UNITNM,PARTS.LEADTIME,"
      "PARTS.PARTNO AS PARTSPARTNO From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO ";
  if (batch.size() == 1) {
    sql += " Where ASSMBOM.ASSMNO=" + vb::Quote(part);
  } else {
    sql += " Where ASSMBOM.ASSMNO IN (";
    for (size_t i = 0; i < batch.size(); ++i) sql += (i ? "," : "") + vb::Quote(batch[i]);
    sql += ")";
  }
  ++queries_;
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly, -1);
  if (!rs->EOF()) {
    data::Field &assm = rs->Field("ASSMNO"), &comp = rs->Field("PARTSPARTNO"), &engqty = rs->Field("ENGQTY"),
                &wsrate = rs->Field("WSRATE"), &urate = rs->Field("URATE"), &partnm = rs->Field("PARTNM"),
                &category = rs->Field("CATEGORYNM"), &color = rs->Field("COLORNM"), &unit = rs->Field("UNITNM"),
                &lead = rs->Field("LEADTIME");
    for (; !rs->EOF(); rs->MoveNext()) {
      const std::string owner = Text(assm.Value());
      // The database decides which rows match and may accept a spelling the key set treats as
      // different. Such a row belongs to no assembly of this batch.
      if (!in_batch.count(owner)) continue;
      NodeOf(owner).lines.push_back(SpreadLine{Text(comp.Value()), engqty.Value(), wsrate.Value(), urate.Value(),
                                               Text(partnm.Value()), Text(category.Value()), Text(color.Value()),
                                               Text(unit.Value()), lead.Value()});
    }
  }
  rs->Close();
  for (const auto& name : batch) {
    Node& n = NodeOf(name);
    // Parts without rows are marked too. They become leaves of the walk and are not queried again.
    n.loaded = true;
    // A one-level spread never goes below the components, so queueing them would only widen a
    // later query.
    if (!one_level_)
      for (const auto& line : n.lines)
        if (!NodeOf(line.component).loaded) pending_.push_back(line.component);
  }
}

// The first line met for a component supplies the texts; later ones find the existing entry. The
// index holds positions, not pointers, because needs_ may reallocate as it grows. For the same
// reason the returned reference lasts only until the next new part.
PartNeed& BomSpread::NeedOf(const SpreadLine& line) {
  auto [it, added] = need_index_.emplace(line.component, needs_.size());
  if (added) {
    PartNeed n;
    n.line = &line;
    needs_.push_back(n);
  }
  return needs_[it->second];
}

// Quantities add up, while level and lead time keep their maximum. Arrivals of 10 at level 2 with
// lead 5 and of 4 at level 3 with lead 3 give 14, level 3 and lead 5.
void BomSpread::Arrive(const SpreadLine& line, double amount, int32_t level, std::optional<int64_t> lead) {
  PartNeed& n = NeedOf(line);
  n.qty += amount;
  n.level = std::max(n.level, level);
  // As a comparison with a Null does: a Null lead time met first stays,
  // one met later changes nothing.
  if (!n.lead_set) {
    n.lead = lead;
    n.lead_set = true;
  } else if (n.lead && lead && *lead > *n.lead) {
    n.lead = lead;
  }
}

void BomSpread::AddSource(Node* node, double qty, int32_t level, int64_t lead) {
  Source& s = sources_[node];
  s.qty += qty;
  // The set flag lets the first arrival store its level and lead time as they are. A plain maximum
  // against the initial 0 would lose negative values.
  s.level = s.set ? std::max(s.level, level) : level;
  s.lead = s.set ? std::max(s.lead, lead) : lead;
  s.set = true;
}

// Turns the stack at the moment of an error into needs and sources. In each frame the lines before
// cur are finished, so their components also become sources for the Propagate call that follows.
void BomSpread::Settle(const std::vector<Frame>& stack, bool error_line_counts, std::optional<int64_t> error_lead) {
  for (size_t j = 0; j < stack.size(); ++j) {
    const Frame& f = stack[j];
    for (size_t i = 0; i < f.cur; ++i) {
      const SpreadLine& line = f.node->lines[i];
      const double amount = Amount(line, f.qty);
      // A finished line cannot have a Null lead time here, since the walk stops at the first one
      // it meets.
      const int64_t lead = f.lead + line.leadtime.ToLong();
      Arrive(line, amount, f.level + 1, lead);
      AddSource(&NodeOf(line.component), amount, f.level + 1, lead);
    }
    if (f.cur >= f.node->lines.size()) continue;
    const SpreadLine& line = f.node->lines[f.cur];
    // The line leading to the next frame is still in progress. Its own component counts, with the
    // figures that frame carries, but it is no source: only the finished lines below it may be
    // passed down.
    if (j + 1 < stack.size()) {
      const Frame& below = stack[j + 1];
      Arrive(line, below.qty, below.level, below.lead);
    } else if (error_line_counts) {
      Arrive(line, Amount(line, f.qty), f.level + 1, error_lead);
    }
  }
}

// Handles each assembly after all those above it, so its quantity is complete when its lines are
// read. If 10 and 4 arrive by two paths, the lines are worked out once, for 14. This relies on the
// walk having found no loop below the sources.
void BomSpread::Propagate() {
  if (sources_.empty()) return;
  // Topological order of the assemblies below the sources: reversed
  // post-order of a depth-first walk.
  std::vector<Node*> order;
  std::unordered_map<Node*, uint8_t> mark;
  for (auto& [start, source] : sources_) {
    if (mark[start]) continue;
    std::vector<std::pair<Node*, size_t>> stack{{start, 0}};
    mark[start] = 1;
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next == node->lines.size()) {
        order.push_back(node);
        stack.pop_back();
        continue;
      }
      // The position advances before the push below, which may reallocate the stack and invalidate
      // both references.
      Node* child = &NodeOf(node->lines[next++].component);
      if (!mark[child]) {
        mark[child] = 1;
        stack.push_back({child, 0});
      }
    }
  }
  // Post-order puts components before the assemblies that use them; reversed, every assembly
  // precedes its components.
  std::reverse(order.begin(), order.end());
  for (Node* node : order) {
    const Source s = sources_[node];
    if (!s.set) continue;
    for (const SpreadLine& line : node->lines) {
      DoEvents();
      const double amount = Amount(line, s.qty);
      const int64_t lead = s.lead + line.leadtime.ToLong();
      Arrive(line, amount, s.level + 1, lead);
      AddSource(&NodeOf(line.component), amount, s.level + 1, lead);
    }
  }
  sources_.clear();
}

void BomSpread::ReadAlong(const std::vector<std::string>& parts) {
  for (const auto& p : parts)
    if (!NodeOf(p).loaded) pending_.push_back(p);
}

void BomSpread::Spread(const std::vector<SpreadTop>& tops, bool one_level) {
  one_level_ = one_level;
  needs_.clear();
  need_index_.clear();
  sources_.clear();
  // Only the walk states are reset. The lines read by earlier calls stay, so a later spread need
  // not query them again.
  for (Node* n : walked_) n->state = 0;
  walked_.clear();
  // The tops' own lines first, in one query where they are several.
  for (const auto& t : tops)
    if (!NodeOf(t.part).loaded) pending_.push_back(t.part);
  // Load takes names from the back, so the reversal makes it read them in the order they were
  // queued.
  std::reverse(pending_.begin(), pending_.end());
  for (const auto& t : tops) {
    if (t.error) Raise(t.error);
    Node& top = NodeOf(t.part);
    if (!top.loaded) Load(t.part);
    if (one_level) {
      for (const SpreadLine& line : top.lines) {
        DoEvents();
        const double amount = Amount(line, t.qty);
        // At one level a Null lead time is recorded as nullopt, whereas the full walk below raises
        // an error for it.
        std::optional<int64_t> lead;
        if (!line.leadtime.IsNull()) lead = t.lead + line.leadtime.ToLong();
        Arrive(line, amount, t.level + 1, lead);
      }
      continue;
    }
    std::vector<Frame> stack{{&top, t.part, 0, t.qty, t.level, t.lead}};
    top.state = 1;
    walked_.push_back(&top);
    while (!stack.empty()) {
      // The frame is addressed by index because the push at the end of the loop may move the
      // stack.
      const size_t k = stack.size() - 1;
      if (stack[k].cur == stack[k].node->lines.size()) {
        stack[k].node->state = 2;
        stack.pop_back();
        // The line above moves on only now that its whole subtree is done, so until then Settle
        // sees it as in progress.
        if (!stack.empty()) ++stack.back().cur;
        continue;
      }
      const SpreadLine& line = stack[k].node->lines[stack[k].cur];
      DoEvents();
      double amount;
      try {
        // The order of the tests decides which error is reported: factors, then a Null lead time,
        // then a loop, then a failed read.
        amount = Amount(line, stack[k].qty);
      } catch (...) {
        Settle(stack, false, std::nullopt);
        Propagate();
        throw;
      }
      if (line.leadtime.IsNull()) {
        Settle(stack, true, std::nullopt);
        Propagate();
        Raise(kErrInvalidNull);
      }
      const int64_t lead = stack[k].lead + line.leadtime.ToLong();
      Node& child = NodeOf(line.component);
      // State 1 means the component is already on the current path, so this line closes a loop.
      if (child.state == 1) {
        Settle(stack, true, lead);
        Propagate();
        std::vector<std::string> path;
        for (const auto& f : stack) path.push_back(f.part);
        RaiseLoop(path, line.component);
      }
      // A finished assembly holds no error below it, so it is not walked again. The quantity of
      // this line is not lost: Settle or Propagate adds it later.
      if (child.state == 2) {
        ++stack[k].cur;
        continue;
      }
      if (!child.loaded) {
        try {
          Load(line.component);
        } catch (...) {
          Settle(stack, true, lead);
          Propagate();
          throw;
        }
      }
      child.state = 1;
      walked_.push_back(&child);
      const int32_t level = stack[k].level + 1;
      stack.push_back({&child, line.component, 0, amount, level, lead});
    }
    // The walk itself adds nothing to the needs. The top is queued as a source, and one pass after
    // the last top adds up the amounts, so assemblies shared between tops are worked out once.
    AddSource(&top, t.qty, t.level, t.lead);
  }
  Propagate();
}

}  // namespace erp::contract
