// The member tables of both classes: counts and interface order, and every
// name that the other libraries read by name.
#include <gtest/gtest.h>

#include <sstream>

#include "catalog_fixture.h"
#include "erp/error.h"
#include "erp/registry.h"

namespace catalog_test {
namespace {

TEST(MemberTable, ErrMsgHasLanguageThenItsMessagesInOrder) {
  auto o = Create(kErrMsg);
  const auto& members = o->Members()->members();
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front().name, "Language");
  EXPECT_TRUE(members.front().get && members.front().let);
  auto expected = ErrMsgMembers();
  // The 109 messages and dialog words, then the dialogs' three input
  // errors and refusals.
  ASSERT_EQ(expected.size(), 112u);
  EXPECT_EQ(TextMembers(*o), expected);
  EXPECT_EQ(members.size(), 113u);
}

TEST(MemberTable, CPartFHasLanguageThenItsCaptionsInOrder) {
  auto o = Create(kCPartF);
  const auto& members = o->Members()->members();
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front().name, "Language");
  auto expected = CPartFMembers();
  ASSERT_EQ(expected.size(), 497u);
  EXPECT_EQ(TextMembers(*o), expected);
  EXPECT_EQ(members.size(), 498u);
  // Only Language and the company name take a value.
  for (const erp::Member& m : members)
    EXPECT_EQ(static_cast<bool>(m.let), m.name == "Language" || m.name == "SystemCommpanyName") << m.name;
}

TEST(MemberTable, EveryNameReadByTheOtherLibrariesExists) {
  for (const std::string& line : DataLines("names_read_by_others.txt")) {
    std::istringstream in(line);
    std::string cls, member;
    in >> cls >> member;
    SCOPED_TRACE(line);
    ASSERT_TRUE(cls == "ErrMsg" || cls == "CPartF");
    auto o = Create(cls == "ErrMsg" ? kErrMsg : kCPartF, "Unicode");
    EXPECT_NE(Text(*o, member), "");
    SetLanguage(*o, "GB2312");
    EXPECT_NE(Text(*o, member), "");
  }
}

TEST(MemberTable, UnknownMembersFailInTheCaller) {
  auto o = Create(kErrMsg);
  try {
    o->Get("Msg10000001");
    ADD_FAILURE() << "Msg10000001 answered";
  } catch (const erp::RuntimeError& e) {
    EXPECT_EQ(e.number(), erp::kErrNoMember);
  }
}

TEST(MemberTable, BothClassesAreRegisteredUnderTheirProgIds) {
  EXPECT_EQ(erp::CreateObject("Tessaly.ErrMsg")->ClassName(), "ErrMsg");
  EXPECT_EQ(erp::CreateObject("Tessaly.CPartF")->ClassName(), "CPartF");
}

}  // namespace
}  // namespace catalog_test
