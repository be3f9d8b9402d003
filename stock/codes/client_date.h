// Dates that the client hands in: a date value, a date text or a finished
// literal (#date# or 'date'), rebuilt as the literal of the database kind.
// Anything else raises 13.
#pragma once

#include <string>
#include <string_view>

#include "contract/date_literal.h"
#include "erp/variant.h"

namespace erp::hodrin {

inline std::string ClientDate(const Variant& value, std::string_view kind) {
  if (value.IsString()) return contract::CheckedDateLiteral(value.ToString(), kind);
  return contract::DateLiteral(value, kind);
}

}  // namespace erp::hodrin
