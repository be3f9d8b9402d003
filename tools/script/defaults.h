// VB's default members of the classes a script reaches: what `c(1)` and
// `rs("PARTNO")` call when an argument list follows an object with no member
// name. A Collection's default is Item, a Recordset's Fields, a Fields
// collection's Item and a Field's Value; other classes have none.
#pragma once

#include "erp/object.h"

namespace erp::script {

// Calls the object's default member with the arguments: 438 when its class
// has none, 450 when the default takes no arguments but some were given.
Variant CallDefault(Object& o, Args& args);

}  // namespace erp::script
