// The dispatch interfaces of the part lists, detail lists, explosion,
// replacement parts and cross-references: their members in interface
// order, as the client binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/registry.h"

namespace {

TEST(PartListMembers, InInterfaceOrder) {
  const std::vector<std::string> contract = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                             "ConnectionString"};
  std::vector<std::string> table = contract;
  for (const char* op : {"Read", "Update", "Insert", "Delete"}) table.push_back(op);
  std::vector<std::string> explosion = contract;
  explosion.push_back("FetchBOM");
  struct Case {
    const char* progid;
    const std::vector<std::string>& members;
  } cases[] = {
      {"Brisel.CCategory", table},  {"Brisel.CColor", table},    {"Brisel.CPRoutes", table},
      {"Brisel.CPartsNote", table}, {"Brisel.CPARTQCNOTE", table}, {"Brisel.CAMBOMRPL", table},
      {"Brisel.CPartRef", table},   {"Brisel.CSPREADBOM", explosion},
  };
  for (const auto& c : cases) {
    auto o = erp::CreateObject(c.progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    EXPECT_EQ(names, c.members) << c.progid;
  }
}

}  // namespace
