// The recordset services of the services object: a query run on a
// connection of its own, handed back client-side, static and detached, so
// that it belongs to the caller and outlives both the connection and this
// object.
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "services/system.h"
#include "services/trap.h"

namespace erp::kernwal {

std::shared_ptr<data::Recordset> CSystem::OpenDetached(const std::string& sql, int32_t lock_type, int32_t options) {
  auto rs = std::make_shared<data::Recordset>();
  auto cn = std::make_shared<data::Connection>();
  rs->SetCursorLocation(data::adUseClient);
  err_.Clear();
  cn->Open(connection_string_, "", "", data::adConnectUnspecified);
  rs->Open(sql, cn, data::adOpenStatic, lock_type, options);
  rs->SetActiveConnection(nullptr);
  cn->Close();
  return rs;
}

float CSystem::ReadSet2(const std::string& sql, std::shared_ptr<data::Recordset>& result) {
  return Trap(err_, 0.0f, [&] {
    EnsureCatalogs();
    result = OpenDetached(sql, data::adLockReadOnly);
    return 100.0f;
  });
}

float CSystem::ReadSet(const std::string& sql, std::shared_ptr<data::Recordset>& result,
                       std::string& prog_handle) {
  prog_handle = vb::UCase(prog_handle);
  return ReadSet2(sql, result);
}

std::shared_ptr<data::Recordset> CSystem::ReadSet3(const std::string& sql, int16_t lock_type) {
  err_.Clear();
  return Trap(err_, std::shared_ptr<data::Recordset>(), [&] {
    EnsureCatalogs();
    // The find dialogs run the client's statement through here: it runs
    // only as a query that writes nothing.
    return OpenDetached(sql, lock_type, data::adCmdText | data::adCmdQueryOnly);
  });
}

void CSystem::DescribeReadSets(ClassBuilder<CSystem>& b) {
  // rsSet is written back only on success: on failure it keeps what it held.
  b.method("ReadSet", [](CSystem& s, Args& a) {
    std::string handle = a[3].ToString();
    std::shared_ptr<data::Recordset> rs;
    (void)a[2];  // cnConnection: required, not used
    float r = s.ReadSet(a[0].ToString(), rs, handle);
    a[3] = Variant(handle);
    if (rs) a[1] = Variant(rs);
    return Variant(r);
  });
  b.fails_with(Variant(0.0f));
  b.method("ReadSet2", [](CSystem& s, Args& a) {
    std::shared_ptr<data::Recordset> rs;
    (void)a[1];  // rsSet: required
    float r = s.ReadSet2(a[0].ToString(), rs);
    if (rs) a[1] = Variant(rs);
    return Variant(r);
  });
  b.fails_with(Variant(0.0f));
  b.method("ReadSet3", [](CSystem& s, Args& a) {
    auto rs = s.ReadSet3(a[0].ToString(), a.get(1, Variant(int16_t{3})).ToInteger());
    return Variant(ObjectPtr(rs));
  });
  b.fails_with(Variant(ObjectPtr()));
}

}  // namespace erp::kernwal
