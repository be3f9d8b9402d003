// The SQLite backend: one handle per thread and database file, shared by
// every logical connection of that thread, so that opening a connection per
// operation costs a lookup and an operation on its own connection sees and
// joins its caller's open transaction instead of waiting on SQLite's single
// writer. Handles run in WAL mode with a busy timeout; statements are
// prepared once per handle and kept, and each run stops at the command
// timeout, as PostgreSQL's statement_timeout stops it there.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <unordered_map>

#include "erp/data/backend.h"
#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"
#include "bulk_sink.h"
#include "sqlite_bulk.h"
#include "sqlite_functions.h"
#include "sqlite_params.h"
#include "sqlite_types.h"
#include "translate_cache.h"
#include "translate_dates.h"

namespace erp::data {
namespace {

constexpr int kDefaultBusyMs = 30000;   // ADO's default command timeout, 30 s
constexpr int kProgressSteps = 4000;     // engine instructions between looks at the clock
constexpr size_t kStatementCacheSize = 512;
constexpr size_t kSplitCacheSize = 4096;
constexpr size_t kLongStatement = kMaxParameterizedText;  // longer texts are prepared for one run

[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, bool preparing) {
  const int primary = rc & 0xff;
  const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int32_t number = kDbOther;
  if (primary == SQLITE_CONSTRAINT) {
    number = kDbConstraint;
  } else if (primary == SQLITE_ERROR) {
    // A cached statement is prepared again when it runs after the schema
    // changed: an unknown table or column then shows while stepping, and
    // must carry the same number as when it shows while preparing.
    const bool names = text.rfind("no such ", 0) == 0 || text.find("syntax error") != std::string::npos;
    if (preparing || names) number = kDbSyntax;
  }
  Raise(number, text);
}

bool BlankTail(const char* tail) {
  for (; *tail; ++tail) {
    if (*tail == ';' || std::isspace(static_cast<unsigned char>(*tail))) continue;
    if (tail[0] == '-' && tail[1] == '-') {
      while (*tail && *tail != '\n') ++tail;
      if (!*tail) break;
      continue;
    }
    return false;
  }
  return true;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  friend bool operator<(const FileId& a, const FileId& b) {
    return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
  }
  friend bool operator==(const FileId& a, const FileId& b) { return a.dev == b.dev && a.ino == b.ino; }
};

bool StatFile(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

class SqliteSession : public Session {
 public:
  SqliteSession(sqlite3* db, std::string path)
      : db_(db), path_(std::move(path)), dates_([this] { return ReadColumns(); }, [this] { return SchemaChanged(); }) {}
  ~SqliteSession() override {
    for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
    sqlite3_close_v2(db_);
  }

  // True when the file was deleted, moved or replaced since the handle
  // opened it: its path no longer names the file the handle has open.
  // SQLite looks (it compares the path's inode with its own); the handle
  // keeps no descriptor of its own on the file, as closing one would drop
  // every POSIX lock this process holds on it, the other handles' included.
  bool Unlinked() const {
    int moved = 0;
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
  }
  // The same, looked at most once a second: a system call per open would
  // cost as much as the query itself.
  bool UnlinkedLately(bool now_please) {
    auto now = std::chrono::steady_clock::now();
    if (!now_please && now - checked_ < std::chrono::seconds(1)) return false;
    checked_ = now;
    return Unlinked();
  }

  Dialect dialect() const override { return Dialect::SQLite; }
  DateColumns* date_columns() override { return &dates_; }

  ResultSet Run(const std::string& sql) override {
    Prepared& p = PrepareBound(sql);
    // A statement prepared for this run only is finalized when it is done.
    struct OneShot {
      Prepared& p;
      bool own;
      ~OneShot() {
        if (own) {
          sqlite3_finalize(p.stmt);
          p = Prepared{};
        }
      }
    } one_shot{p, &p == &one_shot_};
    Deadline deadline(*this);
    sqlite3_stmt* st = p.stmt;
    ResultSet rs;
    const int n = static_cast<int>(p.columns.size());
    rs.columns = p.columns;
    // A caller that reads by columns gets its cells filled straight from the rows.
    BulkResult* bulk = n > 0 ? TakeBulkSink() : nullptr;
    if (bulk) StartBulk(*bulk, p.columns);
    // A read-only recordset gets compact cells from the second row on: a
    // result of one row (a Read by key) costs less as one row of Variants.
    const bool cells_asked = n > 0 && !bulk && TakeCellsRequest();
    std::shared_ptr<CellRows> cells;
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW && cells_asked && !cells && rs.rows.size() == 1) {
        cells = std::make_shared<CellRows>(n);
        for (const Variant& v : rs.rows.front()) cells->Append(v);
        rs.rows.clear();
      }
      if (rc == SQLITE_ROW && bulk) {
        AppendBulkRow(st, p.kinds, *bulk);
      } else if (rc == SQLITE_ROW && cells) {
        AppendCellRow(st, p.kinds, *cells);
      } else if (rc == SQLITE_ROW) {
        std::vector<Variant> row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) row.push_back(ColumnValue(st, c, p.kinds[c]));
        rs.rows.push_back(std::move(row));
      } else if (rc == SQLITE_DONE) {
        break;
      } else {
        sqlite3_reset(st);
        if (depth() > 0 && sqlite3_get_autocommit(db_)) ForgetLevels();  // the engine rolled back
        if ((rc & 0xff) == SQLITE_INTERRUPT && deadline.passed)
          Raise(kDbOther, "The statement ran longer than the command timeout of " + std::to_string(timeout_s_) +
                              " s and was stopped");
        RaiseSqlite(db_, rc, false);
      }
    }
    sqlite3_reset(st);
    if (bulk) {
      FinishBulk(*bulk, p.kinds);
      for (int c = 0; c < n; ++c) rs.columns[c] = bulk->columns[c].info();
    }
    if (cells) {
      FinishCells(*cells, rs.columns, p.kinds);
      rs.cells = std::move(cells);
    }
    for (int c = 0; c < n && !bulk && !rs.cells; ++c)
      if (p.kinds[c] == ValueKind::ByValue) TypeByValues(rs, c);  // expression columns
    rs.rows_affected = n == 0 ? sqlite3_changes64(db_) : -1;
    return rs;
  }

