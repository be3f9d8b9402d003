// The depth-first walk of a multi-level bill of material: every BOM line met
// below an assembly, each followed directly by its own explosion, the
// components of one parent in the order of their category and part number.
// A sub-assembly used in several places is listed again at each place, but
// its lines are read from the database once per walk, and by level: when the
// walk first needs the lines of a part not read yet, one query reads the
// lines of every part met so far whose lines are not read, so a walk costs
// one query per level of the bill, however many assemblies each level holds.
// That query leaves the order to the walk, which sorts each assembly's lines
// as the database orders key text.
// Part numbers are matched as the database compares them (letter case
// aside). A BOM that loops ends the walk with an error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/key.h"
#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::brisel {

enum BomWalkError : int32_t {
  kErrBomLoop = 10000015,  // the number the nesting check reports
};

// One BOM line as the explosion shows it: the component and the eleven
// columns after the level, in the explosion's column order (RPLSTATUS,
// PARTNO, PARTNM, COLORNO, COLORNM, UNITNM, ENGUNIT as text, a Null as the
// empty text; ENGQTY, WSRATE, URATE, NOTES as stored).
struct BomLine {
  std::string component;
  std::vector<Variant> columns;
};

class BomWalk {
 public:
  explicit BomWalk(std::shared_ptr<data::Connection> cn) : cn_(std::move(cn)) {}

  using Visit = std::function<void(int32_t level, const BomLine& line)>;
  // Visits the lines below `assembly` in depth-first pre-order, level 1 for
  // its direct components. Raises kErrBomLoop when a component contains
  // itself at any depth, and database errors as they come.
  void Walk(const std::string& assembly, const Visit& visit);

  // Line queries run so far (one per level of the bill, leaves included).
  size_t queries() const { return queries_; }

 private:
  const std::vector<BomLine>& LinesOf(const std::string& assembly);
  // Reads the lines of every part in pending_ with one query, and makes the
  // components of those lines that are not read yet the next pending_.
  void ReadPending();

  std::shared_ptr<data::Connection> cn_;
  contract::KeyMap<std::vector<BomLine>> lines_;  // every part read, with lines or none
  std::vector<std::string> pending_;              // parts met but not read, in the order met
  contract::KeySet pending_keys_;
  size_t queries_ = 0;
};

}  // namespace erp::brisel
