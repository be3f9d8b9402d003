// Date literals of the business objects' SQL. Callers hand dates in as date
// values, as date text, or as finished literals (#...# or '...'); whatever
// they hand in, the literal that enters a statement is built here from the
// date it reads as, so no outside text reaches the SQL unchecked.
#pragma once

#include <string>
#include <string_view>

#include "erp/variant.h"

namespace erp::contract {

// The delimiter of a date literal for a database kind: "#" for exactly
// "MSACCESS", "'" for every other kind, the empty one included.
char DateDelimiter(std::string_view database_kind);

// The literal of a date value, or of a text that reads as a date. Anything
// else (Empty, Null, a number, a text that is no date) raises 13 with a text
// naming the value.
std::string DateLiteral(const Variant& value, std::string_view database_kind);

// The literal of a text that is a complete date literal (#date# or 'date')
// or a bare date text, rebuilt in the database kind's form. Anything else
// raises 13 with a text naming the value.
std::string CheckedDateLiteral(std::string_view literal, std::string_view database_kind);

}  // namespace erp::contract
