// The depth-first walk of a multi-level bill of material: every BOM line met
// below an assembly, each followed directly by its own explosion, the
// components of one parent in the order of their category and part number.
// A sub-assembly used in several places is listed again at each place, but
// its lines are read from the database once per walk, and by level: when the
// walk first needs the lines of a part not read yet, one query reads the
// lines of every part met so far whose lines are not read, so a walk costs
// one query per level of the bill, however many assemblies each level holds.
// That query leaves the order to the walk, which sorts each assembly's lines
// as the database orders key text. A level is read by columns and kept for
// the walk; a line is its row there, and its cells are made values only when
// the caller asks for them.
// Part numbers are matched as the database compares them (letter case
// aside). A BOM that loops ends the walk with an error.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contract/key.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::brisel {

enum BomWalkError : int32_t {
  kErrBomLoop = 10000015,  // the number the nesting check reports
};

// The eleven columns of a line after the level, in the explosion's column
// order: the first seven shown as text, the last four as stored.
constexpr size_t kBomLineColumns = 11;
constexpr size_t kBomLineTextColumns = 7;

// The lines of one level as read, with the line columns found by name.
struct BomLevel {
  data::BulkResult result;
  std::array<const data::BulkColumn*, kBomLineColumns> columns{};
  std::deque<std::string> spellings;  // component numbers that were no text cell
};

// One BOM line: its component and its row in the lines of its level.
struct BomLine {
  std::string_view component;  // kept by the level (or the walk's caller)
  const BomLevel* level;
  size_t row;

  // Column `i` of the line as the explosion shows it: RPLSTATUS, PARTNO,
  // PARTNM, COLORNO, COLORNM, UNITNM, ENGUNIT as text, a Null as the empty
  // text; ENGQTY, WSRATE, URATE, NOTES as Field.Value gives them.
  Variant Column(size_t i) const;
};

class BomWalk {
 public:
  explicit BomWalk(std::shared_ptr<data::Connection> cn) : cn_(std::move(cn)) {}

  // A line handed to the visit stays valid as long as the walk object.
  using Visit = std::function<void(int32_t level, const BomLine& line)>;
  // Visits the lines below `assembly` in depth-first pre-order, level 1 for
  // its direct components. Raises kErrBomLoop when a component contains
  // itself at any depth, and database errors as they come.
  void Walk(const std::string& assembly, const Visit& visit);

  // Line queries run so far (one per level of the bill, leaves included).
  size_t queries() const { return queries_; }

 private:
  const std::vector<BomLine>& LinesOf(std::string_view assembly);
  // Reads the lines of every part in pending_ with one query, and makes the
  // components of those lines that are not read yet the next pending_.
  void ReadPending();

  std::shared_ptr<data::Connection> cn_;
  std::vector<std::unique_ptr<BomLevel>> levels_;  // every level read; the lines point into them
  contract::KeyMap<std::vector<BomLine>> lines_;  // every part read, with lines or none
  std::vector<std::string> pending_;              // parts met but not read, in the order met
  contract::KeySet pending_keys_;
  size_t queries_ = 0;
};

}  // namespace erp::brisel
