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
  for (size_t i = 0; i + w.size() <= sql.size(); ++i)
    if (vb::IEquals(sql.substr(i, w.size()), w)) return true;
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

std::vector<std::vector<PGresult*>> PgSession::Pipeline(const std::vector<const char*>& statements) {
  if (!PQenterPipelineMode(conn_)) RaiseConnection();
  bool sent = true;
  for (const char* st : statements)
    sent = sent && PQsendQueryParams(conn_, st, 0, nullptr, nullptr, nullptr, nullptr, 0);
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

ResultSet PgSession::Run(const std::string& sql) {
  if (IsCopy(sql)) Raise(kDbSyntax, "COPY statements are not accepted; rows are written with INSERT");
  if (MayChangeSettings(sql)) settings_touched_ = true;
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
  if (!InTransaction()) {
    Result r(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!r) RaiseConnection();
    if (const ExecStatusType st = PQresultStatus(r.get());
        st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) {
      EndCopy(st);
      Result last;
      while (PGresult* next = PQgetResult(conn_)) last.reset(next);
      Raise(kDbSyntax, "COPY statements are not accepted; rows are written with INSERT");
    }
    if (Failed(r.get())) RaiseFrom(r.get());
    if (PQresultStatus(r.get()) == PGRES_EMPTY_QUERY) return {};
    return ToResultSet(conn_, r.get(), *catalog_);
  }

  // One round trip: the guard, the statement, and the guard's release, in
  // one pipeline.
  const bool begin = begin_pending_;
  const std::string guard = std::string("SAVEPOINT ") + kGuard;
  const std::string release = std::string("RELEASE SAVEPOINT ") + kGuard;
  std::vector<const char*> statements;
  if (begin) statements.push_back(begin_statement_.c_str());
  statements.push_back(guard.c_str());
  statements.push_back(sql.c_str());
  statements.push_back(release.c_str());
  std::vector<std::vector<Result>> results;
  for (auto& list : Pipeline(statements)) {
    results.emplace_back();
    for (PGresult* r : list) results.back().emplace_back(r);
  }
  if (begin) {
    // BEGIN's own result; should BEGIN itself have failed, the rest did not run.
    if (!results.front().empty() && !Failed(results.front().front().get())) begin_pending_ = false;
    results.erase(results.begin());
  }
  // The first failure is the one to report: what follows it was aborted.
  for (auto& list : results) {
    for (auto& r : list) {
      if (!Failed(r.get())) continue;
      if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        // Should the undo fail as well, the transaction stays failed and its
        // COMMIT reports that.
        Result undone(PQexec(conn_, ("ROLLBACK TO SAVEPOINT " + std::string(kGuard)).c_str()));
        Result released(PQexec(conn_, release.c_str()));
      }
      RaiseFrom(r.get());
    }
  }
  // Results: SAVEPOINT, the statement, RELEASE.
  if (results.size() < 3 || results[1].empty() || results[2].empty()) RaiseConnection();
  PGresult* stmt = results[1].front().get();
  if (PQresultStatus(stmt) == PGRES_EMPTY_QUERY) return {};
  return ToResultSet(conn_, stmt, *catalog_);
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
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
    settings_touched_ = false;
    timeout_ = -1;
  }
  ForgetLevels();
  dates_.ForgetMisses();
  return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

}  // namespace erp::data::pg
