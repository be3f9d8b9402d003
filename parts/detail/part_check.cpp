// The part check of the part detail lists.
#include "part_check.h"

namespace erp::brisel {

bool CanChangePartDetail(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& part,
                         bool routing_template) {
  // The routing template is no part of the part master.
  if (routing_template && part == "ALLSROUTE") return true;
  auto& rs = bo.Query(op, contract::Fill("Select * From PARTS WHERE PARTS.PARTNO='{0}'", {Variant(part)}));
  if (rs.EOF()) {
    rs.Close();
    return false;
  }
  const Variant status = rs.Field("STATUSSN").Value();
  rs.Close();
  if (!status.IsNull() && status.ToDouble() > 0) {
    bo.Message(kMsgVerified);
    return false;
  }
  return true;
}

}  // namespace erp::brisel
