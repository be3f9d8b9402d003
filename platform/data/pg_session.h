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

namespace erp::data::pg {

class PgSession final : public Session {
 public:
  PgSession(PGconn* conn, std::shared_ptr<Catalog> catalog, std::vector<std::string> secrets, std::string pool_key);
  ~PgSession() override;

  Dialect dialect() const override { return Dialect::PostgreSQL; }
  ResultSet Run(const std::string& sql) override;
  ResultSet RunQuery(const std::string& sql) override;  // pg_query_only.cpp
  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(const std::string& name) override;
  void ReleaseSavepoint(const std::string& name) override;
  void RollbackToSavepoint(const std::string& name) override;
  void SetCommandTimeout(int32_t seconds) override;

  // Makes the session fit for its next user: rolls back whatever was left
  // open. False when the connection is no longer usable.
  bool Reset();
  bool Healthy() const;
  const std::string& pool_key() const { return pool_key_; }

 private:
  // Runs a statement that returns nothing; raises on failure. A pending
  // BEGIN goes first.
  void Command(const std::string& sql);
  void Exec(const std::string& sql);  // as it is, ignoring a pending BEGIN
  bool InTransaction() const;
  [[noreturn]] void RaiseFrom(const PGresult* res);
  [[noreturn]] void RaiseConnection();

  PGconn* conn_;
  std::shared_ptr<Catalog> catalog_;
  std::vector<std::string> secrets_;
  std::string pool_key_;
  int32_t timeout_ = 0;   // the statement_timeout in force, in seconds
  // BEGIN waits for the transaction's first statement and travels with it,
  // which saves a round trip per transaction.
  bool begin_pending_ = false;
};

// The data layer's error number for a SQLSTATE.
int32_t ErrorNumber(const char* sqlstate);

}  // namespace erp::data::pg