  // SQLite itself tells whether a prepared statement can write.
  ResultSet RunQuery(const std::string& sql) override {
    if (!sqlite3_stmt_readonly(PrepareBound(sql).stmt))
      Raise(kDbSyntax, "Only a query may be run here: the statement would write to the database");
    return Run(sql);
  }

  void Begin() override { Exec("BEGIN IMMEDIATE"); }  // take the write lock now, so writers queue
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override { Exec("ROLLBACK"); }
  void Savepoint(const std::string& name) override { Exec("SAVEPOINT " + name); }
  void ReleaseSavepoint(const std::string& name) override { Exec("RELEASE SAVEPOINT " + name); }
  void RollbackToSavepoint(const std::string& name) override { Exec("ROLLBACK TO SAVEPOINT " + name); }

  void SetCommandTimeout(int32_t seconds) override {
    timeout_s_ = seconds < 0 ? 0 : seconds;
    int ms = seconds <= 0 ? 0x7fffffff : seconds * 1000;
    if (ms != busy_ms_) {
      sqlite3_busy_timeout(db_, ms);
      busy_ms_ = ms;
    }
  }

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  int holders = 0;  // logical connections that hold the session now

 private:
  // The time limit of one statement's run: from the first step, the
  // engine asks every few thousand instructions whether the command
  // timeout has passed, and stops the statement when it has. The handle
  // serves every connection of the thread, so the limit is set for this
  // run and taken off after it; 0 seconds sets none.
  struct Deadline {
    explicit Deadline(SqliteSession& s) : db(s.db_) {
      if (s.timeout_s_ <= 0) return;
      until = std::chrono::steady_clock::now() + std::chrono::seconds(s.timeout_s_);
      sqlite3_progress_handler(db, kProgressSteps, &Deadline::Check, this);
    }
    ~Deadline() {
      if (until != std::chrono::steady_clock::time_point{}) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    static int Check(void* self) {
      auto* d = static_cast<Deadline*>(self);
      if (std::chrono::steady_clock::now() < d->until) return 0;
      d->passed = true;
      return 1;
    }
    sqlite3* db;
    std::chrono::steady_clock::time_point until{};
    bool passed = false;
  };

  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::vector<ColumnInfo> columns;
    std::vector<ValueKind> kinds;
  };

  // Statements that differ only in their literals share one prepared
  // statement with the literals bound; the split of a text is kept too, as
  // business code runs the same texts again and again.
  struct Split {
    Prepared* prepared;
    std::vector<BoundValue> values;
  };

