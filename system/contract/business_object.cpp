// The shared steps of the business-object contract.
#include "business_object.h"
#include "table_class.h"
#include "date_literal.h"

#include <cstdio>

#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::contract {

// The comparison is exact, letter case included. Any word not listed, such as "Approved", falls
// back to the Update right.
Right RightOfStatusWord(std::string_view word) {
  if (word == "APPROVED") return Right::Approve;
  if (word == "UNAPPROVED") return Right::Unapprove;
  if (word == "CANCEL") return Right::Cancel;
  if (word == "FINISHED") return Right::Finish;
  return Right::Update;
}

// init_done is set last, so an error on the way leaves it unset and the next call runs all the
// steps again.
void BusinessObject::InitOnce() {
  if (init_done == 1) return;
  InitCommonObjects(language, system_database, connection_string, user_id);
  if (!first_call.progid.empty()) {
    ObjectPtr o = CreateObject(first_call.progid);
    for (const auto& name : first_call.settings) {
      const std::string& value = name == "Language"           ? language
                                 : name == "ConnectionString" ? connection_string
                                 : name == "SystemDatabase"   ? system_database
                                 : name == "UserID"           ? user_id
                                                              : (Raise(kErrInvalidCall), language);
      o->Let(name, Variant(value));
    }
    first_call_object = o;
  }
  init_done = 1;
}

void BusinessObject::Prologue() {
  // err is cleared only after the initialisation has succeeded.
  InitOnce();
  err.Clear();
}

// Records the message and returns, so the caller must end the call itself where needed. The number
// is padded to eight digits: 37 looks up "Msg00000037".
void BusinessObject::Message(int32_t n) {
  char name[24];
  std::snprintf(name, sizeof name, "Msg%08d", n);
  err.Set(n, Messages()->Get(name).ToString());
}

// Names and values pair up by position, so unequal counts are refused, and so are two empty
// collections, which would leave nothing to write.
void BusinessObject::CountCheck(const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  auto v = AsCollection(values);
  if (n->Count() == 0 || n->Count() != v->Count()) Refuse(kMsgFieldsMismatch);
}

BusinessObject::Op::~Op() {
  // Released with the call: an open transaction ends with the connection.
  try {
    // Errors from Close are swallowed because this destructor also runs while an exception such as
    // Refused unwinds, and a second one would end the program.
    if (cn && cn->State() == data::adStateOpen) cn->Close();
  } catch (...) {
  }
}

void BusinessObject::OpenIfClosed(Op& op) const {
  if (op.cn->State() != data::adStateOpen) op.cn->Open(connection_string, "", "", -1);
}

// An Op has a single recordset, so each query closes the result of the one before. Read what you
// need from the returned reference before querying again.
data::Recordset& BusinessObject::Query(Op& op, const std::string& sql, int cursor_type) const {
  if (op.rs->State() == data::adStateOpen) op.rs->Close();
  op.rs->SetCursorLocation(data::adUseServer);
  op.rs->Open(Variant(sql), Variant(op.cn), cursor_type, data::adLockReadOnly, -1);
  return *op.rs;
}

void BusinessObject::Execute(Op& op, const std::string& sql) const { op.cn->Execute(sql); }

void BusinessObject::LockOwner(Op& op, std::string_view rows, const std::string& owner) {
  // Upper-casing gives two spellings of an owner the same lock name: rows "X" with owner "a01"
  // locks "X|A01".
  op.cn->LockUntilEnd(std::string(rows) + "|" + vb::UCase(owner));
}

namespace {
int32_t Flag(Object& rights, const char* name) { return rights.Get(name).ToLong(); }
}  // namespace

// Passes when the row has no ADDBY or names the current user, blanks at the ends aside. A query
// without rows passes too, leaving the missing key to the caller's later statements.
void BusinessObject::OwnerRule(Op& op, const std::string& owner_sql, int cursor_type) {
  OpenIfClosed(op);
  auto& rs = Query(op, owner_sql, cursor_type);
  if (!rs.EOF()) {
    // Where several rows match, the last one alone decides.
    rs.MoveLast();
    Variant addby = rs.Field("ADDBY").Value();
    if (!addby.IsNull() && vb::Trim(addby.ToString()) != vb::Trim(user_id)) {
      Message(kMsgPowerLimited);
      rs.Close();
      op.cn->Close();
      throw Refused{};
    }
  }
  // On success only the recordset is closed. The connection stays open, and the caller's
  // OpenIfClosed then finds it ready.
  rs.Close();
}

