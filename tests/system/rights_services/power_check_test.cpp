// The rights check of Kernwal.CPowerCheck, driven late-bound by ProgID as
// the business libraries drive it: the flags of a rights row, the missing
// row, the record replaced by every check, failures that leave every flag
// 0, and the first-call creation of the object's own catalogs.
#include <gtest/gtest.h>

#include "kernwal_db.h"
#include "erp/vb.h"

namespace kernwal_test {
namespace {

const char* const kGetters[] = {"CanRead", "Owner", "CanUpdate", "CanInsert", "CanDelete",
                                "CanApproved", "CanCancel", "CanFinished", "CanUnapproved"};

// The nine getters as digits, e.g. "011000000".
std::string Flags(const ObjectPtr& p) {
  std::string s;
  for (const char* g : kGetters) {
    Variant v = p->Get(g);
    EXPECT_EQ(v.type(), VarType::Integer) << g;
    s += std::to_string(v.ToLong());
  }
  return s;
}

class PowerCheckTest : public KernwalDb {
 protected:
  void SetUp() override {
    KernwalDb::SetUp();
    CreateTables({"USERALL", "POWERDT"});
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'u1')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H2', 'O''Brien')");
  }
  // L0..L7 as SQL literals, and FILTEREXP.
  void Grant(const std::string& hduser, const std::string& prog, const std::string& l0_to_l7,
             const std::string& filter = "NULL") {
    Sql("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7, FILTEREXP) Values (" +
        vb::Quote(hduser) + "," + vb::Quote(prog) + "," + l0_to_l7 + "," + filter + ")");
  }
  ObjectPtr Make(const std::string& user, const std::string& language = "Unicode") {
    ObjectPtr p = CreateObject("Kernwal.CPowerCheck");
    p->Let("Language", Variant(language));
    p->Let("ConnectionString", Variant(cs_));
    p->Let("UserID", Variant(user));
    p->Let("SystemDatabase", Variant("MSACCESS"));
    return p;
  }
  static float Check(const ObjectPtr& p, const std::string& prog) {
    Args a{Variant(prog)};
    return p->Call("PowerCheck", a).ToSingle();
  }
};

TEST_P(PowerCheckTest, GettersBeforeAnyCheck) {
  ObjectPtr p = CreateObject("Kernwal.CPowerCheck");
  EXPECT_EQ(Flags(p), "000000000");
  EXPECT_EQ(p->Get("FilterExpression").ToString(), "");
  EXPECT_EQ(p->Get("ErrNumber").ToSingle(), 0);
  EXPECT_EQ(p->Get("ErrDescription").ToString(), "");
  EXPECT_EQ(p->Get("objLang").As<Object>(), nullptr);
}

// One object checks one program code after another: each check replaces
// the whole record, whatever the one before loaded.
TEST_P(PowerCheckTest, EachCheckLoadsItsRowOrClearsAll) {
  Grant("H1", "P_ALL", "1,1,1,1,1,1,1,1", "'ADDBY=''u1'''");
  Grant("H1", "P_OWNER", "0,1,0,0,0,0,0,0", "''");
  Grant("H1", "P_ODD", "1,0,1,2,1,-1,1,0", "NULL");
  Grant("H1", "P_NULLS", "NULL,NULL,1,NULL,NULL,1,NULL,1", "'X>1'");
  Grant("H1", "P_STATUS", "0,0,0,0,1,1,1,1", "NULL");
  Grant("H2", "P'Q", "1,0,0,1,0,0,0,0", "NULL");

  struct Case {
    const char* user;
    const char* prog;
    const char* flags;  // CanRead Owner CanUpdate CanInsert CanDelete CanApproved CanCancel CanFinished CanUnapproved
    const char* filter;
    float err;
  } cases[] = {
      {"u1", "P_ALL", "111111111", "(ADDBY='u1')", 0},
      {"u1", "P_OWNER", "010100000", "", 0},          // L1 is Owner and CanInsert; empty filter
      {"u1", "P_ODD", "101001010", "", 0},            // 2 and -1 are not 1
      {"u1", "NOPE", "000000000", "", 10000016},      // no row
      {"u1", "P_NULLS", "001000101", "(X>1)", 0},     // Null is not 1
      {"nobody", "P_ALL", "000000000", "", 10000016}, // no such user
      {"u1", "P_STATUS", "000001111", "", 0},
      {"O'Brien", "P'Q", "100010000", "", 0},         // quotes doubled in the query
      {"U1", "p_all", "111111111", "(ADDBY='u1')", 0},  // the database's comparison of text
  };
  ObjectPtr p = Make("u1");
  for (const Case& c : cases) {
    p->Let("UserID", Variant(c.user));
    EXPECT_EQ(Check(p, c.prog), 100) << c.prog;
    EXPECT_EQ(Flags(p), c.flags) << c.user << " " << c.prog;
    EXPECT_EQ(p->Get("FilterExpression").ToString(), c.filter) << c.prog;
    EXPECT_EQ(p->Get("ErrNumber").ToSingle(), c.err) << c.prog;
    EXPECT_EQ(p->Get("ErrDescription").ToString(), c.err ? "Power limited,can't pass!" : "") << c.prog;
  }
}

TEST_P(PowerCheckTest, FailureAfterFullRightsLeavesEveryFlagZero) {
  Grant("H1", "P_ALL", "1,1,1,1,1,1,1,1", "'A=1'");
  ObjectPtr p = Make("u1");
  ASSERT_EQ(Check(p, "P_ALL"), 100);
  ASSERT_EQ(Flags(p), "111111111");

  p->Let("ConnectionString", Variant("Provider=SQLite;Data Source=/nonexistent/folder/x.db"));
  EXPECT_EQ(Check(p, "P_ALL"), 0);
  EXPECT_EQ(Flags(p), "000000000");
  EXPECT_EQ(p->Get("FilterExpression").ToString(), "");
  EXPECT_NE(p->Get("ErrNumber").ToSingle(), 0);
  EXPECT_NE(p->Get("ErrDescription").ToString(), "");
}

// A rights table without column L7: the row is found and the flags before
// L7 are read, then the check fails; none of them survives.
TEST_P(PowerCheckTest, FailureWhileReadingTheRowClearsWhatWasRead) {
  Sql("Drop Table POWERDT");
  Sql("Create Table POWERDT (HDUSERID VARCHAR(30), PROGNO VARCHAR(30), L0 SMALLINT, L1 SMALLINT, L2 SMALLINT, "
      "L3 SMALLINT, L4 SMALLINT, L5 SMALLINT, L6 SMALLINT, FILTEREXP VARCHAR(255))");
  Sql("Insert Into POWERDT Values ('H1', 'P', 1, 1, 1, 1, 1, 1, 1, 'A=1')");
  ObjectPtr p = Make("u1");
  EXPECT_EQ(Check(p, "P"), 0);
  EXPECT_EQ(p->Get("ErrNumber").ToSingle(), static_cast<float>(kAdoNotFound));
  EXPECT_EQ(Flags(p), "000000000");
  EXPECT_EQ(p->Get("FilterExpression").ToString(), "");
}

// The refusal text comes from the object's own catalog, in the language of
// its first check; later Language settings do not reach that catalog.
TEST_P(PowerCheckTest, RefusalTextInTheLanguageOfTheFirstCheck) {
  struct Case { const char* language; const char* text; } cases[] = {
      {"Unicode", "Power limited,can't pass!"},
      {"GB2312", "权限限制，不可用!"},
      {"unicode", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    ObjectPtr p = Make("u1", c.language);
    EXPECT_EQ(Check(p, "NOPE"), 100);
    EXPECT_EQ(p->Get("ErrNumber").ToSingle(), 10000016);
    EXPECT_EQ(p->Get("ErrDescription").ToString(), c.text) << c.language;
    p->Let("Language", Variant("GB2312"));
    Check(p, "NOPE");
    EXPECT_EQ(p->Get("ErrDescription").ToString(), c.text) << c.language;
  }

  // objLang is the catalog the text comes from, and the client may replace it.
  ObjectPtr p = Make("u1");
  Check(p, "NOPE");
  EXPECT_EQ(p->Get("objLang").TypeName(), "ErrMsg");
  EXPECT_EQ(p->Get("objMsgPart").TypeName(), "CPartF");
  ObjectPtr chinese = CreateObject("Tessaly.ErrMsg");
  chinese->Let("Language", Variant("GB2312"));
  p->Let("objLang", Variant(chinese));
  Check(p, "NOPE");
  EXPECT_EQ(p->Get("ErrDescription").ToString(), "权限限制，不可用!");

  // With objLang set to Nothing the refusal text cannot be read: the check
  // fails with the error for a missing object and every flag 0.
  p->Let("objLang", Variant(ObjectPtr()));
  EXPECT_EQ(Check(p, "NOPE"), 0);
  EXPECT_EQ(p->Get("ErrNumber").ToSingle(), static_cast<float>(kErrObjectNotSet));
  EXPECT_EQ(p->Get("ErrDescription").ToString(), ErrorText(kErrObjectNotSet));
  EXPECT_EQ(Flags(p), "000000000");
}

// When its catalog class cannot be created the check fails with every flag
// 0, and the next check, once the class is registered, creates it.
TEST_P(PowerCheckTest, CatalogThatCannotBeCreatedIsRetried) {
  Grant("H1", "P_ALL", "1,1,1,1,1,1,1,1");
  ObjectPtr p = Make("u1");
  {
    UnregisteredClass gone("Tessaly.CPartF");
    EXPECT_EQ(Check(p, "P_ALL"), 0);
    EXPECT_EQ(p->Get("ErrNumber").ToSingle(), static_cast<float>(kErrCantCreate));
    EXPECT_EQ(p->Get("ErrDescription").ToString(), ErrorText(kErrCantCreate));
    EXPECT_EQ(Flags(p), "000000000");
  }
  EXPECT_EQ(Check(p, "P_ALL"), 100);
  EXPECT_EQ(p->Get("ErrNumber").ToSingle(), 0);
  EXPECT_EQ(Flags(p), "111111111");
}

TEST(PowerCheckMembers, InInterfaceOrder) {
  ObjectPtr p = CreateObject("Kernwal.CPowerCheck");
  std::vector<std::string> names;
  for (auto& m : p->Members()->members()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "objLang", "objMsgPart", "Language", "SystemDatabase", "ErrNumber", "ErrDescription",
                       "UserID", "ConnectionString", "CanRead", "Owner", "CanUpdate", "CanInsert", "CanDelete",
                       "CanApproved", "CanCancel", "CanFinished", "CanUnapproved", "FilterExpression",
                       "PowerCheck", "GetInsertSQL", "GetUpdateSQL", "GetCurrencyRate"}));
  EXPECT_EQ(Variant(p).TypeName(), "CPowerCheck");
}

INSTANTIATE_TEST_SUITE_P(Db, PowerCheckTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace kernwal_test
