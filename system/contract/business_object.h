// The business-object contract: the settings and error properties every
// business class begins with, the first-call initialisation, the status
// result, the error trap, and the steps Read, Update, Insert and Delete share
// (count check, rights test, owner rule, column template, statement
// builders, transactions). A class that keeps one table is a TableDef plus
// the steps that are its own (table_class.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/object.h"
#include "mdlcmg.h"

namespace erp::contract {

// The messages of the contract.
enum Msg : int32_t {
  kMsgFieldsMismatch = 10000002,
  kMsgNotFound = 10000003,
  kMsgExists = 10000004,
  kMsgPowerLimited = 10000016,
  kMsgInUse = 10000113,
};

// Status results of the operations.
inline const Variant kOk = Variant(100.0f);
inline const Variant kFailed = Variant(0.0f);
// The failure value of an operation that returns a recordset or an object.
inline const Variant kNothing = Variant(ObjectPtr());

// The rights an operation needs.
enum class Right { Update, Insert, Delete, Approve, Unapprove, Cancel, Finish };

// The right a status word selects ("APPROVED", "UNAPPROVED", "CANCEL",
// "FINISHED", compared exactly), or a plain update.
Right RightOfStatusWord(std::string_view word);

// Thrown to end an operation with its failure result once the operation
// has reported its message: the status-result counterpart of an early return.
struct Refused {};

std::string Fill(std::string_view fragment, const std::vector<Variant>& keys, std::string_view database_kind);

class BusinessObject {
 public:
  explicit BusinessObject(bool empty_database_kind = false)
      : system_database(empty_database_kind ? "" : "MSACCESS") {}

  // Settings and error properties, in the contract's interface order.
  std::string language;
  std::string system_database;
  std::string user_id;
  std::string connection_string;
  ErrState err;
  int16_t init_done = 0;

  // An object of another library that the first call creates, after the
  // shared objects, and hands the named settings of this object in the
  // order given; it is kept for this object's life. Empty progid: none.
  struct FirstCallObject {
    std::string progid;
    std::vector<std::string> settings = {"Language", "ConnectionString", "SystemDatabase", "UserID"};
  };
  FirstCallObject first_call;
  ObjectPtr first_call_object;

  // The prologue: the first-call initialisation, then the error cleared.
  void Prologue();
  void InitOnce();

  // Reports catalog message n (number and the shared catalog's text).
  void Message(int32_t n);
  [[noreturn]] void Refuse(int32_t n) { Message(n); throw Refused{}; }

  // The count check of Update and Insert: at least one name and as many
  // values as names, else message 10000002.
  void CountCheck(const Variant& names, const Variant& values);

  // One operation's database objects: a connection opened at most once and
  // one recordset reused for its queries. Released at the end of the call,
  // and a transaction left open is rolled back with the connection.
  struct Op {
    std::shared_ptr<data::Connection> cn = std::make_shared<data::Connection>();
    std::shared_ptr<data::Recordset> rs = std::make_shared<data::Recordset>();
    ~Op();
  };
  void OpenIfClosed(Op& op) const;
  // Opens a query on the operation's recordset (closing its last one):
  // server side, static (or the cursor given), read-only.
  data::Recordset& Query(Op& op, const std::string& sql, int cursor_type = data::adOpenStatic) const;
  void Execute(Op& op, const std::string& sql) const;

  // The rights test: PowerCheck with the program code, then the flag of
  // the right. A missing update or delete right may be made up by the owner
  // rule with owner_sql (on the operation's connection); a refusal reports
  // 10000016. With refusal_from_rights an Insert copies the rights
  // object's error instead.
  void RequireRight(Op& op, const std::string& program, Right right, const std::string& owner_sql = "",
                    int owner_cursor = data::adOpenForwardOnly, bool refusal_from_rights = false);
  // The owner rule alone.
  void OwnerRule(Op& op, const std::string& owner_sql, int cursor_type);

  // The statement builders of the shared rights object, with the column
  // template open on the operation's recordset; a builder error is copied
  // and ends the operation.
  std::string BuildUpdate(Op& op, const std::string& table, const Variant& names, const Variant& values);
  std::string BuildInsert(Op& op, const std::string& table, const Variant& names, const Variant& values);

  // Copies another object's error when its number is not 0; true when it did.
  bool CopyError(Object& from);

