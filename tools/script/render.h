// The text that Print gives a value: Null as "Null", Empty as nothing, a
// Collection one item per line, a Recordset as a header of field names and
// one line per row (tab separated), any other object as its default value.
#pragma once

#include <string>

#include "erp/variant.h"

namespace erp::script {

std::string Render(const Variant& v);

}  // namespace erp::script
