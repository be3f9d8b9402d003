// The query-only run of a PostgreSQL session (adCmdQueryOnly). The query
// travels alone in the extended query protocol, which takes exactly one
// statement, so no text the client hid from the tokenizer can become a
// second one; and it runs in a read-only transaction rolled back afterwards
// (inside the caller's transaction: a savepoint set read-only and rolled
// back), so the server refuses anything in it that writes. The steps go in
// one pipeline: one round trip, as a plain statement takes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "erp/error.h"
#include "pg_session.h"

namespace erp::data::pg {
namespace {

constexpr const char* kQuerySavepoint = "erp_query";

}  // namespace

PgSession::Outcome PgSession::AttemptQuery(const Plan& plan) {
  const bool outside = !InTransaction();
  const bool begin = begin_pending_;
  const std::string savepoint = std::string("SAVEPOINT ") + kQuerySavepoint;
  const std::string undo_savepoint = std::string("ROLLBACK TO SAVEPOINT ") + kQuerySavepoint;
  const std::string release = std::string("RELEASE SAVEPOINT ") + kQuerySavepoint;
  std::vector<Step> steps;
  size_t query = 0;
  if (outside) {
    steps.emplace_back("BEGIN READ ONLY");
    query = AddSteps(steps, plan);
    steps.emplace_back("ROLLBACK");
  } else {
    if (begin) steps.emplace_back(begin_statement_.c_str());
    steps.emplace_back(savepoint.c_str());
    steps.emplace_back("SET TRANSACTION READ ONLY");
    query = AddSteps(steps, plan);
    steps.emplace_back(undo_savepoint.c_str());
    steps.emplace_back(release.c_str());
  }
  const size_t first = plan.parse ? query - 1 : query;

  // Each step's first result is its own; a step without one was lost with
  // the connection.
  std::vector<Result> results;
  bool lost = false;
  for (auto& list : Pipeline(steps)) {
    lost = lost || list.empty();
    if (!list.empty()) results.emplace_back(list.front());
    for (size_t i = 1; i < list.size(); ++i) PQclear(list[i]);
  }
  if (lost || PQstatus(conn_) != CONNECTION_OK) RaiseConnection();

  // The first step that failed; those after it did not run.
  Outcome out;
  size_t failed_at = 0;
  for (size_t i = 0; i < results.size() && !out.failure; ++i)
    if (Failed(results[i].get())) {
      out.failure = std::move(results[i]);
      failed_at = i;
    }
  if (begin && (!out.failure || failed_at > 0)) begin_pending_ = false;  // BEGIN ran
  if (!out.failure) {
    out.result = std::move(results[query]);
    return out;
  }
  out.statement_failed = failed_at >= first && failed_at <= query;
  out.parse_failed = plan.parse && failed_at == first;
  // Undo what the failure left open; should that fail too, the session's
  // next user finds it out (the pool resets a session between users).
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
    const std::string undo = outside ? std::string("ROLLBACK") : undo_savepoint + ";" + release;
    Result undone(PQexec(conn_, undo.c_str()));
  }
  return out;
}

ResultSet PgSession::RunQuery(const std::string& sql) {
  Outcome o = MayChangeSettings(sql) ? AttemptQuery(Plan{&sql})
                                     : RunPrepared(sql, &PgSession::AttemptQuery);
  if (const PGresult* failed = o.failure.get()) {
    // The server's refusal of a write in the read-only transaction is this
    // layer's refusal of a statement that is no query.
    const char* state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
    if (!state || std::string_view(state) != "25006") RaiseFrom(failed);
    try {
      RaiseFrom(failed);
    } catch (const RuntimeError& e) {
      Raise(kDbSyntax, "Only a query may be run here: " + e.description());
    }
  }
  if (PQresultStatus(o.result.get()) != PGRES_TUPLES_OK)
    Raise(kDbSyntax, "Only a query may be run here: the statement returns no rows");
  return ToResultSet(conn_, o.result.get(), *catalog_);
}

}  // namespace erp::data::pg
