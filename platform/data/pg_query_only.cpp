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

ResultSet PgSession::RunQuery(const std::string& sql) {
  const bool outside = !InTransaction();
  const bool begin = begin_pending_;
  std::vector<std::string> steps;
  if (outside) {
    steps = {"BEGIN READ ONLY", sql, "ROLLBACK"};
  } else {
    if (begin) steps.push_back(begin_statement_);
    steps.push_back(std::string("SAVEPOINT ") + kQuerySavepoint);
    steps.push_back("SET TRANSACTION READ ONLY");
    steps.push_back(sql);
    steps.push_back(std::string("ROLLBACK TO SAVEPOINT ") + kQuerySavepoint);
    steps.push_back(std::string("RELEASE SAVEPOINT ") + kQuerySavepoint);
  }
  const size_t query = outside ? 1 : (begin ? 3 : 2);

  std::vector<const char*> texts;
  for (const std::string& step : steps) texts.push_back(step.c_str());
  // Each step's first result is its own; a step without one was lost with
  // the connection.
  std::vector<Result> results;
  bool lost = false;
  for (auto& list : Pipeline(texts)) {
    lost = lost || list.empty();
    if (!list.empty()) results.emplace_back(list.front());
    for (size_t i = 1; i < list.size(); ++i) PQclear(list[i]);
  }
  if (lost || PQstatus(conn_) != CONNECTION_OK) RaiseConnection();

  // The first step that failed; those after it did not run.
  const PGresult* failed = nullptr;
  size_t failed_at = 0;
  for (size_t i = 0; i < results.size() && !failed; ++i)
    if (Failed(results[i].get())) {
      failed = results[i].get();
      failed_at = i;
    }
  if (begin && (!failed || failed_at > 0)) begin_pending_ = false;  // BEGIN ran
  if (failed) {
    // Undo what the failure left open; should that fail too, the session's
    // next user finds it out (the pool resets a session between users).
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      const std::string undo =
          outside ? std::string("ROLLBACK")
                  : std::string("ROLLBACK TO SAVEPOINT ") + kQuerySavepoint + ";RELEASE SAVEPOINT " + kQuerySavepoint;
      Result undone(PQexec(conn_, undo.c_str()));
    }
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
  if (PQresultStatus(results[query].get()) != PGRES_TUPLES_OK)
    Raise(kDbSyntax, "Only a query may be run here: the statement returns no rows");
  return ToResultSet(conn_, results[query].get(), *catalog_);
}

}  // namespace erp::data::pg
