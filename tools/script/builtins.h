// The script's built-in functions: CStr, CLng, CDbl, CInt, Trim, Len,
// IsNull, IsEmpty, TypeName and CreateObject.
#pragma once

#include <string_view>
#include <vector>

#include "erp/variant.h"

namespace erp::script {

struct Builtin {
  const char* name;
  size_t arity;
  Variant (*call)(const std::vector<Variant>& args);
};

// The function of that name (ignoring case), or null.
const Builtin* FindBuiltin(std::string_view name);

// The value an operand stands for: an object's default value (a Field's
// Value), anything else unchanged.
Variant Plain(const Variant& v);

}  // namespace erp::script
