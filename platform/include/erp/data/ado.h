// The ADO-style constants of the data layer: cursor locations, cursor and
// lock types, command options, object states, field type codes, and the
// error numbers that database failures are reported with.
#pragma once

#include <cstdint>

namespace erp::data {

enum CursorLocationEnum : int32_t { adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum : int32_t {
  adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3,
};
enum LockTypeEnum : int32_t {
  adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum CommandOptionEnum : int32_t {
  adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adConnectUnspecified = -1,
  // This layer's own option bit for Recordset::Open: the text must be a
  // query that writes nothing (a statement the client handed in).
  adCmdQueryOnly = 0x40000000,
};
enum ObjectStateEnum : int32_t { adStateClosed = 0, adStateOpen = 1 };
enum FilterGroupEnum : int32_t { adFilterNone = 0 };

// Field type codes.
enum DataTypeEnum : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBoolean = 11,
  adVariant = 12,
  adBigInt = 20,
  adVarChar = 200,
  adVarWChar = 202,
  adLongVarWChar = 203,
};

// Error numbers of database failures; the text is the engine's own.
enum DbError : int32_t {
  kDbSyntax = -2147217900,      // syntax error, unknown table or column
  kDbConstraint = -2147217873,  // constraint violation (key, not null, check)
  kDbOther = -2147467259,       // any other engine failure
  kDbNoTransaction = -2147168242,  // CommitTrans / RollbackTrans without a transaction
};

}  // namespace erp::data
