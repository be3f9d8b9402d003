// The PostgreSQL session: statements over libpq's extended query protocol
// (the server itself then refuses a text holding a second statement),
// transactions, and the per-statement savepoint that keeps a failed
// statement from aborting the transaction around it.
#include "pg_session.h"

#include <poll.h>

#include <cctype>
#include <cstring>

#include "erp/data/translate.h"
#include "erp/error.h"
#include "erp/vb.h"
#include "pg_conninfo.h"

namespace erp::data::pg {

namespace {

// The savepoint around each statement inside a transaction.
constexpr const char* kGuard = "erp_stmt";

}  // namespace

int32_t ErrorNumber(const char* sqlstate) {
  if (!sqlstate || std::strlen(sqlstate) < 2) return kDbOther;
  if (std::strncmp(sqlstate, "42", 2) == 0) return kDbSyntax;     // syntax, unknown table/column/function
  if (std::strncmp(sqlstate, "23", 2) == 0) return kDbConstraint; // key, not null, check, foreign key
  return kDbOther;
}

namespace {

bool Holds(std::string_view sql, std::string_view w) {
  // Run on every statement: the first letter sifts before the comparison.
  const char lo = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  for (size_t i = 0; i + w.size() <= sql.size(); ++i)
    if ((sql[i] == lo || sql[i] == up) && vb::IEquals(sql.substr(i, w.size()), w)) return true;
  return false;
}

// A COPY statement: it would hand the connection to a data stream that no
// caller feeds or reads (and ends a pipeline's connection).
bool IsCopy(std::string_view sql) {
  if (!Holds(sql, "copy")) return false;
  try {
    for (const SqlToken& tok : Tokenize(sql))
      if (tok.kind != SqlToken::Blank) return tok.kind == SqlToken::Word && vb::IEquals(tok.text, "COPY");
  } catch (...) {
  }
  return false;
}

}  // namespace

bool MayChangeSettings(std::string_view sql) {
  // Most statements hold none of the words: no tokenizing for them.
  auto holds = [&](std::string_view w) { return Holds(sql, w); };
  // Only reads and writes of rows leave the session as they found it (a
  // DO block or a procedure may set anything, a CREATE TEMP a table that
  // hides the real one): any other statement marks it.
  size_t b = 0;
  while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b]))) ++b;
  size_t w = b;
  while (w < sql.size() && std::isalpha(static_cast<unsigned char>(sql[w]))) ++w;
  const std::string_view lead = sql.substr(b, w - b);
  if (w < sql.size() && !std::isspace(static_cast<unsigned char>(sql[w])) && sql[w] != '(') return true;
  bool row_statement = false;
  for (const char* r : {"SELECT", "INSERT", "UPDATE", "DELETE"}) row_statement = row_statement || vb::IEquals(lead, r);
  if (!row_statement) return true;
  if (!holds("set") && !holds("discard") && !holds("load") && !holds("temp")) return false;
  std::vector<SqlToken> t;
  try {
    t = Tokenize(sql);
  } catch (...) {
    return true;
  }
  std::string_view first;
  for (const SqlToken& tok : t) {
    if (tok.kind == SqlToken::Blank) continue;
    if (tok.kind != SqlToken::Word) break;
    if (first.empty()) {
      first = tok.text;
      for (const char* w : {"SET", "RESET", "DISCARD", "LOAD", "ALTER", "DO", "CALL"})
        if (vb::IEquals(first, w)) return true;
    }
    if (vb::IEquals(tok.text, "SET_CONFIG") || vb::IEquals(tok.text, "TEMP") || vb::IEquals(tok.text, "TEMPORARY") ||
        (vb::IEquals(tok.text, "SET") && !vb::IEquals(first, "UPDATE")))
      return true;
  }
  return false;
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
  Exec(begin_pending_ ? begin_statement_ + ";" + sql : sql);
  begin_pending_ = false;
}

bool PgSession::InTransaction() const { return begin_pending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS; }

