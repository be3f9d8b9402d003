// The query-only run of a connection (Connection::RunQuery): the text is
// checked once per thread and distinct text, translated, and handed to the
// session's RunQuery, where the engine refuses a statement that writes.
#include <string>
#include <unordered_set>

#include "erp/data/connection.h"
#include "erp/data/trace.h"
#include "erp/error.h"
#include "query_only.h"
#include "translate_cache.h"

namespace erp::data {
namespace {

// Texts that passed CheckQueryText on this thread: a client runs the same
// few queries again and again, and the check should cost it nothing then.
bool CheckedBefore(std::string_view sql) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  thread_local std::unordered_set<std::string, Hash, std::equal_to<>> passed;
  if (passed.find(sql) != passed.end()) return true;
  CheckQueryText(sql);  // raises before anything is kept
  if (passed.size() >= 256) passed.clear();
  passed.emplace(sql);
  return false;
}

// The translation that Connection::Run uses: by the session where the
// translation reads the session's own database, else by its dialect.
template <class S>
const std::string& TranslateFor(std::string_view sql, S& session) {
  if constexpr (requires { TranslateCached(sql, session); }) return TranslateCached(sql, session);
  else return TranslateCached(sql, session.dialect());
}

}  // namespace

ResultSet Session::RunQuery(const std::string&) {
  Raise(kDbSyntax, "Only a query may be run here: this database cannot run a statement read-only");
}

ResultSet Connection::RunQuery(std::string_view sql) {
  Session& s = session();
  const char* backend = s.dialect() == Dialect::SQLite ? "SQLite" : "PostgreSQL";
  try {
    CheckedBefore(sql);
    s.SetCommandTimeout(command_timeout_);
    ResultSet r = s.RunQuery(TranslateFor(sql, s));
    TraceStatement({std::string(sql), backend, true});
    return r;
  } catch (...) {
    TraceStatement({std::string(sql), backend, false});
    throw;
  }
}

}  // namespace erp::data
