// The rights object: its member table, the first-call creation of its own
// catalog and services objects, the rights check, and the late-bound faces
// of the statement builders.
#include "rights/power_check.h"

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "rights/sql_builders.h"
#include "services/system.h"
#include "services/trap.h"
#include "valuation/valuation.h"

namespace erp::kernwal {
namespace {

constexpr int32_t kMsgPowerLimited = 10000016;

// A stored flag is granted only when its column holds the value 1; Null and
// every other value refuse.
int16_t FlagOf(data::Recordset& rs, const char* column) {
  return vb::Truth(vb::Compare(rs.Field(column).Value(), Variant(1), vb::Cmp::Eq)) ? 1 : 0;
}

data::Recordset& TemplateOf(data::Recordset* columns) {
  if (!columns) Raise(kErrObjectNotSet);
  return *columns;
}

// The column template passed late-bound: an open recordset of this platform.
data::Recordset* TemplateArg(const Variant& v) {
  ObjectPtr o = v.ToObject();
  auto rs = std::dynamic_pointer_cast<data::Recordset>(o);
  if (!rs) Raise(kErrTypeMismatch);
  return rs.get();
}

ObjectPtr ObjectArg(const Variant& v) {
  if (!v.IsObject()) Raise(kErrObjectRequired);
  return v.As<Object>();
}

}  // namespace

void CPowerCheck::Describe(ClassBuilder<CPowerCheck>& b) {
  b.name("CPowerCheck");
  b.trap([](CPowerCheck& p) { p.err_.SetFromCurrentException(); }, Variant(0.0f));
  b.get("objLang", [](CPowerCheck& p, Args&) { return Variant(p.obj_lang); });
  b.let("objLang", [](CPowerCheck& p, const Variant& v) { p.obj_lang = ObjectArg(v); });
  b.get("objMsgPart", [](CPowerCheck& p, Args&) { return Variant(p.obj_msg_part); });
  b.let("objMsgPart", [](CPowerCheck& p, const Variant& v) { p.obj_msg_part = ObjectArg(v); });
  b.setting("Language", &CPowerCheck::language_);
  b.setting("SystemDatabase", &CPowerCheck::system_database_);
  b.get("ErrNumber", [](CPowerCheck& p, Args&) { return Variant(p.err_.number); });
  b.get("ErrDescription", [](CPowerCheck& p, Args&) { return Variant(p.err_.description); });
  b.setting("UserID", &CPowerCheck::user_id_);
  b.setting("ConnectionString", &CPowerCheck::connection_string_);
  b.get("CanRead", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_read); });
  b.get("Owner", [](CPowerCheck& p, Args&) { return Variant(p.rights_.owner); });
  b.get("CanUpdate", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_update); });
  b.get("CanInsert", [](CPowerCheck& p, Args&) { return Variant(p.CanInsert()); });
  b.get("CanDelete", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_delete); });
  b.get("CanApproved", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_approved); });
  b.get("CanCancel", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_cancel); });
  b.get("CanFinished", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_finished); });
  b.get("CanUnapproved", [](CPowerCheck& p, Args&) { return Variant(p.rights_.can_unapproved); });
  b.get("FilterExpression", [](CPowerCheck& p, Args&) { return Variant(p.rights_.filter_expression); });
  b.method("PowerCheck", [](CPowerCheck& p, Args& a) { return Variant(p.PowerCheck(a[0].ToString())); });

  // The builders clear the error first, then convert their arguments inside
  // the trap, so that a missing collection or template is reported, not raised.
  using BuildFn = std::string (*)(std::string_view, const Collection&, const Collection&, data::Recordset&,
                                  std::string_view);
  auto builder = [](BuildFn build) {
    return [build](CPowerCheck& p, Args& a) {
      p.err_.Clear();
      return Variant(Trap(p.err_, std::string(), [&] {
        std::string table = a[0].ToString();
        auto names = AsCollection(a[1]);
        auto values = AsCollection(a[2]);
        return build(table, *names, *values, *TemplateArg(a[3]), p.system_database_);
      }));
    };
  };
  b.method("GetInsertSQL", builder(&BuildInsertSql));
  b.fails_with(Variant(""));
  b.method("GetUpdateSQL", builder(&BuildUpdateSql));
  b.fails_with(Variant(""));
  // The rate of the own services object; untrapped, and the error state
  // changes only when the lookup failed.
  b.method("GetCurrencyRate", [](CPowerCheck& p, Args& a) {
    if (p.init_done_ != 1) {
      p.InitServiceObjects();
      p.init_done_ = 1;
    }
    return Variant(PowerCheckCurrencyRate(*p.services_, p.err_, a.get(0), a[1].ToString()));
  });
  b.untrapped();
}

