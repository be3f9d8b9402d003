// Connection: opening through a backend, running statements, and the
// transaction levels a logical connection owns on its shared session.
#include "erp/data/connection.h"
#include "erp/data/trace.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "erp/data/recordset.h"
#include "erp/error.h"
#include "cell_rows.h"
#include "translate_cache.h"

namespace erp::data {
namespace {

// Business code opens a connection per operation with the same few
// strings; parse each and find its backend once per thread.
struct ParsedString {
  ConnectionString cs;
  // Not owned: it is the address of what FindBackend returned, kept for as long as the entry stays
  // cached.
  Backend* backend;
  std::optional<int32_t> command_timeout;  // "Command Timeout=<seconds>"
};

// A client sets the time limit of the statements that business objects run
// on their own connections through the connection string.
std::optional<int32_t> CommandTimeoutOf(const ConnectionString& cs) {
  // A string without the key yields nullopt, and Open then keeps the timeout the connection
  // already has. An empty value, a sign or a blank is refused further down instead.
  auto text = cs.Get("command timeout");
  if (!text) return std::nullopt;
  int32_t seconds = 0;
  bool digits = !text->empty() && text->size() <= 9;
  // Builds the number digit by digit: "30" gives 3, then 3 * 10 + 0 = 30.
  for (char c : *text) {
    if (c < '0' || c > '9') digits = false;
    else seconds = seconds * 10 + (c - '0');
  }
  if (!digits) Raise(kDbOther, "Malformed connection string: Command Timeout must be a whole number of seconds");
  return seconds;
}

// The reference points into this thread's cache and stays good only until a later call clears it,
// so use it at once and don't store it.
const ParsedString& Parsed(std::string_view text) {
  struct Hash {
    using is_transparent = void;
    // Together with is_transparent and equal_to<>, this lets find take the string_view directly,
    // so a hit builds no std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  thread_local std::unordered_map<std::string, ParsedString, Hash, std::equal_to<>> cache;
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  ConnectionString cs = ConnectionString::Parse(text);  // raises before anything is cached
  Backend* backend = &FindBackend(cs);
  std::optional<int32_t> timeout = CommandTimeoutOf(cs);
  // Bounds the cache at 64 strings. Clearing comes before the insert, so the new entry survives
  // and can be returned.
  if (cache.size() >= 64) cache.clear();
  return cache.emplace(std::string(text), ParsedString{std::move(cs), backend, timeout}).first->second;
}

[[noreturn]] void NoTransaction() { Raise(kDbNoTransaction, "No transaction is active."); }

}  // namespace

// Close raises on a closed connection, hence the test; an exception that left a destructor would
// end the program.
Connection::~Connection() {
  try {
    if (session_) Close();
  } catch (...) {
    // A failed rollback while the object goes away has nobody to report to.
  }
}

// User, password and options are accepted but ignored; only the connection string counts. Parsing
// and Acquire come before the other members are set, so if either raises, the connection stays
// closed and may be opened again.
void Connection::Open(std::string_view connection_string, std::string_view, std::string_view, int32_t) {
  if (session_) Raise(kAdoObjectOpen);
  const ParsedString& p = Parsed(connection_string);
  session_ = p.backend->Acquire(p.cs);
  backend_ = p.backend;
  if (p.command_timeout) command_timeout_ = *p.command_timeout;
  text_ = std::string(connection_string);
  levels_.clear();
}

Session& Connection::session() const {
  if (!session_) Raise(kAdoNoConnection);
  return *session_;
}

Dialect Connection::dialect() const { return session().dialect(); }

ResultSet Connection::Run(std::string_view sql) {
  Session& s = session();
  // Set before each statement because the session is shared, and another connection on it may run
  // with a different limit.
  s.SetCommandTimeout(command_timeout_);
  const char* backend = s.dialect() == Dialect::SQLite ? "SQLite" : "PostgreSQL";
  try {
    // Translation sits inside the try, so a text that can't be translated is traced as failed too.
    // The trace gets the caller's SQL, not the translated one.
    ResultSet r = s.Run(TranslateCached(sql, s));
    TraceStatement({std::string(sql), backend, true});
    return r;
  } catch (...) {
    TraceStatement({std::string(sql), backend, false});
    throw;
  }
}

std::shared_ptr<Recordset> Connection::Execute(std::string_view sql, int64_t* records_affected, int32_t) {
  ResultSet r;
  {
    CellsRequest ask;  // the recordset takes no edits: its rows as compact cells
    r = Run(sql);
  }
  // Has to be read before r is moved into the recordset below.
  if (records_affected) *records_affected = r.rows_affected;
  auto rs = std::make_shared<Recordset>();
  if (r.returns_rows()) {
    rs->SetCursorLocation(cursor_location_);
    // With lock() a connection not held by a shared_ptr passes null here, where shared_from_this
    // would throw.
    rs->Attach(std::move(r), std::static_pointer_cast<Connection>(weak_from_this().lock()), adOpenForwardOnly,
               adLockReadOnly);
  }
  return rs;
}

int32_t Connection::BeginTrans() {
  int level = session().BeginLevel();
  // Pushed only after BeginLevel succeeds, so a failed begin leaves no level behind to commit or
  // roll back.
  levels_.push_back(level);
  return level;
}

int32_t Connection::BeginSnapshot() {
  int level = session().BeginLevel(/*snapshot=*/true);
  levels_.push_back(level);
  return level;
}

void Connection::CommitTrans() {
  Session& s = session();
  // Levels ended meanwhile through another connection on the session are gone.
  while (!levels_.empty() && levels_.back() > s.depth()) levels_.pop_back();
  if (levels_.empty()) NoTransaction();
  // The level is popped only once the commit has succeeded; if it raises, the level stays listed
  // and RollbackTrans can still end it.
  s.CommitLevel(levels_.back());
  levels_.pop_back();
}

void Connection::RollbackTrans() {
  Session& s = session();
  while (!levels_.empty() && levels_.back() > s.depth()) levels_.pop_back();
  if (levels_.empty()) NoTransaction();
  s.RollbackLevel(levels_.back());
  levels_.pop_back();
}

void Connection::Close() {
  if (!session_) Raise(kAdoObjectClosed);
  // The members are emptied before the rollback, so the connection counts as closed even when
  // RollbackLevel raises.
  auto session = std::move(session_);
  session_.reset();
  std::vector<int> levels = std::move(levels_);
  levels_.clear();
  // A transaction left open is rolled back: its outermost level still on
  // the session, with everything above it.
  struct ReleaseOnExit {
    Backend* b;
    std::shared_ptr<Session>& s;
    // Runs on both the normal and the failing path, so the backend gets the session back after the
    // rollback attempt.
    ~ReleaseOnExit() { b->Release(std::move(s)); }
  } release{backend_, session};
  // Levels stand in the order they were begun, so the first one within the depth is the outermost.
  // With levels 2 and 3 and a depth of 2, level 2 is rolled back and the loop stops.
  for (int level : levels)
    if (level <= session->depth()) {
      session->RollbackLevel(level);
      break;
    }
}

void Connection::SetCommandTimeout(int32_t seconds) {
  if (seconds < 0) Raise(kAdoArgs);
  // Reaches the session at the next Run, not here.
  command_timeout_ = seconds;
}

void Connection::SetCursorLocation(int32_t location) {
  if (location != adUseServer && location != adUseClient) Raise(kAdoArgs);
  cursor_location_ = location;
}

namespace {
int32_t IntArg(const Args& a, size_t i, int32_t def) { return a.has(i) ? a.get(i).ToLong() : def; }
}  // namespace

void Connection::Describe(ClassBuilder<Connection>& b) {
  b.name("Connection");
  b.method("Open", [](Connection& c, Args& a) {
    c.Open(a[0].ToString(), a.get(1, "").ToString(), a.get(2, "").ToString(), IntArg(a, 3, adConnectUnspecified));
    return Variant();
  });
  b.method("Execute", [](Connection& c, Args& a) {
    int64_t affected = 0;
    auto rs = c.Execute(a[0].ToString(), &affected, IntArg(a, 2, adCmdUnspecified));
    // The count is written back only when the caller passed a second argument, and not at all if
    // Execute raises.
    if (a.has(1)) a[1] = Variant(affected);
    return Variant(rs);
  });
  b.method("BeginTrans", [](Connection& c, Args&) { return Variant(c.BeginTrans()); });
  b.method("CommitTrans", [](Connection& c, Args&) { c.CommitTrans(); return Variant(); });
  b.method("RollbackTrans", [](Connection& c, Args&) { c.RollbackTrans(); return Variant(); });
  b.method("Close", [](Connection& c, Args&) { c.Close(); return Variant(); });
  b.get("State", [](Connection& c, Args&) { return Variant(c.State()); });
  b.get("CommandTimeout", [](Connection& c, Args&) { return Variant(c.CommandTimeout()); });
  b.let("CommandTimeout", [](Connection& c, const Variant& v) { c.SetCommandTimeout(v.ToLong()); });
  b.get("ConnectionTimeout", [](Connection& c, Args&) { return Variant(c.ConnectionTimeout()); });
  b.let("ConnectionTimeout", [](Connection& c, const Variant& v) { c.SetConnectionTimeout(v.ToLong()); });
  b.get("CursorLocation", [](Connection& c, Args&) { return Variant(c.CursorLocation()); });
  b.let("CursorLocation", [](Connection& c, const Variant& v) { c.SetCursorLocation(v.ToLong()); });
}

}  // namespace erp::data
