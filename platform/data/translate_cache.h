// The per-thread translation cache as the connections use it: without a
// copy of the translated text.
#pragma once

#include <string>
#include <string_view>

#include "erp/data/backend.h"

namespace erp::data {

// The translated text, valid until the next translation on this thread.
const std::string& TranslateCached(std::string_view sql, Dialect dialect);
// The same for a statement run on the session: date texts are read by the
// declared types of its database's columns.
const std::string& TranslateCached(std::string_view sql, Session& session);

}  // namespace erp::data
