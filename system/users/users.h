// cUsers: the user accounts (table USERALL, program code "SYS0014"). Read
// by login name with the user's department name; Update and Delete by
// internal key, Delete taking the user's rights rows along; Insert of a new
// login name, optionally copying the creating user's rights rows to the new
// user; UpdatePSW, with which users change their own password.
#pragma once

#include "contract/table_class.h"

namespace erp::kernwal {

class cUsers : public contract::TableClass<cUsers> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<cUsers>& b);

  // paste_tag not 0: the new user gets a copy of the rights rows of this
  // object's user.
  Variant InsertUser(const Variant& login, const Variant& names, const Variant& values, const Variant& paste_tag);
  // Writes the columns of the user with that login name. Users may write
  // their own PSW and the edit stamps without any right; anything else
  // needs the users' update right.
  Variant UpdatePSW(const Variant& login, const Variant& names, const Variant& values);

 private:
  bool OwnPasswordOnly(const Variant& login, const Variant& names) const;
  void CopyRights(Op& op, const Variant& names, const Variant& values);
};

}  // namespace erp::kernwal
