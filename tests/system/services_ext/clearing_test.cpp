// Database and log clearing on a database holding every table: the history
// purge by dates, the full wipe, all-or-nothing on failure, and the log.
#include <gtest/gtest.h>

#include "clearing/admin.h"
#include "erp/vb.h"
#include "init.h"
#include "services_fixture.h"

using namespace erp;

namespace {

// The tests here seed rows in a database that holds the full schema, call ClearDB through Clear,
// and then read the survivors with Keys and Count. Clear returns only the success flag, so the
// tests take the error number and text from the services object. Rows seeded in one pass of a loop
// are still there in the next, so looping tests empty the tables whose leftovers would spoil their
// counts.
class Clearing : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Takes the connection string, not the fixture's open connection. The full schema is needed
    // because the clearing runs over many tables, and one absent table makes the whole call fail,
    // as AMissingTableLeavesEverything shows.
    dbinit::InitDatabase(cs_);
  }

  // ClearDB as the client calls it; `close` Missing leaves CloseDT out.
  bool Clear(const ObjectPtr& sys, int mode, Variant& close) {
    // The mode travels as a 16-bit integer. An omitted date is a shorter argument list, not a
    // Missing value in second place, so values[1] may be read back only when a date was pushed.
    Args a{Variant(int16_t(mode))};
    if (!close.IsMissing()) a.values.push_back(close);
    bool ok = sys->Call("ClearDB", a).ToBool();
    // The call rewrites its argument in place, so the literal it built reaches the caller's
    // variable through this copy, whether or not the call succeeded.
    if (!close.IsMissing()) close = a.values[1];
    return ok;
  }

  // Puts rows on both sides of the closing day 2023/12/31 for each way the purge picks its rows.
  // Other tests rely on the counts: three rows in COHD and two in STKTRANHD.
  void PurgeRows() {
    // COHD is purged by year. With a closing day in 2023, the row from the last hour of 2022 goes
    // and the one from the first day of 2023 stays, though it is earlier than the closing day.
    Sql("Insert Into COHD (CONO, EDITDT) Values ('OLD', '2022/12/31 23:00:00')");
    Sql("Insert Into COHD (CONO, EDITDT) Values ('NEW', '2023/01/01')");
    Sql("Insert Into COHD (CONO) Values ('NULL')");
    Sql("Insert Into SODT (SONO, PARTNO, EDITDT) Values ('S', 'P', '2021/05/01')");
    // The limit is midnight at the start of the closing day, inclusive: C1 at 00:00 goes and C2 at
    // 10:00 stays.
    Sql("Insert Into STKCHECKHD (CHECKNO, EDITDT) Values ('C1', '2023/12/31')");
    Sql("Insert Into STKCHECKHD (CHECKNO, EDITDT) Values ('C2', '2023/12/31 10:00:00')");
    // Detail rows are inserted without a date, so they can only follow their head through CHECKNO:
    // C1's goes and C2's stays.
    Sql("Insert Into STKCHECKDT (CHECKNO, PARTNO) Values ('C1', 'P')");
    Sql("Insert Into STKCHECKDT (CHECKNO, PARTNO) Values ('C2', 'P')");
    // Here the limit is exclusive: the row of the closing day itself must survive, unlike C1
    // above.
    Sql("Insert Into STKCLOSEHD (CLOSEDT, EDITDT) Values ('2023/11/30', '2023/12/30')");
    Sql("Insert Into STKCLOSEHD (CLOSEDT, EDITDT) Values ('2023/12/31', '2023/12/31')");
    Sql("Insert Into STKSHIPNOTE (TRANNO, EDITDT) Values ('N1', '2023/12/31')");
    Sql("Insert Into STKSHIPNOTE (TRANNO, EDITDT) Values ('N2', '2024/01/01')");
    // This table is given TRANDT and no EDITDT, so its purge has to go by the transaction date.
    Sql("Insert Into STKTRANHD (TRANNO, TRANDT) Values ('T1', '2023/12/31')");
    Sql("Insert Into STKTRANHD (TRANNO, TRANDT) Values ('T2', '2024/01/01')");
    Sql("Insert Into STKTRANDT (TRANNO, PARTNO) Values ('T1', 'P')");
    Sql("Insert Into STKTRANDT (TRANNO, PARTNO) Values ('T2', 'P')");
  }
  // Joins the column's values with commas in sorted order, so one string comparison checks which
  // rows are left and how many. An empty table gives an empty string.
  std::string Keys(const std::string& table, const std::string& column) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("Select " + column + " From " + table + " Order By " + column, cn_, data::adOpenStatic,
             data::adLockReadOnly, -1);
    std::string out;
    for (; !rs->EOF(); rs->MoveNext()) out += (out.empty() ? "" : ",") + rs->Field(0).Value().ToString();
    rs->Close();
    return out;
  }
};

