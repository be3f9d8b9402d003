// CPowerdt: the rights rows of the users (table POWERDT, one row per user
// and program code). Read one row, replace one row, delete one row. Writing
// rights rows is governed by the users' program code "SYS0014", so that no
// user can grant rights without holding the right to keep users.
#pragma once

#include "contract/business_object.h"

namespace erp::kernwal {

class CPowerdt : public Dispatchable<CPowerdt>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CPowerdt>& b);

  Variant Read(const Variant& user_key, const Variant& program, Variant& names, Variant& values);
  // Replaces the row of (user_key, program) with the row the collections
  // describe, in one transaction.
  Variant Insert(const Variant& user_key, const Variant& program, const Variant& names, const Variant& values);
  // Trims user_key (the caller's variable receives the trimmed key).
  Variant Delete(Variant& user_key, const Variant& program);

  // Stored, read by no operation.
  std::string hd_user_id;
};

}  // namespace erp::kernwal