std::vector<std::vector<PGresult*>> PgSession::Pipeline(const std::vector<Step>& statements) {
  if (!PQenterPipelineMode(conn_)) RaiseConnection();
  bool sent = true;
  for (const Step& st : statements) {
    if (!sent) break;
    const int n = st.shape ? static_cast<int>(st.shape->values.size()) : 0;
    switch (st.kind) {
      case Step::Text: sent = PQsendQueryParams(conn_, st.text, 0, nullptr, nullptr, nullptr, nullptr, 0); break;
      case Step::Parse: sent = PQsendPrepare(conn_, st.text, st.shape->text.c_str(), n, st.shape->types.data()); break;
      case Step::Execute:
        sent = PQsendQueryPrepared(conn_, st.text, n, st.shape->pointers.data(), nullptr, nullptr, 0);
        break;
    }
  }
  sent = sent && PQpipelineSync(conn_);
  std::vector<std::vector<PGresult*>> results(statements.size());
  if (sent) {
    // Each statement's results end with a null; the sync point comes last.
    for (auto& list : results)
      while (PGresult* r = PQgetResult(conn_)) {
        list.push_back(r);
        EndCopy(PQresultStatus(r));
      }
    for (;;) {
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        if (PQstatus(conn_) != CONNECTION_OK) break;
        continue;
      }
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
  }
  PQexitPipelineMode(conn_);
  if (!sent) {
    for (auto& list : results)
      for (PGresult* r : list) PQclear(r);
    RaiseConnection();
  }
  return results;
}

void PgSession::EndCopy(ExecStatusType status) {
  // A COPY hands the connection to a data stream: end it at once, so that
  // the statement fails or ends and the connection answers again.
  if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
    PQputCopyEnd(conn_, "COPY is not accepted by the data layer");
  } else if (status == PGRES_COPY_OUT) {
    char* row = nullptr;
    while (PQgetCopyData(conn_, &row, 0) > 0) PQfreemem(row);
  }
}

namespace {

// A failure of a kept prepared statement that the same statement prepared
// anew may not meet: the server no longer holds it, or the tables it was
// planned on changed (another row type, a column's type, a table dropped
// and made again). What it meets then is the statement's own answer.
bool MayBeStale(const PGresult* failure) {
  const char* state = PQresultErrorField(failure, PG_DIAG_SQLSTATE);
  if (!state) return false;
  const std::string_view s(state);
  return s == "26000" || s == "0A000" || s.substr(0, 2) == "42";
}

// DISCARD ALL and DEALLOCATE drop the session's prepared statements.
bool DropsPrepared(std::string_view sql) {
  size_t b = 0;
  while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b]))) ++b;
  size_t w = b;
  while (w < sql.size() && std::isalpha(static_cast<unsigned char>(sql[w]))) ++w;
  const std::string_view lead = sql.substr(b, w - b);
  return vb::IEquals(lead, "DISCARD") || vb::IEquals(lead, "DEALLOCATE");
}

// Deallocations wait for this many dropped statements, so that a session
// running more shapes than it keeps pays a round trip per batch.
constexpr size_t kStaleBatch = 16;

}  // namespace

size_t PgSession::AddSteps(std::vector<Step>& steps, const Plan& plan) {
  if (!plan.shape) {
    steps.emplace_back(plan.sql->c_str());
  } else {
    if (plan.parse) steps.emplace_back(Step::Parse, plan.name->c_str(), plan.shape);
    steps.emplace_back(Step::Execute, plan.name->c_str(), plan.shape);
  }
  return steps.size() - 1;
}

PgSession::Outcome PgSession::RunPrepared(const std::string& sql, Outcome (PgSession::*attempt)(const Plan&)) {
  StatementShape shape;
  if (!ShapeOf(sql, shape)) return (this->*attempt)(Plan{&sql});
  if (const StatementCache::Entry* kept = statements_.Find(shape.key)) {
    if (kept->name.empty()) return (this->*attempt)(Plan{&sql});
    const std::string name = kept->name;
    Outcome o = (this->*attempt)(Plan{&sql, &shape, &name, false});
    if (!o.failure || !o.statement_failed || !MayBeStale(o.failure.get())) return o;
    statements_.Forget(shape.key);
  }
  const std::string name = statements_.NewName();
  Outcome o = (this->*attempt)(Plan{&sql, &shape, &name, true});
  if (!o.parse_failed) {
    // Parsed, whether the run then succeeded or not: the server holds it.
    if (!o.failure || o.statement_failed) statements_.Add(shape.key, name);
    return o;
  }
  // The server would not prepare the shape (a parameter that nothing
  // types, where the literal is text): the statement as written answers,
  // and answers next time too.
  Outcome written = (this->*attempt)(Plan{&sql});
  if (!written.failure) statements_.Add(shape.key, {});
  return written;
}

