// The user accounts: the table's facts, the Insert that may copy rights,
// and the password update.
#include "users/users.h"

#include <vector>

#include "erp/vb.h"

namespace erp::kernwal {

using contract::kFailed;
using contract::kOk;
using contract::Fill;
using contract::Right;

const contract::TableDef& cUsers::Def() {
  static const contract::TableDef def{
      .class_name = "cUsers",
      .table = "USERALL",
      .program = "SYS0014",
      .keys = {"cUserID"},
      .owner = "Select ADDBY from USERALL WHERE HDUSERID='{0}'",
      .empty_database_kind = true,
      .read = {.sql = "Select USERALL.*,DEPARTS.DEPTNM From USERALL Left Join DEPARTS On USERALL.DEPTNO=DEPARTS.DEPTNO "
                      "Where USERALL.UserID='{0}'"},
      .update = {.column_template = "Select top 1 * From USERALL", .where = " Where HDUSERID='{0}'"},
      .insert = {.exists = "Select * From USERALL where UserID='{0}'"},
      .remove = {.statements = {"Delete From USERALL Where HDUSERID='{0}'",
                                "Delete From POWERDT Where HDUSERID='{0}'"}},
  };
  return def;
}

void cUsers::Describe(ClassBuilder<cUsers>& b) {
  DescribeTable(b);
  // A call that leaves out the fourth argument gets 0, so no rights are copied.
  b.method("Insert", [](cUsers& o, Args& a) { return o.InsertUser(a[0], a[1], a[2], a.get(3, Variant(0))); });
  b.method("UpdatePSW", [](cUsers& o, Args& a) { return o.UpdatePSW(a[0], a[1], a[2]); });
}

Variant cUsers::InsertUser(const Variant& login, const Variant& names, const Variant& values,
                           const Variant& paste_tag) {
  // The user row and its copied rights rows stand or fall together.
  return Insert({login}, names, values, [&](Op& op) {
    if (paste_tag.ToInteger() != 0) CopyRights(op, names, values);
  });
}

void cUsers::CopyRights(Op& op, const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  auto v = AsCollection(values);
  std::string new_key;
  // Names and values are paired by position: with HDUSERID at index 2 of names, the new user's key
  // is index 2 of values. The first match ends the search.
  for (int32_t i = 0; i < n->Count(); ++i) {
    if (n->at(i).IsString() && n->at(i).ToString() == "HDUSERID") {
      if (i < v->Count() && !v->at(i).IsNull()) new_key = v->at(i).ToString();
      break;
    }
  }
  // POWERDT is keyed by HDUSERID but user_id is a login name, so the key has to be looked up
  // first.
  auto& creator = Query(op, Fill("SELECT HDUSERID FROM USERALL WHERE USERID='{0}'", {Variant(user_id)}));
  const std::string creator_key = creator.EOF() ? "" : creator.Field("HDUSERID").Value().ToString();
  creator.Close();

  auto& rights = Query(op, Fill("SELECT * FROM POWERDT WHERE HDUSERID='{0}'", {Variant(creator_key)}));
  // The statements are collected here and executed only after the recordset is closed, so no
  // insert runs while the rows are still being read.
  std::vector<std::string> inserts;
  for (; !rights.EOF(); rights.MoveNext()) {
    std::string sql = "INSERT INTO POWERDT(HDUSERID,PROGNO,L0,L1,L2,L3,L4,L5,L6,L7,FILTEREXP) VALUES(" +
                      vb::Quote(new_key) + "," + vb::Quote(rights.Field("PROGNO").Value().ToString());
    for (const char* flag : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}) {
      // A flag left Null stays Null (not granted), rather than leaving a gap
      // in the statement.
      const Variant& value = rights.Field(flag).Value();
      sql += "," + (value.IsNull() ? std::string("Null") : vb::FormatDouble(value.ToDouble()));
    }
    const Variant& filter = rights.Field("FILTEREXP").Value();
    sql += "," + vb::Quote(filter.IsNull() ? std::string() : filter.ToString()) + ")";
    inserts.push_back(std::move(sql));
  }
  rights.Close();
  for (const auto& sql : inserts) Execute(op, sql);
}

bool cUsers::OwnPasswordOnly(const Variant& login, const Variant& names) const {
  // An empty user_id owns no row, even if login is empty too. The comparison is exact, so a login
  // in another spelling goes to the rights check.
  if (user_id.empty() || !login.IsString() || login.ToString() != user_id) return false;
  // One other column is enough to require the right: PSW with EDITDT passes, PSW with DEPTNO does
  // not. Case is ignored.
  for (const auto& entry : *AsCollection(names)) {
    if (!entry.value.IsString()) return false;
    const std::string column = vb::UCase(entry.value.ToString());
    if (column != "PSW" && column != "EDITBY" && column != "EDITDT") return false;
  }
  return true;
}

Variant cUsers::UpdatePSW(const Variant& login, const Variant& names, const Variant& values) {
  const contract::TableDef& d = Def();
  return Trapped([&] {
    Prologue();
    CountCheck(names, values);
    Op op;
    // Changing anyone else's row, or any other column, is an update of the
    // user list and needs the same right as Update.
    if (!OwnPasswordOnly(login, names))
      RequireRight(op, d.program, Right::Update, Fill("Select ADDBY from USERALL WHERE USERID='{0}'", {login}),
                   d.owner_cursor);
    OpenIfClosed(op);
    Query(op, d.update.column_template);
    const std::string sql = BuildUpdate(op, d.table, names, values);
    // The condition is written out because d.update.where compares HDUSERID, while this caller
    // passes a login name.
    Execute(op, sql + Fill(" Where USERID='{0}'", {login}));
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::kernwal
