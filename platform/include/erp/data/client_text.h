// Checks of the SQL text that a client hands in and that the business code
// puts into its statements: a search condition appended after WHERE (or
// AND), and a column name taken from the client's collections. A text that
// fails raises kDbSyntax with a text saying what was refused and why, before
// anything runs. Whole queries from the client are opened with the
// query-only option of Recordset::Open (adCmdQueryOnly, ado.h).
#pragma once

#include <string_view>

namespace erp::data {

// A single search condition: no statement separator, no comment,
// parentheses balanced, literals closed, and at parenthesis depth 0 none of
// the words that would reshape the statement (SELECT, FROM, UNION, GROUP,
// ORDER ...). Subqueries inside parentheses, functions, #dates# and [names]
// pass; so does the empty text.
void CheckSearchCondition(std::string_view condition);

// A plain column name: a letter or '_', then letters, digits and '_';
// optionally between brackets.
void CheckColumnName(std::string_view name);

}  // namespace erp::data
