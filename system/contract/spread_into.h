// The needs of a BOM spread merged into a requirement recordset (the order
// requirement's own rows, or a caller's): one row per part, whatever the
// letter case of its number, taking the deepest level, the added amount and
// the longest lead time. The order requirement and the subcontracting
// order's requirement both merge this way.
#pragma once

#include <vector>

#include "bom_spread.h"
#include "erp/data/recordset.h"

namespace erp::contract {

// Writes the needs into the recordset: a part's row takes the deepest
// level, the added amount and the longest lead time (a Null in the row
// stays); a part without a row gets one. The recordset is left sorted by
// PARTNO.
void MergeNeeds(data::Recordset& rs, const std::vector<PartNeed>& needs);

// Spreads `top` and merges its needs into `rs`. On an error what was spread
// before it is merged and the error rethrown; a part without lines leaves
// the recordset as it was, its sort and current row included.
void SpreadInto(BomSpread& spread, data::Recordset& rs, const SpreadTop& top, bool one_level);

}  // namespace erp::contract
