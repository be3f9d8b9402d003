// CSystem's grid and status-bar formatting: FixHFGridNum rewrites the number
// and date cells of a grid filled from a recordset; GetStatusCaption fills a
// status bar with a document's status, who set it and when. Both drive the
// caller's controls late-bound (erp/grid.h) and trap every error.
#pragma once

#include <cstdint>

#include "erp/object.h"
#include "erp/variant.h"

namespace erp::data { class Recordset; }

namespace erp::kernwal {

class CSystem;

// The formatting group of a recordset field type code.
enum class CellGroup { Other, Number, Date };
CellGroup GroupOfType(int32_t ado_type);

void FixHFGridNum(CSystem& s, data::Recordset& rs, Object& grid);
void GetStatusCaption(CSystem& s, Object& status_bar, const Variant& status, const Variant& status_by,
                      const Variant& status_date, int16_t status_sn = 10);

// GetStatusCaption, FixHFGridNum, in interface order.
void DescribeFormatting(ClassBuilder<CSystem>& b);

}  // namespace erp::kernwal