  // The error trap: runs an operation body, turning a run-time error into
  // the failure value with ErrNumber and ErrDescription set.
  template <class F>
  Variant Trapped(F&& body, Variant failure = kFailed) {
    try {
      return body();
    } catch (const Refused&) {
      return failure;
    } catch (...) {
      err.SetFromCurrentException();
      return failure;
    }
  }
  // The frame of a hand-written Update or Insert: inside the error trap,
  // the prologue and the count check, then `body` on the operation's
  // database objects; the connection is closed after it and the result is
  // the status OK. `body` ends the operation early by Refuse or an error.
  template <class F>
  Variant Writing(const Variant& names, const Variant& values, F&& body) {
    return Trapped([&] {
      Prologue();
      CountCheck(names, values);
      Op op;
      body(op);
      op.cn->Close();
      return kOk;
    });
  }
  // The trap of the late-bound call around every operation: records the
  // error being handled when it escaped the operation's own trap (an
  // argument that does not convert, a step before the operation's trap).
  // Call only inside a catch block.
  void RecordEscaped() {
    try {
      throw;
    } catch (const Refused&) {
    } catch (...) {
      err.SetFromCurrentException();
    }
  }
  // The rollback trap: an error inside the body rolls the transaction back
  // and closes the connection before it is reported.
  template <class F>
  void InTransaction(Op& op, F&& body, bool rollback = true) {
    op.cn->BeginTrans();
    try {
      body();
      op.cn->CommitTrans();
    } catch (...) {
      if (rollback) {
        op.cn->RollbackTrans();
        op.cn->Close();
      }
      throw;
    }
  }

  // Inside the operation's transaction: the writers of one owner's rows
  // (`rows` names the set, the owner key is taken without regard to case,
  // as the key columns compare) follow one another, the next one waiting
  // until the first commits and then seeing what it wrote. PostgreSQL needs
  // it where a writer reads rows, or deletes them, and writes them anew;
  // SQLite's writing transactions already exclude each other.
  static void LockOwner(Op& op, std::string_view rows, const std::string& owner);

  // Fill with this object's database kind, so that the fragments of a
  // business class may hold date keys ("{0:d}").
  std::string Fill(std::string_view fragment, const std::vector<Variant>& keys) const {
    return contract::Fill(fragment, keys, system_database);
  }

  ObjectPtr Messages() const { return SharedObject(SharedSlot::Messages); }
  ObjectPtr Rights() const { return SharedObject(SharedSlot::Rights); }
  ObjectPtr Services() const { return SharedObject(SharedSlot::Services); }
};

// Declares the six contract members of a business class T (derived from
// BusinessObject) in their interface order, and its error trap: every
// operation reports an error as its failure value (the status result 0
// unless the operation declares another with fails_with) with ErrNumber and
// ErrDescription set.
template <class T>
void DescribeContract(ClassBuilder<T>& b) {
  b.trap([](T& o) { o.RecordEscaped(); }, kFailed);
  b.setting("Language", &T::language);
  b.setting("SystemDatabase", &T::system_database);
  b.get("ErrNumber", [](T& o, Args&) { return Variant(o.err.number); });
  b.get("ErrDescription", [](T& o, Args&) { return Variant(o.err.description); });
  b.setting("UserID", &T::user_id);
  b.setting("ConnectionString", &T::connection_string);
}

// Where a Read hands the row's columns.
enum class ReadInto {
  Given,         // appended to the caller's collections
  NewWhenFound,  // two new collections when a row is found; a miss leaves the caller's
  New,           // two new collections, empty ones on a miss
};

// The hand-over of a Read: the name and value of every column of the first
// row of a non-empty recordset, appended to the two collections in column
// order (after a move to the last row and back, as the Reads do).
void AppendFirstRow(data::Recordset& rs, const Variant& names, const Variant& values);

// Fills "{0}", "{1}" ... in a statement fragment with the keys as the bodies
// of text literals (single quotes doubled) and "{0:n}" with a key as a
// number literal (which must read as a number).
std::string Fill(std::string_view fragment, const std::vector<Variant>& keys);
// The same, and "{0:d}" with a key as the date literal of the database kind
// (DateLiteral: the key must read as a date). The two-argument form raises 5
// on "{0:d}", having no kind.
std::string Fill(std::string_view fragment, const std::vector<Variant>& keys, std::string_view database_kind);

}  // namespace erp::contract
