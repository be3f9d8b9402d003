// Literals of a statement turned into bound parameters, so that statements
// that differ only in their key values share one prepared statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace erp::data {

struct BoundValue {
  enum Kind { Text, Integer, Real } kind;
  std::string text;
  int64_t integer = 0;
  double real = 0;
};

struct Parameterized {
  std::string sql;                  // the statement with ?1, ?2, ... in place of the literals
  std::vector<BoundValue> values;
};

// False when the statement stays as written: not a query or data change
// (DDL and PRAGMA take no parameters), or no literal to take out. Literals
// whose place a parameter cannot take keep their place: select-list items
// (they name their column), ORDER BY / GROUP BY numbers (column positions),
// type sizes in CAST, prefixed literals such as X'..'.
// A statement with more literals than kMaxBoundValues stays as written too.
inline constexpr size_t kMaxBoundValues = 256;
// So does a text longer than this, without being looked at.
inline constexpr size_t kMaxParameterizedText = 1 << 16;
bool Parameterize(std::string_view sql, Parameterized& out);

// The same for a PostgreSQL session's prepared statements, with $1, $2, ...
// as the markers; true for every query or data change that may be prepared,
// with or without literals. A number keeps its text beside its value, to be
// sent with the type PostgreSQL gives the literal; a literal that a word
// types (DATE '..', INTERVAL '..') or that is no value (LIMIT 10, the sizes
// in numeric(10,2)) stays as written, and so does a statement with $ or ?
// markers of its own.
bool ParameterizePostgres(std::string_view sql, Parameterized& out);

}  // namespace erp::data
