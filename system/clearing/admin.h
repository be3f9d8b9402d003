// The built-in administrator that the full database wipe keeps, with its
// rights: the row that `erp init` writes (its key is defined with it).
#pragma once

#include "admin_key.h"

namespace erp::kernwal {

using dbinit::kDefaultAdminKey;

}  // namespace erp::kernwal
