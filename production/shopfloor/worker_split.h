// The worker split: an output line's quantity divided among the workers who
// share it in whole units, the remainder going one unit each to the first
// workers, each share times the worker's efficiency. Rows come sorted by
// record, part, step and order, one row per worker of a line; the split is a
// value that lives for one call and is fed those rows in order.
#pragma once

#include <cstdint>
#include <string>

#include "erp/variant.h"

namespace erp::gantor {

// The sort that puts the rows of one output line together.
inline constexpr const char kSplitOrder[] = "RECID,PARTNO,SN,MONO";

struct WorkerRow {
  Variant recid, partno, sn, mono, qty, manqty, efficiency;
};

class WorkerSplit {
 public:
  // The worker's share of the line (ASSQTY), Null when the row's quantity or
  // efficiency is Null. A row whose record, part, step or order differs
  // from the current (a Null value differing from nothing) starts a line,
  // whose remainder is QTY mod MANQTY of whole numbers: a Null there raises
  // 94, MANQTY 0 raises 11, a step beyond 16 bits raises 6.
  Variant Share(const WorkerRow& row);

 private:
  std::string recid_, partno_, mono_;
  int16_t sn_ = 0;
  int16_t remainder_ = 0;
};

}  // namespace erp::gantor