TEST_P(Clearing, HistoryPurgeByDate) {
  // The kind given to MakeSystem selects the delimiter of the date literal: # for MSACCESS, quotes
  // for the other two. A text and a real date must come out as the same literal.
  struct Case {
    const char* kind;
    Variant close;
    const char* literal;
  } cases[] = {
      {"MSACCESS", Variant("2023/12/31"), "#2023/12/31#"},
      {"", Variant("2023/12/31"), "'2023/12/31'"},
      {"MSSQLSERVER", Variant(vb::MakeDate(2023, 12, 31)), "'2023/12/31'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // Survivors of the previous case, such as C2 and T2, would otherwise be listed twice by Keys
    // after PurgeRows inserts them again.
    for (const char* t : {"COHD", "SODT", "STKCHECKHD", "STKCHECKDT", "STKCLOSEHD", "STKSHIPNOTE", "STKTRANHD",
                          "STKTRANDT"})
      Sql(std::string("Delete From ") + t);
    PurgeRows();
    auto sys = MakeSystem(c.kind);
    // The case is const and Clear writes the literal back, so the call gets a copy.
    Variant close = c.close;
    EXPECT_TRUE(Clear(sys, 1, close)) << Desc(sys);
    EXPECT_EQ(close.ToString(), c.literal);  // the caller's variable holds the literal
    EXPECT_EQ(Keys("COHD", "CONO"), "NEW,NULL");  // by year: the new year's row stays, Null stays
    EXPECT_EQ(Count("SODT"), 0);
    EXPECT_EQ(Keys("STKCHECKHD", "CHECKNO"), "C2");  // changed later on the closing day
    EXPECT_EQ(Keys("STKCHECKDT", "CHECKNO"), "C2");
    EXPECT_EQ(Count("STKCLOSEHD"), 1);                // strictly before the closing day
    EXPECT_EQ(Keys("STKSHIPNOTE", "TRANNO"), "N2");
    EXPECT_EQ(Keys("STKTRANHD", "TRANNO"), "T2");
    EXPECT_EQ(Keys("STKTRANDT", "TRANNO"), "T2");
  }
}

// A text that only begins with a date, an empty text, a number and an omitted date are all refused
// with a type mismatch, and the three COHD rows are still there afterwards.
TEST_P(Clearing, PurgeNeedsADate) {
  PurgeRows();
  auto sys = MakeSystem();
  for (Variant bad : {Variant("2023/12/31') OR (1=1"), Variant(""), Variant(42), Variant::Missing()}) {
    Variant close = bad;
    EXPECT_FALSE(Clear(sys, 1, close));
    EXPECT_EQ(Err(sys), kErrTypeMismatch);
  }
  EXPECT_EQ(Count("COHD"), 3);
}

// Mode 1 is the purge; 0, 2 and -1 must all act as the full wipe, which needs no date.
TEST_P(Clearing, FullWipe) {
  for (int mode : {0, 2, -1}) {
    SCOPED_TRACE(mode);
    // These three tables keep rows through a wipe, so what the previous pass left would raise the
    // exact counts checked below.
    Sql("Delete From USERALL");
    Sql("Delete From POWERDT");
    Sql("Delete From TABLEKEY");
    Sql("Insert Into PARTS (PARTNO) Values ('P1')");
    Sql("Insert Into STKTRANHD (TRANNO) Values ('T1')");
    Sql("Insert Into SYSNOTETO (ADDBY) Values ('x')");
    Sql(std::string("Insert Into USERALL (HDUSERID, USERID) Values ('") + kernwal::kDefaultAdminKey + "', 'admin')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H2', 'u2')");
    Sql(std::string("Insert Into POWERDT (HDUSERID, PROGNO, L0) Values ('") + kernwal::kDefaultAdminKey +
        "', 'SYS0014', 1)");
    Sql("Insert Into POWERDT (HDUSERID, PROGNO, L0) Values ('H2', 'SYS0014', 1)");
    Sql("Insert Into POWERVERDT (HDUSERID) Values ('H2')");
    // COMPINFO survives the wipe, so each pass inserts an id of its own: C5 for mode 0, C7 for 2
    // and C4 for -1.
    Sql("Insert Into COMPINFO (COMPANYID) Values ('C" + std::to_string(mode + 5) + "')");
    Sql("Insert Into LOGFILE (ADDBY) Values ('someone')");
    // Both series rows must stay and restart: KEYID 57 and 3 become 1, and the period 2024/612
    // becomes 0/0.
    Sql("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, MYEAR, MMONTH) Values ('A', 'B', 57, 10, 2024, 612)");
    Sql("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, MYEAR, MMONTH) Values ('C', 'D', 3, 10, 0, 0)");
    auto sys = MakeSystem("MSACCESS");
    Variant close = Variant::Missing();
    EXPECT_TRUE(Clear(sys, mode, close)) << Desc(sys);
    EXPECT_EQ(Count("PARTS"), 0);
    EXPECT_EQ(Count("STKTRANHD"), 0);
    EXPECT_EQ(Count("SYSNOTETO"), 0);
    EXPECT_EQ(Keys("USERALL", "HDUSERID"), kernwal::kDefaultAdminKey);
    EXPECT_EQ(Count("POWERDT"), 2);  // the rights table keeps every row
    EXPECT_EQ(Count("POWERVERDT"), 0);
    // COMPINFO and LOGFILE gather rows from pass to pass, so only a lower bound holds.
    EXPECT_GE(Count("COMPINFO"), 1);
    EXPECT_GE(Count("LOGFILE"), 1);
    // Equal counts mean that no row was left without its reset. The check for 2 that follows rules
    // out an empty table, where both counts would be 0.
    EXPECT_EQ(Count("TABLEKEY"), Count("TABLEKEY", "KEYID=1 And MYEAR=0 And MMONTH=0"));
    EXPECT_EQ(Count("TABLEKEY"), 2);
  }
  // The wipe hands back the literal of what it was given, and takes a date too.
  auto sys = MakeSystem();
  Variant close("2023/12/31");
  EXPECT_TRUE(Clear(sys, 0, close));
  EXPECT_EQ(close.ToString(), "'2023/12/31'");
}

// Checks that both kinds of clearing are undone as a whole. Dropping a table that comes late in
// the run makes the failure happen after other tables have been cleared, so the counts at the end
// show a rollback and not just an early stop.
TEST_P(Clearing, AMissingTableLeavesEverything) {
  PurgeRows();
  Sql("Insert Into PARTS (PARTNO) Values ('P1')");
  Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H2', 'u2')");
  auto sys = MakeSystem();
  Sql("DROP TABLE SYSNOTETO");  // the wipe's last table
  Variant none = Variant::Missing();
  EXPECT_FALSE(Clear(sys, 0, none));
  EXPECT_NE(Err(sys), 0);
  EXPECT_FALSE(Desc(sys).empty());
  Sql("DROP TABLE SOISSNOTE");  // the purge's last table by year
  Variant close("2023/12/31");
  EXPECT_FALSE(Clear(sys, 1, close));
  EXPECT_EQ(Count("PARTS"), 1);
  EXPECT_EQ(Count("USERALL"), 1);
  EXPECT_EQ(Count("COHD"), 3);
  EXPECT_EQ(Count("STKTRANHD"), 2);
}

// MakeTracking leaves ConnectionString unset for a Missing value, which lets a test tell a setting
// never made from one that is made but useless.
class Tracking : public test::ServicesTest {
 protected:
  ObjectPtr MakeTracking(const Variant& cs) {
    ObjectPtr t = CreateObject("Kernwal.Tracking");
    if (!cs.IsMissing()) t->Let("ConnectionString", cs);
    return t;
  }
};

// The second call finds nothing to delete and still returns True, so the result reports success
// and not whether rows went.
TEST_P(Tracking, ClearAllEmptiesTheLog) {
  CreateTables({"LOGFILE"});
  Sql("Insert Into LOGFILE (ADDBY) Values ('a')");
  Sql("Insert Into LOGFILE (ADDBY) Values ('b')");
  auto t = MakeTracking(Variant(cs_));
  EXPECT_TRUE(t->Call("ClearAll", {}).ToBool());
  EXPECT_EQ(Count("LOGFILE"), 0);
  EXPECT_TRUE(t->Call("ClearAll", {}).ToBool());  // an empty log
  EXPECT_EQ(Err(t), 0);
  EXPECT_EQ(Desc(t), "");
}

// Each connection setting gets a new object: a failure's error is kept, so a reused object could
// pass the checks on the error of the round before.
TEST_P(Tracking, FailuresAreKept) {
  CreateTables({"LOGFILE"});
  Sql("Insert Into LOGFILE (ADDBY) Values ('a')");
  for (Variant cs : {Variant::Missing(), Variant("Provider=Nothing;Data Source=x"), Variant("")}) {
    auto t = MakeTracking(cs);
    EXPECT_FALSE(t->Call("ClearAll", {}).ToBool());
    EXPECT_NE(Err(t), 0);
    EXPECT_FALSE(Desc(t).empty());
  }
  // The error of a failure stays across a later success.
  auto t = MakeTracking(Variant(cs_));
  Sql("DROP TABLE LOGFILE");
  EXPECT_FALSE(t->Call("ClearAll", {}).ToBool());
  // Saved to show that the success after the table is recreated leaves this very number in place,
  // not merely some error.
  const float err = Err(t);
  EXPECT_NE(err, 0);
  CreateTables({"LOGFILE"});
  EXPECT_TRUE(t->Call("ClearAll", {}).ToBool());
  EXPECT_EQ(Err(t), err);
}

// Both classes can be created and have a member table, but it is empty, so a late-bound Get
// throws. The pointers are asserted first because the next lines dereference them.
TEST(TrackingClasses, MemberlessClassesAreRegistered) {
  for (const char* progid : {"Kernwal.CTrackInfo", "Kernwal.CTrkSetting"}) {
    ObjectPtr o = CreateObject(progid);
    ASSERT_TRUE(o) << progid;
    ASSERT_TRUE(o->Members());
    EXPECT_TRUE(o->Members()->members().empty());
    EXPECT_THROW(o->Get("Anything"), RuntimeError);
  }
}

// A TEST_P body runs only through an instantiation, once for each backend. TrackingClasses is a
// plain TEST and needs none.
INSTANTIATE_TEST_SUITE_P(Db, Clearing, test::Backends(), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Db, Tracking, test::Backends(), test::BackendName);

}  // namespace
