// The depth-first walk of a multi-level bill of material: every BOM line met
// below an assembly, each followed directly by its own explosion, the
// components of one parent in the order of their category and part number.
// A sub-assembly used in several places is listed again at each place, but
// its lines are read from the database once per walk, so a BOM whose
// sub-assemblies are shared by many parents costs one query per distinct
// part, not one per place. A BOM that loops ends the walk with an error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

  // Line queries run so far (one per distinct part met).
  size_t queries() const { return queries_; }

 private:
  const std::vector<BomLine>& LinesOf(const std::string& assembly);

  std::shared_ptr<data::Connection> cn_;
  std::unordered_map<std::string, std::vector<BomLine>> lines_;
  size_t queries_ = 0;
};

}  // namespace erp::brisel
