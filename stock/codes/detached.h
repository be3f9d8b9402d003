// A query's rows read into a client-side copy and detached from the
// operation's connection at once, as the stock steps hand their lists
// around while they write on that connection.
#pragma once

#include <memory>
#include <string>

#include "contract/business_object.h"
#include "erp/data/recordset.h"

namespace erp::hodrin {

inline std::shared_ptr<data::Recordset> Detached(contract::BusinessObject::Op& op, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(Variant(sql), Variant(op.cn), data::adOpenStatic, data::adLockReadOnly, -1);
  rs->SetActiveConnection(nullptr);
  return rs;
}

}  // namespace erp::hodrin
