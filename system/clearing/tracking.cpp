// Tracking.ClearAll: one DELETE in a transaction of its own connection.
#include "clearing/tracking.h"

#include <memory>

#include "erp/data/connection.h"
#include "services/trap.h"

namespace erp::kernwal {

// Empties the log table over a connection opened for that one call. The client sets
// ConnectionString, calls ClearAll, and after False reads the cause from ErrNumber and
// ErrDescription, which both come from err_.
void Tracking::Describe(ClassBuilder<Tracking>& b) {
  b.name("Tracking");
  b.trap([](Tracking& t) { t.err_.SetFromCurrentException(); }, Variant(false));
  b.get("ErrNumber", [](Tracking& t, Args&) { return Variant(t.err_.number); });
  b.get("ErrDescription", [](Tracking& t, Args&) { return Variant(t.err_.description); });
  b.let("ConnectionString", [](Tracking& t, const Variant& v) { t.connection_string = v; });
  b.method("ClearAll", [](Tracking& t, Args&) { return Variant(t.ClearAll()); });
}

bool Tracking::ClearAll() {
  // Created outside the trapped block so that the cleanup after a failure can still reach it.
  auto cn = std::make_shared<data::Connection>();
  const bool ok = Trap(err_, false, [&] {
    cn->Open(connection_string.IsEmpty() ? std::string() : connection_string.ToString(), "", "",
             data::adConnectUnspecified);
    cn->BeginTrans();
    cn->Execute("Delete From Logfile ");
    cn->CommitTrans();
    cn->Close();
    return true;
  });
  if (!ok && cn->State() == data::adStateOpen) {
    // Closing rolls the uncommitted delete back.
    try {
      // An error from this close is dropped, so err_ keeps the failure that came first.
      cn->Close();
    } catch (...) {
    }
  }
  return ok;
}

}  // namespace erp::kernwal
