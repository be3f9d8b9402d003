// A check step of an operation: a row that must be there (the supplier of
// an order, the subcontractor of a header, the department of a price) is
// looked up on the operation's recordset; without it the operation closes
// its connection and ends with the class's message.
#pragma once

#include <cstdint>
#include <string>

#include "business_object.h"

namespace erp::contract {

inline void RequireRow(BusinessObject& o, BusinessObject::Op& op, const std::string& sql, int32_t message) {
  auto& rs = o.Query(op, sql);
  const bool found = !rs.EOF();
  rs.Close();
  if (found) return;
  op.cn->Close();
  o.Refuse(message);
}

}  // namespace erp::contract
