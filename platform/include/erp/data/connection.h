// Connection: the ADO connection of the data layer. A logical connection
// is cheap: the backend shares or pools the physical session behind it.
// BeginTrans while the session is already inside a transaction (perhaps the
// caller's, on another Connection of the same thread and database) opens a
// savepoint; Close rolls back the levels this connection left open.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "erp/data/ado.h"
#include "erp/data/backend.h"
#include "erp/object.h"

namespace erp::data {

class Recordset;

class Connection : public Dispatchable<Connection> {
 public:
  static void Describe(ClassBuilder<Connection>& b);
  Connection() = default;
  ~Connection() override;

  // Raises 3705 when already open; a clear error for a malformed string,
  // an unknown provider or a database that cannot be opened.
  void Open(std::string_view connection_string, std::string_view user = "", std::string_view password = "",
            int32_t options = adConnectUnspecified);
  // One statement. A query gives an open recordset (server-side,
  // forward-only, read-only), any other statement a closed one.
  std::shared_ptr<Recordset> Execute(std::string_view sql, int64_t* records_affected = nullptr,
                                     int32_t options = adCmdUnspecified);
  // Returns the nesting level begun (1 for the outermost).
  int32_t BeginTrans();
  // BeginTrans for a transaction that only reads: every statement in it
  // sees the database as it stood at the first (inside an open transaction,
  // a savepoint of that one).
  int32_t BeginSnapshot();
  void CommitTrans();
  void RollbackTrans();
  void Close();

  int32_t State() const { return session_ ? adStateOpen : adStateClosed; }
  int32_t CommandTimeout() const { return command_timeout_; }
  void SetCommandTimeout(int32_t seconds);
  int32_t ConnectionTimeout() const { return connection_timeout_; }
  void SetConnectionTimeout(int32_t seconds) { connection_timeout_ = seconds; }
  int32_t CursorLocation() const { return cursor_location_; }
  void SetCursorLocation(int32_t location);

  // The SQL dialect of the open connection's backend; raises 3709 when closed.
  Dialect dialect() const;
  const std::string& connection_string() const { return text_; }

  // Translates and runs one statement; for Recordset.Open. Raises 3709 when closed.
  ResultSet Run(std::string_view sql);
  // The same for a query that must write nothing (Recordset.Open with
  // adCmdQueryOnly): raises kDbSyntax, before or instead of running it,
  // for any other statement.
  ResultSet RunQuery(std::string_view sql);

  // Inside a transaction: other connections that lock the same key wait
  // until this transaction ends (see Session::LockUntilEnd).
  void LockUntilEnd(std::string_view key) { session().LockUntilEnd(key); }

 private:
  Session& session() const;

  std::string text_;
  Backend* backend_ = nullptr;
  std::shared_ptr<Session> session_;
  std::vector<int> levels_;   // the transaction levels this connection began, outermost first
  int32_t command_timeout_ = 30;
  int32_t connection_timeout_ = 15;
  int32_t cursor_location_ = adUseServer;
};

}  // namespace erp::data
