// The dispatch interfaces of the user, rights and company-settings classes:
// their members in interface order, as the client binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/registry.h"

namespace {

using erp::CreateObject;

TEST(UsersCompanyMembers, InInterfaceOrder) {
  // Five of the seven classes share this ten-name list as it stands; CPowerdt also has ten names,
  // but HDUserID comes fifth and there is no Update, so UserID, ConnectionString and Read each sit
  // one place later.
  const std::vector<std::string> contract = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                             "ConnectionString", "Read", "Update", "Insert", "Delete"};
  struct Case { const char* progid; std::vector<std::string> members; } cases[] = {
      {"Kernwal.cUsers", {}},
      {"Kernwal.CPowerdt", {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "HDUserID", "UserID",
                            "ConnectionString", "Read", "Insert", "Delete"}},
      {"Kernwal.CCompInfo", contract},
      {"Kernwal.CFriendComp", contract},
      {"Kernwal.CPayments", contract},
      {"Kernwal.CDept", contract},
      {"Kernwal.CCuRate", contract},
  };
  // The cUsers entry starts empty and must be filled before the loop; UpdatePSW goes last, as the
  // eleventh name, so the shared ten keep their positions.
  cases[0].members = contract;
  cases[0].members.push_back("UpdatePSW");
  for (const auto& c : cases) {
    auto o = CreateObject(c.progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    // Vector equality checks length, spelling, case and order, so a member added, dropped, renamed
    // or moved fails here.
    EXPECT_EQ(names, c.members) << c.progid;
  }
}

}  // namespace
