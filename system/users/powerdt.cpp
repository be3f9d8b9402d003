// The rights rows. Unlike the table classes, the first-call initialisation
// runs before the error trap is armed, so that its failure reaches the
// caller as a failed call; everything after it is trapped.
#include "users/powerdt.h"

#include "erp/vb.h"

namespace erp::kernwal {

using contract::kOk;
using contract::Right;

namespace {
// The users' program code: keeping rights rows is keeping users.
const char* const kUsersProgram = "SYS0014";
const char* const kRowQuery = "Select * From POWERDT Where HDUserID='{0}' And PROGNO='{1}'";
}  // namespace

void CPowerdt::Describe(ClassBuilder<CPowerdt>& b) {
  b.name("CPowerdt");
  b.trap([](CPowerdt& o) { o.RecordEscaped(); }, contract::kFailed);
  b.setting("Language", &CPowerdt::language);
  b.setting("SystemDatabase", &CPowerdt::system_database);
  b.get("ErrNumber", [](CPowerdt& o, Args&) { return Variant(o.err.number); });
  b.get("ErrDescription", [](CPowerdt& o, Args&) { return Variant(o.err.description); });
  b.setting("HDUserID", &CPowerdt::hd_user_id);
  b.setting("UserID", &CPowerdt::user_id);
  b.setting("ConnectionString", &CPowerdt::connection_string);
  b.method("Read", [](CPowerdt& o, Args& a) { return o.Read(a[0], a[1], a[2], a[3]); });
  b.method("Insert", [](CPowerdt& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3]); });
  b.method("Delete", [](CPowerdt& o, Args& a) { return o.Delete(a[0], a[1]); });
}

Variant CPowerdt::Read(const Variant& user_key, const Variant& program, Variant& names, Variant& values) {
  InitOnce();
  err.Clear();
  return Trapped([&] {
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, contract::Fill(kRowQuery, {user_key, program}));
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, names, values);
    rs.Close();
    op.cn->Close();
    return kOk;
  });
}

Variant CPowerdt::Insert(const Variant& user_key, const Variant& program, const Variant& names,
                         const Variant& values) {
  err.Clear();
  InitOnce();
  return Trapped([&] {
    Op op;
    CountCheck(names, values);
    RequireRight(op, kUsersProgram, Right::Insert);
    OpenIfClosed(op);
    auto& old = Query(op, contract::Fill(kRowQuery, {user_key, program}));
    const bool replaces = !old.EOF();
    old.Close();
    // Replacing a row changes a user's rights: that is an update.
    if (replaces) RequireRight(op, kUsersProgram, Right::Update);
    Query(op, "Select TOP 1 * From POWERDT ");
    const std::string sql = BuildInsert(op, "POWERDT", names, values);
    // The old row goes only if the new one is written.
    InTransaction(op, [&] {
      Execute(op, contract::Fill("Delete From POWERDT Where [HDUserID]='{0}' and ProgNo='{1}'", {user_key, program}));
      Execute(op, sql);
    });
    op.cn->Close();
    return kOk;
  });
}

Variant CPowerdt::Delete(Variant& user_key, const Variant& program) {
  err.Clear();
  InitOnce();
  return Trapped([&] {
    user_key = Variant(vb::Trim(user_key.ToString()));
    Op op;
    RequireRight(op, kUsersProgram, Right::Delete);
    OpenIfClosed(op);
    InTransaction(op, [&] {
      Execute(op, contract::Fill("Delete From POWERDT Where HDUserID='{0}' And ProgNo='{1}'", {user_key, program}));
    });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::kernwal
