// The query-only opening of a recordset (adCmdQueryOnly): the check of the
// text, before translation, that the data layer runs before handing the
// statement to the session's RunQuery.
#pragma once

#include <string_view>

namespace erp::data {

// The text's first word, after any opening parentheses, is SELECT; no
// SELECT ... INTO, no locking clause, and no form that an engine reads
// otherwise than the tokenizer. Raises kDbSyntax ("Only a query may be run
// here: ...") when it is not so.
void CheckQueryText(std::string_view sql);

}  // namespace erp::data
