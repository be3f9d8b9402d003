// The table of the order line notes and their order check.
#include "line_notes.h"

namespace erp::velmora {

namespace {
constexpr int32_t kMsgVerified = 10000008;  // "This product project have been verified! "
}

const contract::SnClassDef& CMONOTE::Def() {
  static const contract::SnClassDef d = contract::SnClassDef::Standard("CMONOTE", "MMONOTES", "CONO", "MPS020MO");
  return d;
}

bool CMONOTE::CanChange(Op& op, const std::string& order) {
  auto& rs = Query(op, contract::Fill("Select * From COHD WHERE COHD.CONO='{0}'", {Variant(order)}));
  if (rs.EOF()) {
    rs.Close();
    return false;
  }
  const Variant status = rs.Field("STATUSSN").Value();
  rs.Close();
  if (!status.IsNull() && status.ToDouble() > 0) {
    Message(kMsgVerified);
    return false;
  }
  return true;
}

}  // namespace erp::velmora
