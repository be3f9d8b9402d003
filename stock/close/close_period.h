// The lines of one close period, read once: a single statement joins the
// lines to their headers over the period's dates, and every department's
// own lines, the transfers into it and the lines that the valuation prices
// are summed from that one read in memory. Departments, parts, types and
// references are matched as the per-department and per-part statements
// match them, without regard to case; Nulls drop out where their
// conditions drop them.
#pragma once

#include <string>
#include <vector>

#include "close/price_book.h"
#include "close/stock_close.h"
#include "contract/key.h"

namespace erp::hodrin {

struct ClosePeriod {
  // `previous` and `close` are the literals of the previous close date and
  // of the close date.
  ClosePeriod(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& previous,
              const std::string& close);

  contract::KeyMap<CStockClose::DepartmentSums> departments;  // per sending or receiving department
  std::vector<std::string> parts;  // every part once, spelled as its first line
  PriceBook prices;
};

}  // namespace erp::hodrin