// Returns when the right is held and throws otherwise. Only Update and Delete fall back on the
// owner: with CanDelete 0 and Owner 1, users may still delete rows whose ADDBY is their own.
void BusinessObject::RequireRight(Op& op, const std::string& program, Right right, const std::string& owner_sql,
                                  int owner_cursor, bool refusal_from_rights) {
  ObjectPtr rights = Rights();
  // This call has to come first, as the flags read below are its result for this program.
  rights->Call("PowerCheck", {Variant(program)});
  auto owner_or_refuse = [&] {
    if (Flag(*rights, "Owner") == 1 && !owner_sql.empty()) OwnerRule(op, owner_sql, owner_cursor);
    else Refuse(kMsgPowerLimited);
  };
  switch (right) {
    case Right::Update:
      if (Flag(*rights, "CanUpdate") != 1) owner_or_refuse();
      return;
    case Right::Delete:
      if (Flag(*rights, "CanDelete") != 1) owner_or_refuse();
      return;
    case Right::Insert:
      // Any positive value grants Insert, while the other rights need exactly 1.
      if (Flag(*rights, "CanInsert") > 0) return;
      if (refusal_from_rights) {
        err.Set(rights->Get("ErrNumber").ToDouble(), rights->Get("ErrDescription").ToString());
        throw Refused{};
      }
      // There is no return after this because Refuse leaves by an exception; if it came back,
      // control would run on into the Approve case.
      Refuse(kMsgPowerLimited);
    case Right::Approve:
      if (Flag(*rights, "CanApproved") != 1) Refuse(kMsgPowerLimited);
      return;
    case Right::Unapprove:
      if (Flag(*rights, "CanUnapproved") != 1) Refuse(kMsgPowerLimited);
      return;
    case Right::Cancel:
      if (Flag(*rights, "CanCancel") != 1) Refuse(kMsgPowerLimited);
      return;
    case Right::Finish:
      if (Flag(*rights, "CanFinished") != 1) Refuse(kMsgPowerLimited);
      return;
  }
}

// Number 0 means no error, and err then stays untouched.
bool BusinessObject::CopyError(Object& from) {
  double n = from.Get("ErrNumber").ToDouble();
  if (n == 0) return false;
  err.Set(n, from.Get("ErrDescription").ToString());
  return true;
}

namespace {
// Expects op.rs to be open on the table, since the builder receives it along with the names and
// values. The recordset is closed on either outcome, the connection only on a refusal.
std::string Build(BusinessObject& self, BusinessObject::Op& op, const char* builder, const std::string& table,
                  const Variant& names, const Variant& values) {
  ObjectPtr rights = self.Rights();
  Args a{Variant(table), names, values, Variant(op.rs)};
  std::string sql = rights->Call(builder, a).ToString();
  // The builder reports errors through its properties, so they must be checked before its text is
  // used.
  if (self.CopyError(*rights)) {
    op.rs->Close();
    op.cn->Close();
    throw Refused{};
  }
  op.rs->Close();
  return sql;
}
}  // namespace

std::string BusinessObject::BuildUpdate(Op& op, const std::string& table, const Variant& names,
                                        const Variant& values) {
  return Build(*this, op, "GetUpdateSQL", table, names, values);
}

std::string BusinessObject::BuildInsert(Op& op, const std::string& table, const Variant& names,
                                        const Variant& values) {
  return Build(*this, op, "GetInsertSQL", table, names, values);
}

void AppendFirstRow(data::Recordset& rs, const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  // Both moves need at least one row, so callers test EOF first.
  rs.MoveLast();
  rs.MoveFirst();
  // Name and value go in turn, as the client's own loop adds them: when the
  // value parameter is no collection, the names added before the error stay.
  std::shared_ptr<Collection> v;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    n->Add(Variant(rs.Field(i).Name()));
    if (!v) v = AsCollection(values);
    v->Add(rs.Field(i).Value());
  }
}

