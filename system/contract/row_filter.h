// The user's row filter that a Read joins to its WHERE clause: the
// FilterExpression of CPowerCheck, the stored POWERDT.FILTEREXP in
// parentheses.
#pragma once

#include <string_view>

namespace erp::contract {

// Raises kDbSyntax unless the stored text itself, inside the parentheses
// that CPowerCheck puts around it, is one search condition. Checked after
// the wrapping, "a') OR ('b" would pass: its own ")" and "(" pair up with
// the added ones and the OR then stands outside them.
void CheckRowFilter(std::string_view filter_expression);

}  // namespace erp::contract
