// FixHFGridNum: the number and date columns of a result grid, rewritten
// cell by cell into the fixed forms; other columns stay as they are.
#include "erp/data/recordset.h"
#include "erp/grid.h"
#include "formatting/cell_text.h"
#include "formatting/formatting.h"
#include "services/system.h"
#include "services/trap.h"

namespace erp::kernwal {

CellGroup GroupOfType(int32_t ado_type) {
  switch (ado_type) {
    case 128: case 131: case 16: case 2: case 4: case 3: case 5: case 14: case 6: case 20:
      return CellGroup::Number;
    case 135: case 134: case 133: case 7:
      return CellGroup::Date;
    default:
      return CellGroup::Other;
  }
}

void FixHFGridNum(CSystem& s, data::Recordset& rs, Object& grid) {
  ErrState& err = s.error_state();
  err.Clear();
  Trap(err, 0, [&] {
    const int32_t fields = rs.FieldCount();
    for (int32_t i = 0; i < fields; ++i) {
      const CellGroup group = GroupOfType(rs.Field(i).Type());
      if (group == CellGroup::Other) continue;
      // The row count is read per column: the grid is the caller's.
      for (int32_t r = 1; r < ui::GridRows(grid); ++r) {
        const std::string x = ui::GridText(grid, r, i);
        auto text = group == CellGroup::Number ? format::NumberCell(x) : format::DateCell(x);
        if (text) ui::SetGridText(grid, r, i, *text);
      }
    }
    err.number = 0;
    return 0;
  });
}

}  // namespace erp::kernwal
