// The spreading of quantities over assembly bills of material: what every
// part below some ordered or subcontracted parts needs. A part's need is the
// sum over its BOM paths of the quantity at the top times the product of
// ENGQTY x (1 + WSRATE) / URATE along the path; its level is the deepest
// path and its lead time the longest cumulated one. The walk reads the lines
// of each assembly once (a whole level of assemblies a query) and adds the
// amounts up over the bills as a graph, so shared sub-assemblies cost one
// visit, not one per path. A BOM that loops ends the spread with an error.
//
// Part numbers are matched as the database matches them, without regard to
// letter case: an assembly's lines are those whose ASSMNO equals its number
// so, and a part reached under two spellings is one need, named as its
// PARTS row spells it.
//
// The assemblies read stay with the object: parts spread one after another
// (the lines of a subcontracting order, each merged into the requirement in
// turn) read each assembly once, and the parts announced with ReadAlong are
// read with the first level query.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "key.h"
#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::contract {

enum SpreadError : int32_t {
  kErrBomLoop = 10000015,  // the number the nesting check reports
};

// One component line of an assembly with the component's part data.
struct SpreadLine {
  std::string component;  // as PARTS spells it
  Variant engqty, wsrate, urate;
  std::string partnm, categorynm, colornm, unitnm;  // a Null as the empty text
  Variant leadtime;                                 // PARTS.LEADTIME as stored
};

// What one part receives from a spread: the amount to add, the deepest
// level and the longest lead time met (nullopt: a Null lead time), and the
// part's texts for a new row.
struct PartNeed {
  const SpreadLine* line = nullptr;
  double qty = 0;
  int32_t level = 0;
  std::optional<int64_t> lead;
  bool lead_set = false;
};

// A part to spread: the top of a walk (an order line, or the assembly that
// SpreadBOM is given).
struct SpreadTop {
  std::string part;
  double qty = 0;
  int32_t level = 0;
  int64_t lead = 0;
  int32_t error = 0;  // raised when the walk reaches this top (its data do not convert)
};

class BomSpread {
 public:
  explicit BomSpread(std::shared_ptr<data::Connection> cn) : cn_(std::move(cn)) {}

  // Spreads the tops in turn, through all levels or (one_level) to their
  // direct components only. The needs of the parts met are in needs() in the
  // order first met; each call starts them anew. On an error the needs hold
  // what a walk path by path, in the order of the lines, would have added
  // before the error; the error is then rethrown.
  void Spread(const std::vector<SpreadTop>& tops, bool one_level);
  // Parts to be spread by later calls: their lines are read with the next
  // level query, so that a spread of each in turn reads no level of its own
  // beyond those the first spread shares.
  void ReadAlong(const std::vector<std::string>& parts);

  const std::vector<PartNeed>& needs() const { return needs_; }
  // Line queries run so far.
  size_t queries() const { return queries_; }

 private:
  struct Node {
    std::vector<SpreadLine> lines;
    bool loaded = false;
    uint8_t state = 0;  // walk: 0 not met, 1 on the current path, 2 done
  };
  struct Frame {
    Node* node;
    std::string part;
    size_t cur;  // the line being spread
    double qty;
    int32_t level;
    int64_t lead;
  };

  Node& NodeOf(const std::string& part);
  void Load(const std::string& part);
  // The amount a line adds below a quantity of its assembly; 94 for a Null
  // factor, 11 for a URATE of 0.
  static double Amount(const SpreadLine& line, double qty);
  static void CheckFactors(const SpreadLine& line);

  PartNeed& NeedOf(const SpreadLine& line);
  void Arrive(const SpreadLine& line, double amount, int32_t level, std::optional<int64_t> lead);
  // A quantity to pass down from an assembly.
  void AddSource(Node* node, double qty, int32_t level, int64_t lead);
  // Adds what the walk has finished up to an error (or the whole walk).
  void Settle(const std::vector<Frame>& stack, bool error_line_counts, std::optional<int64_t> error_lead);
  void Propagate();

  std::shared_ptr<data::Connection> cn_;
  KeyMap<Node> nodes_;
  std::vector<Node*> walked_;  // nodes whose walk state the spread set
  std::vector<std::string> pending_;  // components met, lines not read yet
  KeyMap<size_t> need_index_;
  std::vector<PartNeed> needs_;
  // The quantity to pass down from an assembly, with the deepest level and
  // the longest lead time it arrives with.
  struct Source {
    double qty = 0;
    int32_t level = 0;
    int64_t lead = 0;
    bool set = false;
  };
  std::unordered_map<Node*, Source> sources_;
  size_t queries_ = 0;
  bool one_level_ = false;
};

}  // namespace erp::contract
