// The seam between the ADO-style objects and a database engine. A backend
// turns a parsed connection string into physical sessions; a session runs
// one already translated statement and hands back the whole result at once,
// with the columns' names, types and sizes known even when no row came back.
// Connection, Recordset and Field hold no engine code: everything engine
// specific lives behind this interface and in the per-dialect translation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "erp/data/ado.h"
#include "erp/data/connection_string.h"
#include "erp/variant.h"

namespace erp::data {

enum class Dialect { SQLite, PostgreSQL };

class DateColumns;  // erp/data/translate.h
class CellRows;     // the compact rows of a read-only recordset (internal)

// One column of a result, as the database names and declares it.
struct ColumnInfo {
  std::string name;
  int32_t type = adVariant;   // DataTypeEnum code
  int32_t defined_size = 0;   // characters for text, bytes for the fixed types
};

// A fully materialised result. A statement that returns no row set (an
// INSERT, UPDATE, DDL) has no columns; a query always has its columns.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Variant>> rows;   // each row has columns.size() values
  int64_t rows_affected = -1;               // -1 for queries
  // Instead of rows, when the recordset that runs the statement asked for
  // its rows as compact cells and the backend gives them so.
  std::shared_ptr<CellRows> cells;
  bool returns_rows() const { return !columns.empty(); }
};

// A physical session to one database. Used on one thread at a time. Every
// failure is raised as erp::RuntimeError with a DbError number and the
// engine's text.
class Session {
 public:
  virtual ~Session() = default;
  virtual Dialect dialect() const = 0;

  // Runs one statement, already translated to the session's dialect.
  virtual ResultSet Run(const std::string& sql) = 0;
  // Runs one query, already translated, so that the engine itself refuses
  // it when it would write (adCmdQueryOnly). A backend that cannot do so
  // refuses every statement here.
  virtual ResultSet RunQuery(const std::string& sql);

  // Transaction primitives. The logical connections sharing a session nest
  // through BeginLevel/CommitLevel/RollbackLevel below, which call these.
  virtual void Begin() = 0;
  // A transaction whose statements all read one snapshot of the database.
  // SQLite's transactions always do; PostgreSQL's need repeatable read.
  virtual void BeginSnapshot() { Begin(); }
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual void Savepoint(const std::string& name) = 0;
  virtual void ReleaseSavepoint(const std::string& name) = 0;
  virtual void RollbackToSavepoint(const std::string& name) = 0;

  // Seconds a statement may run; 0 means no limit. A backend that cannot
  // enforce it ignores it.
  virtual void SetCommandTimeout(int32_t seconds) {}

  // Inside a transaction: another session that locks the same key waits
  // until this session's transaction ends, and then sees what it wrote. For
  // writers that read rows and write them back renumbered, which a
  // row lock cannot cover (the rows to lock are the ones being read). A
  // backend whose writing transactions already exclude each other (SQLite)
  // needs nothing. It is no statement of the caller's: the statement trace
  // does not list it.
  virtual void LockUntilEnd(std::string_view key) {}

  // The declared types of the database's columns, for the translation of
  // date texts; null when the backend cannot tell.
  virtual DateColumns* date_columns() { return nullptr; }

  // Nesting shared by every logical connection on this session: level 1 is
  // the real transaction, deeper levels are savepoints "erp_sp<level>".
  // BeginLevel opens the next level and returns it; CommitLevel and
  // RollbackLevel end the given level together with every deeper one.
  int BeginLevel(bool snapshot = false);
  void CommitLevel(int level);
  void RollbackLevel(int level);
  int depth() const { return depth_; }

 protected:
  // For a backend whose engine ended the transaction on its own (after some
  // failures): no level is open any more.
  void ForgetLevels() { depth_ = 0; }

 private:
  int depth_ = 0;
};

// A database engine. Backends register themselves once at load; the first
// one that accepts a connection string serves it.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string_view name() const = 0;
  // True when this backend serves the connection string (by its Provider,
  // or by the keys it carries when no Provider is given).
  virtual bool Accepts(const ConnectionString& cs) const = 0;
  // A session for the calling thread. A backend may share one session among
  // the logical connections of a thread or hand sessions out of a pool; it
  // raises a clear run-time error when the database cannot be reached.
  virtual std::shared_ptr<Session> Acquire(const ConnectionString& cs) = 0;
  // The logical connection is done with the session; its transaction levels
  // have been rolled back already. Default: drop the reference.
  virtual void Release(std::shared_ptr<Session> session) {}
};

void RegisterBackend(std::shared_ptr<Backend> backend);
// The registered backends, in the order they registered.
std::vector<Backend*> RegisteredBackends();
// The backend for a connection string; raises 3706 when no backend accepts
// a Provider that the string names, kDbOther when it names no database.
Backend& FindBackend(const ConnectionString& cs);

// Rewrites a statement written for Jet / SQL Server into the dialect: done
// once per distinct text and dialect, then served from a per-thread cache.
// Raises kDbSyntax when the text holds more than one statement. The rules
// are in erp/data/translate.h.
std::string Translate(std::string_view sql, Dialect dialect);
// The same for a statement run on the session: a date text next to a column
// takes the canonical form only when the session's database declares the
// column a date.
std::string Translate(std::string_view sql, Session& session);

}  // namespace erp::data
