// Translation of the Jet / SQL Server statements the business code writes
// into each backend's dialect. Only engine-specific forms outside string
// literals change; every other character stays as written.
//
// The dialect-neutral pass (TranslateCommon) does:
//   - a second statement after ';' is refused (kDbSyntax);
//   - `[name]` becomes `name` (or "name" when it is not a plain identifier);
//   - `#date#` literals become the canonical date text 'YYYY/MM/DD' or
//     'YYYY/MM/DD HH:MM:SS'; so does a text literal that is exactly a date in
//     the fixed forms where it is a date value: compared with or assigned to
//     a column the database declares a date, or passed to a date function.
//     Any other literal keeps its text as written;
//   - a NUL character, an empty statement, a parameter marker (?, @n, :n,
//     $n, #n), E'...' literals and nested comments are refused (kDbSyntax);
//   - `TOP n` after SELECT [DISTINCT] moves to a trailing `LIMIT n` of its
//     own SELECT (inside the enclosing parentheses for a subquery);
//   - `DELETE * FROM t` and `DELETE t.* FROM t WHERE ...` become
//     `DELETE FROM t ...`.
// It leaves Jet's joined delete (`DELETE t.* FROM t INNER JOIN u ON c WHERE w`)
// to the dialect pass, which rewrites it in the form its engine accepts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "erp/data/backend.h"

namespace erp::data {

// One lexical piece of a statement. Blanks and comments are tokens too, so
// that joining every token's text gives back the statement unchanged.
struct SqlToken {
  enum Kind { Blank, Word, Number, Text, QuotedName, BracketName, DateLiteral, Punct } kind;
  std::string_view text;   // as written, quotes/brackets/hashes included
};
// Raises kDbSyntax for an unterminated literal or bracket.
std::vector<SqlToken> Tokenize(std::string_view sql);
// The same into `out`, whose room is kept from one statement to the next.
void Tokenize(std::string_view sql, std::vector<SqlToken>& out);

// The canonical date text of a literal's content, or empty when the content
// is not a date in one of the fixed forms.
std::string CanonicalDateText(std::string_view content);

// Tells the translation which columns hold dates. `table` is empty, or the
// qualifier as written (a table or an alias).
class DateColumns {
 public:
  virtual ~DateColumns() = default;
  virtual bool IsDateColumn(std::string_view table, std::string_view column) = 0;
  // The same for the table's column at a position (0 the first), for an
  // INSERT without a column list.
  virtual bool IsDateColumnAt(std::string_view table, size_t position) { return false; }
};

// `consulted` is set when the result depended on `dates`: such a
// translation holds for that database only.
std::string TranslateCommon(std::string_view sql, DateColumns* dates = nullptr, bool* consulted = nullptr);
std::string TranslateSqlite(std::string_view common);   // input: TranslateCommon's output
std::string TranslatePostgres(std::string_view common); // input: TranslateCommon's output; translate_pg.cpp

// Jet's joined delete, split into its parts, for the dialect passes.
struct JoinedDelete {
  std::string target;      // the table (or alias) rows are deleted from, as written
  std::string from;        // the FROM clause text after FROM, joins included, WHERE excluded
  std::string where;       // the WHERE condition, or empty
};
// Recognises `DELETE t.* FROM <from> [WHERE <cond>]` where <from> holds a JOIN.
bool ParseJoinedDelete(std::string_view common, JoinedDelete& out);

}  // namespace erp::data
