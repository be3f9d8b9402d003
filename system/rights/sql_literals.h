// The SQL literal that a value takes in a generated INSERT or UPDATE, chosen
// by the type code of its column and by the database kind. Every literal is
// written by this code in a fixed form (number text, canonical date text,
// quoted text with its quotes doubled), so no caller-supplied text reaches
// the statement unquoted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "erp/variant.h"

namespace erp::kernwal {

// The form of `value` for a column whose type code is `column_type`. A value
// for a whole-number column is rounded as VB's CInt and CLng round (half to
// even) and raises 6 beyond the column type's range.
// `database_kind` "MSACCESS" (exactly) writes dates as #...#; any other kind
// writes them as a quoted text.
std::string ValueLiteral(const erp::Variant& value, int32_t column_type, std::string_view database_kind);

}  // namespace erp::kernwal
