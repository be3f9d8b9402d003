// The check before a line is added to or removed from a part's routing,
// notes or QC standard: the part must exist and must not be verified.
#pragma once

#include <string>

#include "contract/business_object.h"

namespace erp::brisel {

enum PartCheckMsg : int32_t {
  kMsgVerified = 10000008,  // "This product project have been verified! "
};

// True when the lines of `part` may change. A part that PARTS lacks gives
// false and leaves the error untouched; a verified part (STATUSSN above 0)
// gives false with message 10000008. With `routing_template`, the routing
// steps kept under "ALLSROUTE" pass without a lookup. Errors are raised.
bool CanChangePartDetail(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& part,
                         bool routing_template);

}  // namespace erp::brisel
