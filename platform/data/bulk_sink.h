// The hand-over between ReadColumns and a backend: while ReadColumns runs
// its statement, the calling thread holds a request for the result by
// columns. The backend that converts the statement's rows takes the
// request (once: nothing it runs afterwards sees it) and fills the columns
// straight from the engine instead of building rows of Variants; it then
// hands back a ResultSet with the columns and no rows. A backend that does
// not take it returns rows as always, and ReadColumns turns those into
// columns itself.
#pragma once

#include "erp/data/bulk_read.h"

namespace erp::data {

// The pending request of this thread, taken away; null when there is none.
BulkResult* TakeBulkSink();

// Starts a result's columns in the sink, one per column of the statement.
void StartBulk(BulkResult& sink, const std::vector<ColumnInfo>& columns);

}  // namespace erp::data
