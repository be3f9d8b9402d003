// Turns the tokens of a script into statements. Keywords are recognised
// ignoring case; after a "." any word is a member name.
#pragma once

#include <string_view>

#include "script/ast.h"

namespace erp::script {

// Raises SyntaxError with the line of the offending token.
Program Parse(std::string_view source);

}  // namespace erp::script
