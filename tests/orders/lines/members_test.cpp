// The dispatch interfaces of the master lists, order lines and notes: their
// members in interface order, as the client binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/registry.h"

namespace {

TEST(OrderLinesMembers, InInterfaceOrder) {
  std::vector<std::string> table = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                    "ConnectionString", "Read", "Update", "Insert", "Delete"};
  for (const char* progid : {"Velmora.CCustomers", "Velmora.CSellers", "Velmora.CShipAddr", "Velmora.CCOType",
                             "Velmora.CCODT", "Velmora.CMONOTE", "Velmora.CCONOTE"}) {
    auto o = erp::CreateObject(progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    EXPECT_EQ(names, table) << progid;
  }
}

}  // namespace
