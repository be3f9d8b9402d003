// The SQLite side of the typed read paths: a stepped row's cells appended
// to the columns of a bulk result or to the compact rows of a read-only
// recordset, read as ColumnValue reads them.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "cell_rows.h"
#include "erp/data/bulk_read.h"
#include "sqlite_types.h"

namespace erp::data {

void AppendBulkRow(sqlite3_stmt* st, const std::vector<ValueKind>& kinds, BulkResult& out);
void AppendCellRow(sqlite3_stmt* st, const std::vector<ValueKind>& kinds, CellRows& out);
// After the last row: the expression columns typed by their values, as
// TypeByValues types them in a ResultSet.
void FinishBulk(BulkResult& out, const std::vector<ValueKind>& kinds);
void FinishCells(CellRows& out, std::vector<ColumnInfo>& columns, const std::vector<ValueKind>& kinds);

}  // namespace erp::data
