// The two programs of the client that order headers, lines and saved
// material lists serve: pProgID 1 (the default) acts for the customer-order
// program, any other value for the production-order program, each with the
// rights of its own program code.
#pragma once

#include "contract/program_choice.h"

namespace erp::velmora {

inline const contract::ProgramChoice kOrderPrograms{"CO01COHD", "MPS020MO"};

}  // namespace erp::velmora