  Prepared& PrepareBound(const std::string& sql) {
    // A text just translated by its shape comes with its lifted form; its
    // values live only until the next translation, so SQLite copies them.
    if (const LiftedStatement* lifted = LiftedFormOf(sql)) {
      Prepared& p = Prepare(*lifted->sql);
      Bind(p.stmt, *lifted->values, SQLITE_TRANSIENT);
      return p;
    }
    if (auto it = splits_.find(sql); it != splits_.end()) {
      Bind(it->second.prepared->stmt, it->second.values);
      return *it->second.prepared;
    }
    Parameterized params;
    if (!Parameterize(sql, params)) {
      // A long text, or one with more literals than a shape takes (a batch
      // of generated rows, a long IN list), is seldom run again as it
      // stands: kept, each would push useful statements out of the cache
      // and hold its own memory until the cache is cleared.
      const bool unique = sql.size() > kLongStatement || params.values.size() >= kMaxBoundValues;
      return unique ? PrepareOnce(sql) : Prepare(sql);
    }
    Prepared& p = Prepare(params.sql);
    if (splits_.size() >= kSplitCacheSize) splits_.clear();
    auto& split = splits_.emplace(sql, Split{&p, std::move(params.values)}).first->second;
    Bind(p.stmt, split.values);
    return p;
  }

  static void Bind(sqlite3_stmt* st, const std::vector<BoundValue>& values,
                   sqlite3_destructor_type keep = SQLITE_STATIC) {
    int i = 1;
    for (const BoundValue& v : values) {
      switch (v.kind) {
        case BoundValue::Text:
          sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), keep);
          break;
        case BoundValue::Integer: sqlite3_bind_int64(st, i, v.integer); break;
        case BoundValue::Real: sqlite3_bind_double(st, i, v.real); break;
      }
      ++i;
    }
  }

  Prepared& Prepare(const std::string& sql) {
    if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
    Prepared p = Compile(sql);
    if (cache_.size() >= kStatementCacheSize) {
      for (auto& [s, c] : cache_) sqlite3_finalize(c.stmt);
      cache_.clear();
      splits_.clear();  // they point into the statement cache
    }
    return cache_.emplace(sql, std::move(p)).first->second;
  }

  // A text seldom run again is not kept: prepared for one run.
  Prepared& PrepareOnce(const std::string& sql) {
    one_shot_ = Compile(sql);
    return one_shot_;
  }

  Prepared Compile(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                &tail);
    if (rc != SQLITE_OK) RaiseSqlite(db_, rc, true);
    if (!st) Raise(kDbSyntax, "The statement is empty");
    if (tail && !BlankTail(tail)) {
      sqlite3_finalize(st);
      Raise(kDbSyntax, "Only one statement may be run at a time");
    }
    Prepared p;
    p.stmt = st;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      ColumnInfo ci;
      ci.name = sqlite3_column_name(st, c);
      ValueKind k = KindOfDeclared(sqlite3_column_decltype(st, c), ci);
      p.columns.push_back(std::move(ci));
      p.kinds.push_back(k);
    }
    return p;
  }

  void Exec(const std::string& sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      std::string text = msg ? msg : sqlite3_errstr(rc);
      sqlite3_free(msg);
      Raise((rc & 0xff) == SQLITE_CONSTRAINT ? kDbConstraint : kDbOther, text);
    }
  }

  // Every column of the file's tables and views with its declared type.
  std::vector<DeclaredColumn> ReadColumns() {
    std::vector<DeclaredColumn> out;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT m.name, p.name, p.type FROM sqlite_schema m, pragma_table_info(m.name) p "
        "WHERE m.type IN ('table','view') ORDER BY m.name, p.cid";
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) {
        const unsigned char* p = sqlite3_column_text(st, c);
        return std::string(p ? reinterpret_cast<const char*>(p) : "");
      };
      ColumnInfo ci;
      const std::string decl = text(2);
      const bool date = KindOfDeclared(decl.c_str(), ci) == ValueKind::Date;
      out.push_back({text(0), text(1), date});
    }
    sqlite3_finalize(st);
    schema_version_ = SchemaVersion();
    return out;
  }
  int64_t SchemaVersion() {
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  }
  bool SchemaChanged() { return SchemaVersion() != schema_version_; }

  sqlite3* db_;
  std::string path_;
  CatalogDates dates_;
  int64_t schema_version_ = -1;
  std::chrono::steady_clock::time_point checked_ = std::chrono::steady_clock::now();
  int busy_ms_ = kDefaultBusyMs;
  int32_t timeout_s_ = kDefaultBusyMs / 1000;  // the command timeout; 0: none
  std::unordered_map<std::string, Prepared> cache_;
  std::unordered_map<std::string, Split> splits_;  // by statement text; the bound texts live here
  Prepared one_shot_;
};