PgSession::Outcome PgSession::Attempt(const Plan& plan) {
  Outcome out;
  auto take = [&out](Result r) {
    if (Failed(r.get())) {
      out.failure = std::move(r);
      out.statement_failed = true;
    } else {
      out.result = std::move(r);
    }
  };
  if (!InTransaction() && !plan.parse) {
    const std::string& sql = *plan.sql;
    Result r(plan.shape ? PQexecPrepared(conn_, plan.name->c_str(), static_cast<int>(plan.shape->values.size()),
                                         plan.shape->pointers.data(), nullptr, nullptr, 0)
                        : PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!r) RaiseConnection();
    if (const ExecStatusType st = PQresultStatus(r.get());
        st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) {
      EndCopy(st);
      Result last;
      while (PGresult* next = PQgetResult(conn_)) last.reset(next);
      Raise(kDbSyntax, "COPY statements are not accepted; rows are written with INSERT");
    }
    take(std::move(r));
    return out;
  }

  // One round trip: inside a transaction the guard, the statement, and the
  // guard's release; outside one a new statement's parse and its run.
  const bool inside = InTransaction();
  const bool begin = begin_pending_;
  const std::string guard = std::string("SAVEPOINT ") + kGuard;
  const std::string release = std::string("RELEASE SAVEPOINT ") + kGuard;
  std::vector<Step> steps;
  if (begin) steps.emplace_back(begin_statement_.c_str());
  if (inside) steps.emplace_back(guard.c_str());
  const size_t first = steps.size();
  const size_t at = AddSteps(steps, plan);
  if (inside) steps.emplace_back(release.c_str());
  std::vector<std::vector<Result>> results;
  for (auto& list : Pipeline(steps)) {
    results.emplace_back();
    for (PGresult* r : list) results.back().emplace_back(r);
  }
  // BEGIN's own result; should BEGIN itself have failed, the rest did not run.
  if (begin && !results.front().empty() && !Failed(results.front().front().get())) begin_pending_ = false;
  // The first failure is the one to report: what follows it was aborted.
  for (size_t i = 0; i < results.size(); ++i) {
    for (auto& r : results[i]) {
      if (!Failed(r.get())) continue;
      if (inside && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        // Should the undo fail as well, the transaction stays failed and its
        // COMMIT reports that.
        Result undone(PQexec(conn_, ("ROLLBACK TO SAVEPOINT " + std::string(kGuard)).c_str()));
        Result released(PQexec(conn_, release.c_str()));
      }
      out.statement_failed = i >= first && i <= at;
      out.parse_failed = plan.parse && i + 1 == at;
      out.failure = std::move(r);
      return out;
    }
  }
  for (auto& list : results)
    if (list.empty()) RaiseConnection();
  out.result = std::move(results[at].front());
  return out;
}

void PgSession::DropStale() {
  std::vector<std::string>& stale = statements_.stale();
  if (stale.empty()) return;
  std::string sql;
  for (const std::string& name : stale) sql += "DEALLOCATE " + name + ";";
  stale.clear();
  Result r(PQexec(conn_, sql.c_str()));
  if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) return;
  // One of them was gone already (dropped by a statement of the client's):
  // start afresh with none.
  Result all(PQexec(conn_, "DEALLOCATE ALL"));
  statements_.Clear();
}

