// The PostgreSQL session: statements over libpq's simple query protocol,
// transactions, and the per-statement savepoint that keeps a failed
// statement from aborting the transaction around it.
#include "pg_session.h"

#include <poll.h>

#include <cstring>

#include "erp/error.h"
#include "pg_conninfo.h"

namespace erp::data::pg {

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool Failed(const PGresult* r) {
  auto st = PQresultStatus(r);
  return st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR;
}

// The savepoint around each statement inside a transaction.
constexpr const char* kGuard = "erp_stmt";

}  // namespace

int32_t ErrorNumber(const char* sqlstate) {
  if (!sqlstate || std::strlen(sqlstate) < 2) return kDbOther;
  if (std::strncmp(sqlstate, "42", 2) == 0) return kDbSyntax;     // syntax, unknown table/column/function
  if (std::strncmp(sqlstate, "23", 2) == 0) return kDbConstraint; // key, not null, check, foreign key
  return kDbOther;
}

PgSession::PgSession(PGconn* conn, std::shared_ptr<Catalog> catalog, std::vector<std::string> secrets,
                     std::string pool_key)
    : conn_(conn), catalog_(std::move(catalog)), secrets_(std::move(secrets)), pool_key_(std::move(pool_key)) {}

PgSession::~PgSession() { PQfinish(conn_); }

void PgSession::RaiseFrom(const PGresult* res) {
  const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string text = primary ? primary : PQerrorMessage(conn_);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "The PostgreSQL server reported an error";
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  Raise(ErrorNumber(state), Scrub(std::move(text), secrets_));
}

void PgSession::RaiseConnection() {
  std::string text = PQerrorMessage(conn_);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  Raise(kDbOther, Scrub("The connection to the PostgreSQL server failed: " + text, secrets_));
}

void PgSession::Exec(const std::string& sql) {
  Result r(PQexec(conn_, sql.c_str()));
  if (!r) RaiseConnection();
  if (Failed(r.get())) RaiseFrom(r.get());
}

void PgSession::Command(const std::string& sql) {
  Exec(begin_pending_ ? "BEGIN;" + sql : sql);
  begin_pending_ = false;
}

bool PgSession::InTransaction() const { return begin_pending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS; }

ResultSet PgSession::Run(const std::string& sql) {
  if (!InTransaction()) {
    Result r(PQexec(conn_, sql.c_str()));
    if (!r) RaiseConnection();
    if (Failed(r.get())) RaiseFrom(r.get());
    if (PQresultStatus(r.get()) == PGRES_EMPTY_QUERY) return {};
    return ToResultSet(conn_, r.get(), *catalog_);
  }

  // One round trip: the guard, the statement, and the guard's release. The
  // newline ends a trailing "--" comment of the statement.
  const bool begin = begin_pending_;
  std::string guarded = std::string(begin ? "BEGIN;" : "") + "SAVEPOINT " + kGuard + ";" + sql +
                        "\n;RELEASE SAVEPOINT " + kGuard;
  if (!PQsendQuery(conn_, guarded.c_str())) RaiseConnection();
  std::vector<Result> results;
  while (PGresult* r = PQgetResult(conn_)) results.emplace_back(r);
  if (begin) {
    // BEGIN's own result; should BEGIN itself have failed, the rest did not run.
    if (!results.empty() && !Failed(results.front().get())) {
      begin_pending_ = false;
      results.erase(results.begin());
    }
  }
  for (auto& r : results) {
    if (!Failed(r.get())) continue;
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      // Should the undo fail as well, the transaction stays failed and its
      // COMMIT reports that.
      const std::string undo = std::string("ROLLBACK TO SAVEPOINT ") + kGuard + ";RELEASE SAVEPOINT " + kGuard;
      Result undone(PQexec(conn_, undo.c_str()));
    }
    RaiseFrom(r.get());
  }
  if (results.empty()) RaiseConnection();
  // Results: SAVEPOINT, the statement, RELEASE; an empty statement has none.
  if (results.size() < 3 || PQresultStatus(results[1].get()) == PGRES_EMPTY_QUERY) return {};
  return ToResultSet(conn_, results[1].get(), *catalog_);
}

void PgSession::Begin() {
  if (InTransaction()) Raise(kDbOther, "A transaction is already open on this session");
  begin_pending_ = true;
}

void PgSession::Commit() {
  if (begin_pending_) {  // nothing ran: nothing to commit
    begin_pending_ = false;
    return;
  }
  Result r(PQexec(conn_, "COMMIT"));
  if (!r) RaiseConnection();
  if (Failed(r.get())) RaiseFrom(r.get());
  // A transaction in the failed state is rolled back by COMMIT; say so.
  if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
    Raise(kDbOther, "The transaction was rolled back because a statement in it failed");
}

void PgSession::Rollback() {
  if (begin_pending_) {
    begin_pending_ = false;
    return;
  }
  timeout_ = -1;  // a SET inside the transaction is undone with it
  Command("ROLLBACK");
}

void PgSession::Savepoint(const std::string& name) { Command("SAVEPOINT " + name); }
void PgSession::ReleaseSavepoint(const std::string& name) { Command("RELEASE SAVEPOINT " + name); }
void PgSession::RollbackToSavepoint(const std::string& name) {
  timeout_ = -1;
  Command("ROLLBACK TO SAVEPOINT " + name);
}

void PgSession::SetCommandTimeout(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds == timeout_) return;
  // Before a pending BEGIN, so that the setting outlives the transaction.
  Exec("SET statement_timeout = " + std::to_string(static_cast<int64_t>(seconds) * 1000));
  timeout_ = seconds;
}

bool PgSession::Healthy() const {
  // An idle session receives nothing (the backend listens for no
  // notifications): anything readable is the server ending the connection
  // (a terminated backend, a shutdown), seen here instead of on the next
  // statement.
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  pollfd p{PQsocket(conn_), POLLIN, 0};
  if (p.fd < 0) return false;
  return ::poll(&p, 1, 0) == 0;
}

bool PgSession::Reset() {
  begin_pending_ = false;
  if (!Healthy()) return false;
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    timeout_ = -1;
    Result r(PQexec(conn_, "ROLLBACK"));
  }
  ForgetLevels();
  return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

}  // namespace erp::data::pg
