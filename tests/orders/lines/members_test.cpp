// The dispatch interfaces of the order library's classes: their members in
// interface order, as the client binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/registry.h"

namespace {

// Creates each order class by its ProgID and compares the names its dispatch interface lists with
// an expected sequence. That sequence is six members common to all the classes, followed by the
// class's own operations.
TEST(OrderLinesMembers, InInterfaceOrder) {
  const std::vector<std::string> contract = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                             "ConnectionString"};
  const std::vector<std::string> table = {"Read", "Update", "Insert", "Delete"};
  const struct {
    const char* progid;
    std::vector<std::string> operations;
  } cases[] = {
      {"Velmora.CCustomers", table},
      {"Velmora.CSellers", table},
      {"Velmora.CShipAddr", table},
      {"Velmora.CCOType", table},
      {"Velmora.CCODT", table},
      {"Velmora.CMONOTE", table},
      {"Velmora.CCONOTE", table},
      {"Velmora.CCOHD", {"Read", "Update", "Insert", "ImportFromCO", "Delete"}},
      {"Velmora.CCODTBOM", {"Read", "Update", "Insert", "InsertByRQMRP", "Delete"}},
  };
  for (const auto& c : cases) {
    auto o = erp::CreateObject(c.progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    std::vector<std::string> expected = contract;
    expected.insert(expected.end(), c.operations.begin(), c.operations.end());
    // Comparing whole vectors makes a missing, extra or swapped member fail. For CCOHD,
    // ImportFromCO has to stand between Insert and Delete, so adding it at the end would not pass.
    EXPECT_EQ(names, expected) << c.progid;
  }
}

}  // namespace
