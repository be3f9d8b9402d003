// A generator of factories for the planning run: parts on levels with
// shared components, units (one of them missing from UNITS), customer and
// stock-build orders with schedule lines and saved material lists, purchase
// and subcontracting orders with receipts against them, lendings, returns,
// stock movements and a close. Quantities are exact (multiples of 1/4) or
// decimal; the same seed gives the same factory. Tests build small ones,
// the benchmark the default shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::bench {

struct FactoryShape {
  std::vector<int> levels = {1000, 1500, 1500, 2000, 2000, 2000};  // parts per level, top first
  int components = 3;          // BOM lines per assembly on the next level
  double extra = 0.10;         // share of assemblies with one more line two levels down
  bool exact = true;           // quantities in multiples of 1/4, else decimal ones
  uint32_t seed = 1;
  int open_lines = 300;        // open lines of each kind of document
  int horizon_days = 56;       // documents fall within this many days of the start
  Date start;                  // the planning start; documents are dated around it
};

// The tables the generator fills (and the run reads).
const std::vector<std::string>& FactoryTables();

// Fills the factory's tables (which must exist and be empty) on `cn`, in
// one transaction. Returns the number of rows written.
int64_t BuildFactory(data::Connection& cn, const FactoryShape& shape);

// The part number of the n-th part (0-based) of a level (0 = top).
std::string FactoryPart(int level, int n);

}  // namespace erp::bench
