// The fixture of the services tests: the business-object test base (a fresh
// database per test and backend with the tables a test names, and a
// connection of the test's own) with CSystem objects made by ProgID as the
// client makes them.
#pragma once

#include <string>

#include "business_db.h"
#include "erp/registry.h"

namespace erp::test {

class ServicesTest : public BusinessDb {
 protected:
  // A CSystem with English texts on this test's database.
  ObjectPtr MakeSystem(const std::string& database_name = "") {
    ObjectPtr s = CreateObject("Kernwal.CSystem");
    s->Let("Language", Variant("Unicode"));
    s->Let("ConnectionString", Variant(cs_));
    s->Let("DatabaseName", Variant(database_name));
    return s;
  }
};

}  // namespace erp::test