TableDef OneKeyTable(std::string class_name, std::string table, std::string key_column, std::string key_param,
                     std::string program, KeyName spelled) {
  // This is a reference to the parameter, which is why table is moved into the definition only at
  // the end, after every statement has been built.
  const std::string& t = table;
  const std::string where = key_column + "='{0}'";
  // Only the read, update and exists statements use the chosen spelling; the owner and delete
  // statements keep the plain column name.
  const std::string named = (spelled == KeyName::Bracketed ? "[" + key_column + "]" : key_column) + "='{0}'";
  TableDef d{
      .class_name = std::move(class_name),
      .program = std::move(program),
      .keys = {std::move(key_param)},
      .owner = "Select ADDBY from " + t + " WHERE " + where,
      .read = {.sql = "Select * From " + t + " Where " + named},
      .update = {.column_template = "Select top 1 * From " + t, .where = " Where " + named},
      .insert = {.exists = "Select * From " + t + " where " + named},
      .remove = {.statements = {"Delete From " + t + " Where " + where}},
  };
  d.table = std::move(table);
  return d;
}

TableDef OneKeyList(std::string class_name, const std::string& table, const std::string& key_column,
                    std::string key_param, std::string program) {
  // Starts from the common definition and overrides the differences, so a change to OneKeyTable
  // reaches these lists too, except in the exists statement, which is replaced whole.
  TableDef d = OneKeyTable(std::move(class_name), table, key_column, std::move(key_param), std::move(program));
  d.read.into = ReadInto::NewWhenFound;
  d.insert.exists = "Select top 1 * From " + table + " where " + key_column + "='{0}'";
  d.insert.refusal = InsertRefusal::CopyRights;
  d.remove.trim = {0};
  return d;
}

namespace {
// kind: the database kind of date keys; null where the caller has none.
std::string FillWith(std::string_view fragment, const std::vector<Variant>& keys, const std::string_view* kind) {
  // One pass copies the fragment and replaces each placeholder. Inserted text is not scanned
  // again, so a key that contains "{1}" stays as it is.
  std::string out;
  for (size_t i = 0; i < fragment.size(); ++i) {
    char c = fragment[i];
    size_t close = c == '{' ? fragment.find('}', i) : std::string_view::npos;
    // A brace that is never closed is copied as ordinary text.
    if (close == std::string_view::npos) {
      out += c;
      continue;
    }
    std::string_view placeholder = fragment.substr(i + 1, close - i - 1);
    bool number = placeholder.size() > 2 && placeholder.substr(placeholder.size() - 2) == ":n";
    bool date = placeholder.size() > 2 && placeholder.substr(placeholder.size() - 2) == ":d";
    if (number || date) placeholder.remove_suffix(2);
    // What remains must start with a number: "{0:n}" and "{0}" both pick the first key. Other text
    // in braces makes stoi throw.
    size_t k = static_cast<size_t>(std::stoi(std::string(placeholder)));
    // A placeholder beyond the given keys is an error, not an empty value.
    if (k >= keys.size()) Raise(kErrArgNotOptional);
    if (date) {
      if (!kind) Raise(kErrInvalidCall, "A date key needs the database kind");
      // The literal goes in as built, so a fragment must not put quotes around a ":d" placeholder.
      out += DateLiteral(keys[k], *kind);
    } else if (number) {
      // A number key enters bare: only a value that reads as a number.
      double d = keys[k].ToDouble();
      out += vb::FormatDouble(d);
    } else {
      // Doubling apostrophes keeps the key inside its quotes: D'1 becomes D''1. A Null becomes the
      // empty text, so it compares with '' and not as IS NULL.
      out += vb::Replace(keys[k].IsNull() ? std::string() : keys[k].ToString(), "'", "''");
    }
    // Jumps to the closing brace, which the loop's own increment then passes.
    i = close;
  }
  return out;
}
}  // namespace

// Without a database kind a ":d" placeholder raises an error, so fragments with date keys need the
// other overload.
std::string Fill(std::string_view fragment, const std::vector<Variant>& keys) {
  return FillWith(fragment, keys, nullptr);
}

std::string Fill(std::string_view fragment, const std::vector<Variant>& keys, std::string_view database_kind) {
  return FillWith(fragment, keys, &database_kind);
}

}  // namespace erp::contract
