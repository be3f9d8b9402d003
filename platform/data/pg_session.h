// One physical PostgreSQL connection, as a session of the data layer.
// Inside a transaction every statement runs under a savepoint of its own, so
// that a failed statement is undone alone and the transaction goes on, as
// Jet and SQL Server let it; outside one, each statement commits by itself.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/data/backend.h"
#include "pg_result.h"
#include "pg_statements.h"
#include "translate_dates.h"

namespace erp::data::pg {

class PgSession final : public Session {
 public:
  PgSession(PGconn* conn, std::shared_ptr<Catalog> catalog, std::vector<std::string> secrets, std::string pool_key);
  ~PgSession() override;

  Dialect dialect() const override { return Dialect::PostgreSQL; }
  DateColumns* date_columns() override { return &dates_; }
  ResultSet Run(const std::string& sql) override;
  ResultSet RunQuery(const std::string& sql) override;  // pg_query_only.cpp
  void Begin() override;
  void BeginSnapshot() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(const std::string& name) override;
  void ReleaseSavepoint(const std::string& name) override;
  void RollbackToSavepoint(const std::string& name) override;
  void SetCommandTimeout(int32_t seconds) override;
  // A transaction-scoped advisory lock of the key's 64-bit hash.
  void LockUntilEnd(std::string_view key) override;

  // Makes the session fit for its next user: rolls back whatever was left
  // open, and puts back every setting a statement may have changed (a
  // setting such as standard_conforming_strings changes how the next
  // user's literals are read). False when the connection is no longer
  // usable.
  bool Reset();
  bool Healthy() const;
  const std::string& pool_key() const { return pool_key_; }

  // The prepared statements the session keeps.
  static constexpr size_t kPreparedStatements = 256;
  const StatementCache& statements() const { return statements_; }

 private:
  // One step of a pipeline: a text run as written; or a statement's shape
  // parsed under a name, or run by its name with its values bound.
  struct Step {
    enum Kind { Text, Parse, Execute } kind = Text;
    const char* text = nullptr;  // Text: the statement; Parse, Execute: the name
    const StatementShape* shape = nullptr;
    Step(const char* t) : text(t) {}  // NOLINT: a text is a step
    Step(Kind k, const char* name, const StatementShape* s) : kind(k), text(name), shape(s) {}
  };
  // How a statement is sent: as written (shape null), or prepared under
  // `name`, parsed first when the session has not prepared it yet.
  struct Plan {
    const std::string* sql;
    const StatementShape* shape = nullptr;
    const std::string* name = nullptr;
    bool parse = false;
  };
  // What a try of a statement left: the statement's result, or the first
  // failure (and whether the statement's own parse or run failed, not a
  // step around it).
  struct Outcome {
    Result result;
    Result failure;
    bool parse_failed = false;
    bool statement_failed = false;
  };
  // Appends the steps that send the statement; the index of its result.
  static size_t AddSteps(std::vector<Step>& steps, const Plan& plan);
  // Tries the statement by `attempt` prepared where it may be, as written
  // where it may not or where the server will not prepare its shape.
  Outcome RunPrepared(const std::string& sql, Outcome (PgSession::*attempt)(const Plan&));
  Outcome Attempt(const Plan& plan);
  Outcome AttemptQuery(const Plan& plan);  // pg_query_only.cpp
  // Deallocates the statements the cache dropped; outside a transaction.
  void DropStale();

  // Runs a statement that returns nothing; raises on failure. A pending
  // BEGIN goes first.
  void Command(const std::string& sql);
  void Exec(const std::string& sql);  // as it is, ignoring a pending BEGIN
  bool InTransaction() const;
  [[noreturn]] void RaiseFrom(const PGresult* res);
  [[noreturn]] void RaiseConnection();
  // The statement's results in one round trip, each statement sent with the
  // extended protocol, which runs one statement per query text.
  std::vector<std::vector<PGresult*>> Pipeline(const std::vector<Step>& statements);
  std::vector<DeclaredColumn> ReadColumns();
  void EndCopy(ExecStatusType status);

  PGconn* conn_;
  std::shared_ptr<Catalog> catalog_;
  std::vector<std::string> secrets_;
  std::string pool_key_;
  int32_t timeout_ = 0;   // the statement_timeout in force, in seconds
  // BEGIN waits for the transaction's first statement and travels with it,
  // which saves a round trip per transaction.
  bool begin_pending_ = false;
  std::string begin_statement_ = "BEGIN";  // what a pending begin sends
  // A statement ran that may have changed a session setting.
  bool settings_touched_ = false;
  CatalogDates dates_{[this] { return ReadColumns(); }};
  StatementCache statements_{kPreparedStatements};
};

// True when a statement may change a setting of the session (SET, RESET,
// DISCARD, set_config(...)): the session is reset before its next user.
bool MayChangeSettings(std::string_view sql);

// The data layer's error number for a SQLSTATE.
int32_t ErrorNumber(const char* sqlstate);

}  // namespace erp::data::pg
