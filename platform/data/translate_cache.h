// The per-thread translation cache as the connections use it: without a
// copy of the translated text, and with the form in which SQLite prepares
// it when the cache found the statement by its shape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "erp/data/backend.h"
#include "sqlite_params.h"

namespace erp::data {

// The translated text, valid until the next translation on this thread.
const std::string& TranslateCached(std::string_view sql, Dialect dialect);
// The same for a statement run on the session: date texts are read by the
// declared types of its database's columns.
const std::string& TranslateCached(std::string_view sql, Session& session);

// A translated text with its literals taken out, as Parameterize gives it.
struct LiftedStatement {
  const std::string* sql;                  // with ? in place of the literals
  const std::vector<BoundValue>* values;
};
// The lifted form of `translated` when it is the text the last translation
// on this thread gave and the cache knew its shape; null otherwise. Valid
// until the next translation on this thread.
const LiftedStatement* LiftedFormOf(std::string_view translated);

}  // namespace erp::data
