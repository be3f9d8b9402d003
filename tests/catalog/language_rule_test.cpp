// The language key: initial keys, exact comparison, the BIG5 exception of
// the contact members, switching at once, and the company-name accessor
// that keeps nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog_fixture.h"
#include "erp/error.h"

namespace catalog_test {
namespace {

// The name must match exactly, case included.
bool IsContact(const std::string& m) {
  return std::find(kContactMembers.begin(), kContactMembers.end(), m) != kContactMembers.end();
}

// Every text member of the object is empty under its current key, except
// the contact members when `contacts_have_text`.
void ExpectAllEmpty(erp::Object& o, bool contacts_have_text) {
  // TextMembers leaves out Language, which has to stay out: it reads back the key itself and so
  // would not be empty under a key such as "BIG5".
  for (const std::string& m : TextMembers(o)) {
    SCOPED_TRACE(m);
    // With the flag false, contact members must be empty like the rest. With it true they must
    // have a text, so the flag demands one rather than merely allowing it.
    if (contacts_have_text && IsContact(m))
      EXPECT_NE(Text(o, m), "");
    else
      EXPECT_EQ(Text(o, m), "");
  }
}

TEST(LanguageRule, NewErrMsgAnswersInEnglish) {
  auto o = Create(kErrMsg);
  EXPECT_EQ(Text(*o, "Language"), "Unicode");
  EXPECT_EQ(Text(*o, "Msg10000003"), "Record not found!");
}

// The empty state has to be checked before the first SetLanguage, since the later steps give the
// same object a key.
TEST(LanguageRule, NewCPartFAnswersNothingUntilItsLanguageIsSet) {
  auto o = Create(kCPartF);
  EXPECT_EQ(Text(*o, "Language"), "");
  ExpectAllEmpty(*o, false);
  SetLanguage(*o, "GB2312");
  EXPECT_EQ(Text(*o, "StatusApproved"), "已审核");
  SetLanguage(*o, "Unicode");
  EXPECT_EQ(Text(*o, "StatusApproved"), "Approved");
}

TEST(LanguageRule, KeysDifferingInCaseOrBlanksSelectNoText) {
  // The list ends with an empty key and a word that is no key at all; both must act like a
  // misspelt key, with no fallback to English.
  for (const char* key : {"unicode", "UNICODE", "Unicode ", " Unicode", "gb2312", "GB2312 ", "Big5", "big5", "",
                          "English"}) {
    SCOPED_TRACE(std::string("key '") + key + "'");
    for (const char* progid : {kErrMsg, kCPartF}) {
      auto o = Create(progid, key);
      ExpectAllEmpty(*o, false);
    }
  }
}

TEST(LanguageRule, Big5SelectsOnlyTheContactTexts) {
  for (const char* progid : {kErrMsg, kCPartF}) {
    auto o = Create(progid, "BIG5");
    ExpectAllEmpty(*o, true);
  }
}

// What a business object whose own Language was never set hands over: its
// messages go out with an empty description.
TEST(LanguageRule, EmptyKeyOnErrMsgEmptiesEveryMessage) {
  auto o = Create(kErrMsg, "");
  EXPECT_EQ(Text(*o, "Msg10000016"), "");
  ExpectAllEmpty(*o, false);
}

TEST(LanguageRule, LanguageReadsBackExactlyAsWritten) {
  // Keeping a key and selecting a text are separate: "  gB2312 " reads back with its blanks and
  // case, though a key differing in these selects no text.
  for (const char* key : {"Unicode", "GB2312", "BIG5", "  gB2312 ", "", "中文"}) {
    for (const char* progid : {kErrMsg, kCPartF}) {
      auto o = Create(progid, key);
      EXPECT_EQ(Text(*o, "Language"), key) << progid;
    }
  }
}

// One object is used throughout, and the key returns to "Unicode" after "GB2312", so a text held
// from an earlier read would show up as a wrong answer.
TEST(LanguageRule, SwitchingTheKeyChangesTheNextReadAtOnce) {
  auto o = Create(kErrMsg);
  EXPECT_EQ(Text(*o, "Msg10000016"), "Power limited,can't pass!");
  SetLanguage(*o, "GB2312");
  EXPECT_EQ(Text(*o, "Msg10000016"), "权限限制，不可用!");
  SetLanguage(*o, "Unicode");
  EXPECT_EQ(Text(*o, "Msg10000016"), "Power limited,can't pass!");
  SetLanguage(*o, "BIG5");
  EXPECT_EQ(Text(*o, "Msg10000016"), "");
}

// Both objects exist before either is read. If the key were shared between objects, the later
// "GB2312" would make the first read give 已作废 instead of Cancel.
TEST(LanguageRule, ObjectsKeepTheirOwnKeys) {
  auto english = Create(kCPartF, "Unicode");
  auto chinese = Create(kCPartF, "GB2312");
  EXPECT_EQ(Text(*english, "StatusCancel"), "Cancel");
  EXPECT_EQ(Text(*chinese, "StatusCancel"), "已作废");
}

TEST(LanguageRule, WritingTheCompanyNameChangesNothing) {
  auto o = Create(kCPartF, "Unicode");
  std::string before = Text(*o, "SystemCommpanyName");
  // Stops the test when the name is empty, as the comparison after the write would then prove
  // little.
  ASSERT_NE(before, "");
  // The arguments are a named variable so that the value can be inspected after the call.
  erp::Args args{erp::Variant("Another Company")};
  o->Invoke("SystemCommpanyName", erp::CallKind::Let, args);
  EXPECT_EQ(args.values[0].ToString(), "Another Company");  // not written back
  EXPECT_EQ(Text(*o, "SystemCommpanyName"), before);
  EXPECT_EQ(Text(*o, "Language"), "Unicode");
}

TEST(LanguageRule, TextMembersAreReadOnly) {
  for (auto [progid, member] : {std::pair{kErrMsg, "Msg10000003"}, std::pair{kCPartF, "StatusApproved"}}) {
    auto o = Create(progid, "Unicode");
    std::string before = Text(*o, member);
    try {
      o->Let(member, erp::Variant("changed"));
      // Needed because a write that succeeds throws nothing, and the check in the catch block
      // would then never run.
      ADD_FAILURE() << member << " accepted a value";
    } catch (const erp::RuntimeError& e) {
      // A refused write carries the same error number as reading a member that does not exist.
      EXPECT_EQ(e.number(), erp::kErrNoMember);
    }
    // Read again after the error, to show that the refused write left the text as it was.
    EXPECT_EQ(Text(*o, member), before);
  }
}

}  // namespace
}  // namespace catalog_test