ResultSet PgSession::Run(const std::string& sql) {
  if (IsCopy(sql)) Raise(kDbSyntax, "COPY statements are not accepted; rows are written with INSERT");
  const bool settings = MayChangeSettings(sql);
  if (settings) settings_touched_ = true;
  // An earlier statement may have turned it off: the tokenizer, and with it
  // the one-statement rule and every quoted value, reads it on.
  if (const char* scs = PQparameterStatus(conn_, "standard_conforming_strings"); !scs || std::strcmp(scs, "on") != 0)
    Exec("SET standard_conforming_strings = on");
  // Values are sent and read as UTF-8 and dates read in the ISO form: a
  // statement that changed either would garble every later text or date.
  if (const char* enc = PQparameterStatus(conn_, "client_encoding"); !enc || std::strcmp(enc, "UTF8") != 0)
    Exec("SET client_encoding = 'UTF8'");
  if (const char* ds = PQparameterStatus(conn_, "DateStyle"); !ds || std::strncmp(ds, "ISO", 3) != 0)
    Exec("SET DateStyle = ISO, YMD");
  if (statements_.stale().size() >= kStaleBatch && !InTransaction()) DropStale();
  // A statement that may change a setting runs as written: it is seldom
  // run again, and may be one the server will not prepare.
  Outcome o = settings ? Attempt(Plan{&sql}) : RunPrepared(sql, &PgSession::Attempt);
  if (o.failure) RaiseFrom(o.failure.get());
  if (settings && DropsPrepared(sql)) statements_.Clear();
  if (PQresultStatus(o.result.get()) == PGRES_EMPTY_QUERY) return {};
  return ToResultSet(conn_, o.result.get(), *catalog_);
}

void PgSession::LockUntilEnd(std::string_view key) {
  if (!InTransaction()) Raise(kDbOther, "A lock until the transaction ends needs an open transaction");
  std::string literal = "'";
  for (char c : key) {
    if (c == '\0') Raise(kDbSyntax, "A lock key may not hold a NUL character");
    literal += c;
    if (c == '\'') literal += '\'';
  }
  literal += "'";
  Run("SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtextextended(" + literal + ", 0))) AS erp_lock");
}

std::vector<DeclaredColumn> PgSession::ReadColumns() {
  std::vector<DeclaredColumn> out;
  // Outside a pipeline and without the pending BEGIN: a read of the
  // catalog commits nothing and needs no transaction.
  Result r(PQexecParams(conn_,
                        "SELECT c.relname, a.attname, t.typname IN ('timestamp','timestamptz','date','time','timetz') "
                        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                        "JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE c.relkind IN ('r','v','m','p','f') AND a.attnum > 0 AND NOT a.attisdropped "
                        "AND n.nspname NOT IN ('pg_catalog','information_schema') AND pg_table_is_visible(c.oid) "
                        "ORDER BY c.oid, a.attnum",
                        0, nullptr, nullptr, nullptr, nullptr, 0));
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return out;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    out.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1), PQgetvalue(r.get(), i, 2)[0] == 't'});
  return out;
}

void PgSession::Begin() {
  if (InTransaction()) Raise(kDbOther, "A transaction is already open on this session");
  begin_pending_ = true;
  begin_statement_ = "BEGIN";
}

void PgSession::BeginSnapshot() {
  if (InTransaction()) Raise(kDbOther, "A transaction is already open on this session");
  begin_pending_ = true;
  // Every statement of the transaction reads the database as it stood at
  // its first statement.
  begin_statement_ = "BEGIN ISOLATION LEVEL REPEATABLE READ";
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
  // The tokenizer reads literals as the standard says: a backslash is an
  // ordinary character.
  const char* scs = PQparameterStatus(conn_, "standard_conforming_strings");
  if (!scs || std::strcmp(scs, "on") != 0) return false;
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
  if (settings_touched_ && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
    // Every setting back to the connection's own, temporary tables and
    // prepared statements gone. The statement timeout is set again when
    // it is next needed.
    Result r(PQexec(conn_, "DISCARD ALL"));
    // The server dropped the prepared statements with it (or the session is
    // closed): the cache forgets them at the same moment.
    statements_.Clear();
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
    settings_touched_ = false;
    timeout_ = -1;
  } else if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
    DropStale();
  }
  ForgetLevels();
  dates_.ForgetMisses();
  return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

}  // namespace erp::data::pg
