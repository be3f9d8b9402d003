// The checks of client text (client_text.h).
#include "erp/data/client_text.h"

namespace erp::data {

void CheckSearchCondition(std::string_view) {}

void CheckColumnName(std::string_view) {}

}  // namespace erp::data
