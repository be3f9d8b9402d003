// Checks of the SQL text that a client hands in and that the business code
// puts into its statements: a search condition appended after WHERE (or
// AND), and a column name taken from the client's collections. A text that
// fails raises kDbSyntax with a text saying what was refused and why, before
// anything runs. Whole queries from the client are opened with the
// query-only option of Recordset::Open (adCmdQueryOnly, ado.h).
#pragma once

#include <string_view>

namespace erp::data {

// The size of a search condition that both engines read alike: SQLite's
// parser gives up on a subquery nested about ten deep in a statement, on
// about ninety NOTs in a row and on an expression about a thousand
// operators long, where PostgreSQL goes on.
constexpr int kMaxConditionOperators = 500;  // AND, OR, NOT and the signs ("<=" is one)
// Parentheses (those of function calls and subqueries included) and the
// prefix operators (NOT, a sign before an operand) open around an operand.
constexpr int kMaxConditionDepth = 8;

// A single search condition: no statement separator, no comment,
// parentheses balanced, literals closed, and at parenthesis depth 0 none of
// the words that would reshape the statement (SELECT, FROM, UNION, GROUP,
// ORDER ...); within the size above, and calling no function that reaches
// past its rows or builds a value as large as a count asks (repeat, lpad,
// rpad, randomblob, zeroblob, replicate, space, and printf and format with
// their widths). Subqueries inside parentheses, functions, #dates# and
// [names] pass; so does the empty text.
void CheckSearchCondition(std::string_view condition);

// A plain column name: a letter or '_', then letters, digits and '_';
// optionally between brackets.
void CheckColumnName(std::string_view name);

}  // namespace erp::data