void CPowerCheck::InitServiceObjects() {
  obj_lang = CreateObject("Tessaly.ErrMsg");
  obj_msg_part = CreateObject("Tessaly.CPartF");
  services_ = std::make_shared<CSystem>();
  obj_lang->Let("Language", Variant(language_));
  obj_msg_part->Let("Language", Variant(language_));
  services_->SetLanguage(language_);
  services_->SetDatabaseName(system_database_);
  services_->SetUserID(user_id_);
  services_->SetConnectionString(connection_string_);
}

float CPowerCheck::PowerCheck(const std::string& program_code) {
  // Whatever happens, the record left behind belongs to this call: cleared
  // now, filled only from a row found, and cleared again on failure.
  rights_ = RightsRecord{};
  bool ok = false;
  float result = Trap(err_, 0.0f, [&] {
    auto cn = std::make_shared<data::Connection>();
    auto rs = std::make_shared<data::Recordset>();
    if (init_done_ != 1) {
      InitServiceObjects();
      init_done_ = 1;
    }
    err_.Clear();
    cn->Open(connection_string_, "", "", data::adConnectUnspecified);
    rs->Open("Select POWERDT.* From POWERDT INNER JOIN USERALL ON POWERDT.HDUSERID=USERALL.HDUSERID "
             "Where USERALL.UserID=" + vb::Quote(user_id_) + " And POWERDT.ProgNo=" + vb::Quote(program_code),
             cn, data::adOpenStatic, data::adLockReadOnly, data::adCmdUnspecified);
    if (rs->EOF()) {
      // objLang is public: a client may have set it to Nothing meanwhile.
      err_.Set(kMsgPowerLimited, Variant(obj_lang).ToObject()->Get("Msg10000016").ToString());
    } else {
      rs->MoveLast();
      rs->MoveFirst();
      rights_.can_read = FlagOf(*rs, "L0");
      rights_.owner = FlagOf(*rs, "L1");
      rights_.can_update = FlagOf(*rs, "L2");
      rights_.can_delete = FlagOf(*rs, "L3");
      rights_.can_approved = FlagOf(*rs, "L4");
      rights_.can_cancel = FlagOf(*rs, "L5");
      rights_.can_finished = FlagOf(*rs, "L6");
      rights_.can_unapproved = FlagOf(*rs, "L7");
      Variant filter = rs->Field("FILTEREXP").Value();
      if (!filter.IsNull() && !filter.ToString().empty()) rights_.filter_expression = "(" + filter.ToString() + ")";
    }
    rs->Close();
    cn->Close();
    ok = true;
    return 100.0f;
  });
  if (!ok) rights_ = RightsRecord{};
  return result;
}

std::string CPowerCheck::GetInsertSQL(const std::string& table, const Collection& names, const Collection& values,
                                      data::Recordset* columns) {
  err_.Clear();
  return Trap(err_, std::string(),
              [&] { return BuildInsertSql(table, names, values, TemplateOf(columns), system_database_); });
}

std::string CPowerCheck::GetUpdateSQL(const std::string& table, const Collection& names, const Collection& values,
                                      data::Recordset* columns) {
  err_.Clear();
  return Trap(err_, std::string(),
              [&] { return BuildUpdateSql(table, names, values, TemplateOf(columns), system_database_); });
}

}  // namespace erp::kernwal