// The handles of the calling thread, by file identity, so that two
// spellings of one path share a handle, and by path as written, so that an
// open finds its handle without resolving the path. An open handle keeps
// its file's inode alive, so an identity is never reused while it is here.
struct ThreadHandles {
  std::map<FileId, std::shared_ptr<SqliteSession>> by_file;
  std::unordered_map<std::string, std::shared_ptr<SqliteSession>> by_path;
  unsigned acquires = 0;

  void Forget(const std::shared_ptr<SqliteSession>& s) {
    for (auto it = by_file.begin(); it != by_file.end();) it = it->second == s ? by_file.erase(it) : std::next(it);
    for (auto it = by_path.begin(); it != by_path.end();) it = it->second == s ? by_path.erase(it) : std::next(it);
  }
  // Handles of files that were deleted or replaced and that no connection
  // holds are closed now and then.
  void Prune() {
    std::vector<std::shared_ptr<SqliteSession>> gone;
    for (auto& [id, s] : by_file)
      if (s->holders == 0 && s->Unlinked()) gone.push_back(s);
    for (auto& s : gone) Forget(s);
  }
};

ThreadHandles& Handles() {
  thread_local ThreadHandles h;
  return h;
}

std::shared_ptr<SqliteSession> OpenHandle(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = "Cannot open the database file '" + path + "': " +
                       (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    Raise(kDbOther, text);
  }
  auto s = std::make_shared<SqliteSession>(db, path);
  sqlite3_busy_timeout(db, kDefaultBusyMs);
  sqlite3_extended_result_codes(db, 1);
  // Reading the journal mode also proves that the file is a database.
  char* msg = nullptr;
  rc = sqlite3_exec(db, path == ":memory:" ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL", nullptr,
                    nullptr, &msg);
  if (rc != SQLITE_OK) {
    std::string text = "Cannot open the database file '" + path + "': " + (msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    Raise(kDbOther, text);
  }
  RegisterJetFunctions(db);
  return s;
}

// "scheme://...": the form of a server's address, never of a file this
// backend opens (its handles take no URI file names).
bool IsUri(std::string_view s) {
  size_t colon = s.find("://");
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

class SqliteBackend : public Backend {
 public:
  std::string_view name() const override { return "SQLite"; }

  // Without a Provider, a Data Source that is a file path; a URI such as
  // postgresql://host/db names a server, whichever backend looks first.
  bool Accepts(const ConnectionString& cs) const override {
    if (auto p = cs.Get("provider")) return vb::IEquals(*p, "SQLite") || vb::IEquals(*p, "SQLite3");
    auto source = cs.Get("data source");
    return source && !IsUri(*source);
  }

  std::shared_ptr<Session> Acquire(const ConnectionString& cs) override {
    auto path = cs.Get("data source");
    if (!path || path->empty()) Raise(kDbOther, "The connection string names no database file (Data Source=)");
    ThreadHandles& h = Handles();
    if (auto it = h.by_path.find(*path); it != h.by_path.end()) {
      auto& s = it->second;
      // A client that may create the file learns at once whether it is gone.
      if (s->holders > 0 || !s->UnlinkedLately(cs.Flag("create"))) {
        ++s->holders;
        return s;
      }
      h.Forget(std::shared_ptr<SqliteSession>(s));  // the file is gone: a new one may stand at the path
    }
    if (++h.acquires % 64 == 0) h.Prune();
    std::shared_ptr<SqliteSession> s;
    if (*path == ":memory:") {
      s = OpenHandle(*path, true);
    } else {
      FileId id;
      if (!StatFile(*path, id)) {
        if (!cs.Flag("create"))
          Raise(kDbOther, "The database file '" + *path + "' does not exist (Create=True makes a new one)");
        s = OpenHandle(*path, true);
        if (!StatFile(*path, id)) Raise(kDbOther, "Cannot create the database file '" + *path + "'");
      } else if (auto f = h.by_file.find(id); f != h.by_file.end() && !f->second->Unlinked()) {
        s = f->second;
      } else {
        s = OpenHandle(*path, false);
      }
      h.by_file[id] = s;
    }
    h.by_path[*path] = s;
    ++s->holders;
    return s;
  }

  void Release(std::shared_ptr<Session> session) override {
    if (auto s = std::dynamic_pointer_cast<SqliteSession>(session)) --s->holders;
  }
};

const bool kRegistered = [] {
  RegisterBackend(std::make_shared<SqliteBackend>());
  return true;
}();

}  // namespace
}  // namespace erp::data
