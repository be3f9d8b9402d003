// The fixture of the user, rights and company-settings tests: the
// business-object test base (a fresh database per test and backend holding
// the tables a test names, and a connection of the test's own) with user
// rows that name who added them, and objects told the kind of system
// database.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/registry.h"

namespace users_company_test {

using namespace erp;

class Db : public test::BusinessDb {
 protected:
  // A user row, with the login name of who added it (Null when none).
  void User(const std::string& hduser, const std::string& login, const std::string& addby = "") {
    Sql("Insert Into USERALL (HDUSERID, USERID, ADDBY) Values ('" + hduser + "', '" + login + "', " +
        (addby.empty() ? std::string("Null") : "'" + addby + "'") + ")");
  }

  using BusinessDb::Make;
  // An object of Make, told the kind of system database too (the default
  // kind when null).
  ObjectPtr Make(const char* progid, const std::string& user, const char* kind) {
    ObjectPtr o = BusinessDb::Make(progid, user);
    if (kind) o->Let("SystemDatabase", Variant(kind));
    return o;
  }
};

}  // namespace users_company_test
