// The fixed forms in which the dialogs' result grids show decimals and
// dates: decimals with optional digits only (no leading zero, no trailing
// zeros, at most 7 or 8 decimals, rounded), dates as YYYY/MM/DD with the
// time only when it is a minute or more after midnight.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace erp::kernwal::format {

// A number in the optional-digit pattern with at most `decimals` decimals,
// rounded half away from zero: 0.25 -> ".25", -0.25 -> "-.25", 2.5 -> "2.5".
// When no decimal remains the separator is left out too (1.00000001 with 7
// decimals -> "1", a value that rounds to nothing -> "0").
std::string OptionalDigits(double v, int decimals);

// The decimals a number has in its 15-digit decimal text (0.25 has 2).
int DecimalPlaces(double v);

// The rewritten text of a cell of a number column, or nothing when the cell
// stays (empty, or a whole number). A text that is no number raises 13.
std::optional<std::string> NumberCell(std::string_view text);

// The rewritten text of a cell of a date column, or nothing when the cell
// stays (empty, or not readable as a date).
std::optional<std::string> DateCell(std::string_view text);

}  // namespace erp::kernwal::format
