// Recordset, Fields and Field: fully materialised results with ADO's
// navigation, sorting, cloning and in-memory editing. Clones share their
// rows (a row deleted through one is gone for all) but keep a cursor and a
// sort of their own. A detached recordset (ActiveConnection = Nothing) or
// one built from Fields.Append takes new rows and values in memory only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "erp/data/ado.h"
#include "erp/data/backend.h"
#include "erp/object.h"

// <cstdio>'s EOF macro would swallow Recordset::EOF(); C++ code reads the
// end of a stream through std::char_traits<char>::eof() instead.
#undef EOF

namespace erp::data {

// The order of Recordset.Sort, for code that searches a sorted recordset:
// Null first, then numbers, dates, and texts by character code (letter case
// included). Returns -1, 0 or 1.
int SortCompare(const Variant& a, const Variant& b);

class Connection;
struct CursorState;
struct CursorSlot;  // the recordset's current CursorState, for its Fields collection

// One column of a recordset; its Value is that of the current row.
class Field : public Dispatchable<Field> {
 public:
  static void Describe(ClassBuilder<Field>& b);
  Field(std::shared_ptr<CursorState> cursor, int index) : cursor_(std::move(cursor)), index_(index) {}

  const std::string& Name() const;
  // Raises 3021 at BOF or EOF or on a deleted row, 3704 when closed.
  const Variant& Value() const;
  // Converts to the field's type; 3251 when the recordset takes no edits.
  void SetValue(const Variant& v);
  int32_t Type() const;
  int32_t DefinedSize() const;
  Variant DefaultValue() override { return Value(); }

 private:
  std::shared_ptr<CursorState> cursor_;
  int index_;
};

class Fields : public Dispatchable<Fields> {
 public:
  static void Describe(ClassBuilder<Fields>& b);
  explicit Fields(std::shared_ptr<CursorSlot> slot) : slot_(std::move(slot)) {}
  int32_t Count() const;
  // By 0-based position or by name (ignoring case, the first of equal
  // names); raises 3265 when there is none.
  std::shared_ptr<Field> Item(const Variant& index);
  // Defines a column of a recordset that is not open yet (3705 when open).
  void Append(std::string name, int32_t type, int32_t defined_size = 0);

 private:
  std::shared_ptr<CursorSlot> slot_;
};

class Recordset : public Dispatchable<Recordset> {
 public:
  static void Describe(ClassBuilder<Recordset>& b);
  Recordset();
  ~Recordset() override;

  // source: a statement; connection: a Connection object or a connection
  // string (Missing: the ActiveConnection set before). With no source and
  // appended fields, opens an empty standalone recordset.
  void Open(const Variant& source, const Variant& connection = Variant::Missing(),
            int32_t cursor_type = adOpenUnspecified, int32_t lock_type = adLockUnspecified,
            int32_t options = adCmdUnspecified);
  void Open(std::string_view sql, const std::shared_ptr<Connection>& connection,
            int32_t cursor_type = adOpenForwardOnly, int32_t lock_type = adLockReadOnly,
            int32_t options = adCmdUnspecified);
  // An open recordset over a result; used by Connection.Execute.
  void Attach(ResultSet result, std::shared_ptr<Connection> connection, int32_t cursor_type, int32_t lock_type);
  void Close();
  int32_t State() const;

  bool EOF() const;
  bool BOF() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(int32_t n);
  // -1 for a server-side forward-only cursor, as ADO reports it.
  int32_t RecordCount() const;

  int32_t FieldCount() const;
  data::Field& Field(int32_t index);           // 0-based; 3265 when out of range
  data::Field& Field(std::string_view name);   // 3265 when there is none
  std::shared_ptr<data::Fields> FieldsObject();

  // Comma-separated keys, each "NAME [ASC|DESC]"; stable; "" restores the
  // order of the result.
  const std::string& Sort() const;
  void SetSort(std::string_view keys);
  void AddNew();
  void Update() {}
  void Delete();
  std::shared_ptr<Recordset> Clone(int32_t lock_type = adLockUnspecified);

  std::shared_ptr<Connection> ActiveConnection() const { return connection_; }
  void SetActiveConnection(std::shared_ptr<Connection> connection);

  int32_t CursorLocation() const { return cursor_location_; }
  void SetCursorLocation(int32_t location);
  int32_t CursorType() const { return cursor_type_; }
  void SetCursorType(int32_t type);
  int32_t LockType() const { return lock_type_; }
  void SetLockType(int32_t type);

 private:
  CursorState& open_state() const;  // raises 3704 when closed

  void Sync();   // passes lock type and connection to the cursor state

  void SetState(std::shared_ptr<CursorState> state);

  std::shared_ptr<CursorState> state_;
  std::shared_ptr<CursorSlot> slot_;
  std::vector<data::Field> fields_;  // made together on first use, per open
  std::shared_ptr<Connection> connection_;
  int32_t cursor_location_ = adUseServer;
  int32_t cursor_type_ = adOpenForwardOnly;
  int32_t lock_type_ = adLockReadOnly;
};

}  // namespace erp::data
