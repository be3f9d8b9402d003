// The statement trace: every statement the data layer executes, as the
// business code wrote it (before translation), with the backend that ran it
// and whether it succeeded. Tests install a recorder to pin statement texts;
// when the environment variable ERP_SQL_TRACE names a file, each statement
// is also appended to it, one a line. Only statement texts are traced, never
// a connection string.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace erp::data {

struct TracedStatement {
  std::string sql;       // as the caller wrote it
  std::string backend;   // "SQLite" or "PostgreSQL"
  bool ok = true;        // false: the statement failed
};

using StatementObserver = std::function<void(const TracedStatement&)>;

// Installs an observer for as long as it lives, process-wide (statements of
// every thread); observers nest, and each sees every statement.
class ScopedStatementObserver {
 public:
  explicit ScopedStatementObserver(StatementObserver observer);
  ~ScopedStatementObserver();
  ScopedStatementObserver(const ScopedStatementObserver&) = delete;
  ScopedStatementObserver& operator=(const ScopedStatementObserver&) = delete;

 private:
  size_t id_;
};

// Records the statements executed while it lives.
class StatementRecorder {
 public:
  StatementRecorder();
  std::vector<TracedStatement> statements() const;
  std::vector<std::string> texts() const;  // the sql of each, in order
  void clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  ScopedStatementObserver observer_;
};

// Called by the connection after each statement.
void TraceStatement(const TracedStatement& statement);

}  // namespace erp::data
