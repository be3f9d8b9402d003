// The system's SQL on each backend, PostgreSQL especially: text compared
// without regard to case, LIKE on numbers and dates as the find dialog
// writes it, date literals against date columns, TOP, Jet's DELETE forms,
// bracketed names and the Jet functions. Every case runs on both backends
// and must give the same answer on each.
#include "erp/vb.h"
#include "pg_test_support.h"

namespace erp::test {
namespace {

using erp::schema::Dialect;

// Seeds a few headers and detail rows through a translated session, then checks that the SQL the
// business code writes gives fixed answers. SetUp builds both tables in the current backend's
// dialect, and each test sends its statements through TestSession, which translates them before
// running them. The expected counts and values are worked out from the seeded rows, so changing a
// row in SetUp changes results throughout the tests. Statements within a test share those rows,
// which matters for the deletes, where each count depends on the ones before.
class Sql : public DbTest {
 protected:
  // The rows differ on purpose. T1 falls on midnight and T2 carries a time, NOTES holds mixed case
  // and a literal percent sign, PARTNO has both P1 and p1, and the last detail has a Null QTY.
  // Dates are written both between # signs and as quoted text, so both forms are tested on insert
  // as well.
  void SetUp() override {
    s_ = std::make_unique<TestSession>(ConnectionString());
    CreateTables(*s_, {"STKTRANHD", "STKTRANDT"}, IsPostgres() ? Dialect::PostgreSQL : Dialect::SQLite);
    auto& s = *s_;
    const std::string hd = "Insert Into STKTRANHD(TRANNO,TRANTYPE,TRANDT,NOTES,STATUSSN) Values(";
    s.Run(hd + "'T1','STK027CLOSE',#2006/11/13#,'Red Box',1)");
    s.Run(hd + "'T2','STK010POREV','2006/11/13 10:20:30','blue box',0)");
    s.Run(hd + "'T3','STK010POREV','2006/12/01','50% off',3)");
    s.Run("Insert Into STKTRANDT(TRANNO,SN,PARTNO,QTY,UPRICE) Values('T1',1,'P1',10,1.5)");
    s.Run("Insert Into STKTRANDT(TRANNO,SN,PARTNO,QTY,UPRICE) Values('T1',2,'P2',2.5,0)");
    s.Run("Insert Into STKTRANDT(TRANNO,SN,PARTNO,QTY,UPRICE) Values('T2',3,'p1',105,2)");
    s.Run("Insert Into STKTRANDT(TRANNO,SN,PARTNO,QTY,UPRICE) Values('T3',4,'P3',Null,2)");
  }
  void TearDown() override {
    // The session is handed back before the base fixture tears down, so this test no longer holds
    // one at that point.
    s_.reset();
    DbTest::TearDown();
  }
  // Takes everything after From, so a caller can pass a bare table, a bracketed name or a full
  // Where clause.
  int64_t Count(const std::string& from_where) { return s_->Scalar("Select Count(*) From " + from_where).ToLong(); }

  std::unique_ptr<TestSession> s_;
};

TEST_P(Sql, WhereClausesAsTheBusinessCodeWritesThem) {
  struct Case {
    const char* from_where;
    int64_t rows;
  };
  // A Null QTY matches neither Like nor Not Like. Of 10, 2.5, 105 and Null, '%0%' finds 10 and
  // 105, and Not Like '%0%' finds just 2.5, so the two counts add up to 3 and not 4. A whole
  // number's text has no decimal part, which is why '%.0' finds nothing. With the escape, '2!_5'
  // needs a real underscore and so misses 2.5.
  const Case cases[] = {
      // Text compares without regard to case, = and LIKE alike.
      {"STKTRANDT Where PARTNO='P1'", 2},
      {"STKTRANDT Where PARTNO<>'p1'", 2},
      {"STKTRANHD Where NOTES Like '%BOX%' ", 2},
      {"STKTRANHD Where NOTES Like '%box%' ESCAPE '!'", 2},
      {"STKTRANHD Where NOTES Like '%50!%%' ESCAPE '!'", 1},
      {"STKTRANHD Where UCASE(NOTES) Like '%red%'", 1},
      {"STKTRANHD Where NOTES Not Like '%box%'", 1},
      // LIKE on a number: the number's text against the pattern.
      {"STKTRANDT Where QTY Like 10", 1},
      {"STKTRANDT Where QTY Like 2.5", 1},
      {"STKTRANDT Where QTY Like '%'", 3},
      {"STKTRANDT Where QTY Like '%0%' ", 2},
      {"STKTRANDT Where (QTY Like '%5%'  Or UPRICE Like '%0%' )", 2},
      {"STKTRANDT Where QTY Not Like '%0%'", 1},
      {"STKTRANDT Where QTY Like '10'", 1},
      {"STKTRANDT Where QTY Like '1_'", 1},
      {"STKTRANDT Where QTY Like '%.0'", 0},
      {"STKTRANDT Where QTY Like '2_5'", 1},
      {"STKTRANDT Where QTY Like '2!_5' ESCAPE '!'", 0},
      {"STKTRANDT Where UPRICE Like 1.5", 1},
      {"STKTRANDT Where UPRICE Like 2", 2},
      {"STKTRANDT Where SN Like 3", 1},
      {"STKTRANHD Where STATUSSN Like '%'", 3},
      // LIKE on a date: the date's text, with the time only when not midnight.
      {"STKTRANHD Where TRANDT Like #2006/11/13#", 1},
      {"STKTRANHD Where TRANDT Like '2006/11/13'", 1},
      {"STKTRANHD Where TRANDT Like '2006/11/13 10:20:30'", 1},
      {"STKTRANHD Where TRANDT Like '2006/11%'", 2},
      {"STKTRANHD Where TRANDT Like '2006/11/13 10%'", 1},
      {"STKTRANHD Where TRANDT Like '%00:00:00'", 0},
      // Date literals against date columns.
      {"STKTRANHD Where TRANDT>= #2006/11/13#", 3},
      {"STKTRANHD Where TRANDT>= '2006/11/13 00:00:01'", 2},
      {"STKTRANHD Where TRANDT= '2006/11/13 10:20:30'", 1},
      {"STKTRANHD Where TRANDT< '2006-12-01'", 2},
      {"STKTRANHD Where TRANDT Between #2006/11/13# And #2006/11/30#", 2},
      // Bracketed names.
      {"[STKTRANDT] Where [STKTRANDT].[PARTNO]='P2'", 1},
      // Numbers and text literals holding numbers.
      {"STKTRANDT Where SN='2'", 1},
      {"STKTRANDT Where QTY>2.4 And QTY<=10", 2},
  };
  for (const auto& c : cases) {
    // The check below is shared by all the cases, so the trace is what names the failing clause.
    SCOPED_TRACE(c.from_where);
    EXPECT_EQ(Count(c.from_where), c.rows);
  }
}

TEST_P(Sql, TopAndResultNames) {
  // SN descending starts with 4 (T3) and 3 (T2), so the limit has to apply after the sort.
  auto rs = s_->Run("Select top 2 TRANNO, QTY as Amount From STKTRANDT Order By SN Desc");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][0], Variant("T3"));
  EXPECT_EQ(rs.rows[1][0], Variant("T2"));
  EXPECT_EQ(rs.columns[0].name, "TRANNO");
  // The alias is compared without regard to case, as backends may return it in different case,
  // while TRANNO above must match exactly.
  EXPECT_TRUE(vb::IEquals(rs.columns[1].name, "AMOUNT"));
  // Null sorts below every value, as on Jet.
  EXPECT_EQ(s_->Scalar("Select Top 1 TRANNO From STKTRANDT Order By QTY, SN"), Variant("T3"));
  // Descending order must put the Null last, leaving 105 on T2 first.
  EXPECT_EQ(s_->Scalar("Select Top 1 TRANNO From STKTRANDT Order By QTY Desc"), Variant("T2"));
  // The inner Top needs its own Order By kept: it yields T2 alone, and the outer query can then
  // return nothing else.
  EXPECT_EQ(s_->Scalar("Select Top 1 TRANNO From STKTRANHD Where TRANNO In (Select Top 1 TRANNO From STKTRANDT "
                       "Order By QTY Desc) Order By TRANNO"),
            Variant("T2"));
}

TEST_P(Sql, JetDeleteForms) {
  auto& s = *s_;
  // Only the table named before .* loses rows, the joined one merely selects them. T1 is the sole
  // STK027CLOSE header, so its two details go and all three headers stay.
  s.Run("Delete STKTRANDT.* From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO "
        "Where STKTRANHD.TRANTYPE='STK027CLOSE'");
  EXPECT_EQ(Count("STKTRANDT"), 2);
  EXPECT_EQ(Count("STKTRANHD"), 3);
  // Here the target is named by its alias D, and T2's single detail is removed, leaving the one of
  // T3.
  s.Run("Delete D.* From STKTRANDT AS D INNER JOIN STKTRANHD H ON D.TRANNO=H.TRANNO Where H.TRANNO='T2'");
  EXPECT_EQ(Count("STKTRANDT"), 1);
  s.Run("Delete STKTRANHD.* From STKTRANHD Where TRANNO='T1'");
  EXPECT_EQ(Count("STKTRANHD"), 2);
  // Emptying the headers leaves T3's detail in place, so the delete does not reach the other
  // table.
  s.Run("Delete * From STKTRANHD");
  EXPECT_EQ(Count("STKTRANHD"), 0);
  EXPECT_EQ(Count("STKTRANDT"), 1);
}

TEST_P(Sql, JetFunctions) {
  struct Case {
    const char* expr;
    Variant value;
  };
  // The expressions are evaluated on T2, dated 2006/11/13 10:20:30. A month added to January 31
  // stops at February 29, 2024 being a leap year. The month difference counts calendar months
  // crossed, 11 from December 2005 to November 2006, though only ten full months have passed. CLNG
  // rounds a half to the even number, INT goes down to -3 and FIX cuts towards zero to -2.
  const Case cases[] = {
      {"YEAR(TRANDT)", int32_t{2006}},
      {"MONTH(TRANDT)", int32_t{11}},
      {"DAY(TRANDT)", int32_t{13}},
      {"HOUR(TRANDT)", int32_t{10}},
      {"MINUTE(TRANDT)", int32_t{20}},
      {"SECOND(TRANDT)", int32_t{30}},
      {"LEN(NOTES)", int32_t{8}},
      {"LEFT(NOTES, 4)", "blue"},
      {"RIGHT(NOTES, 3)", "box"},
      {"MID(NOTES, 6)", "box"},
      {"MID(NOTES, 2, 3)", "lue"},
      {"UCASE(NOTES)", "BLUE BOX"},
      {"LCASE(TRANTYPE)", "stk010porev"},
      {"DATEADD('m', 1, #2024/01/31#)", vb::MakeDate(2024, 2, 29)},
      {"DATEADD('d', -1, TRANDT)", vb::MakeDate(2006, 11, 12, 10, 20, 30)},
      {"DATEDIFF('d', #2006/11/01#, TRANDT)", int32_t{12}},
      {"DATEDIFF('m', #2005/12/31#, TRANDT)", int32_t{11}},
      {"CLNG(2.5)", int32_t{2}},
      {"INT(-2.5)", -3.0},
      {"FIX(-2.5)", -2.0},
      {"CDBL('1.25')", 1.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    Variant v = s_->Scalar(std::string("Select ") + c.expr + " AS X From STKTRANHD Where TRANNO='T2'");
    // Testing both sides sends a date through ToDate even if only one of the two values is typed
    // as a date. Numbers are compared as doubles further down, so an integer and a floating result
    // of equal value both pass.
    if (c.value.IsDate() || v.IsDate()) {
      EXPECT_EQ(v.ToDate().serial, c.value.ToDate().serial);
    } else if (c.value.IsString()) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(v.ToDouble(), c.value.ToDouble());
    }
  }
  // Null tests and replacements.
  EXPECT_EQ(Count("STKTRANDT Where ISNULL(QTY)"), 1);
  EXPECT_EQ(s_->Scalar("Select ISNULL(QTY, -1) From STKTRANDT Where SN=4").ToDouble(), -1.0);
  // No row has SN over 100, yet an aggregate still returns one row. Its sum is Null, which NZ
  // turns into 0.
  EXPECT_EQ(s_->Scalar("Select NZ(SUM(QTY), 0) From STKTRANDT Where SN>100").ToDouble(), 0.0);
  EXPECT_EQ(s_->Scalar("Select NZ(NOTES) From STKTRANDT Where SN=4"), Variant(""));
  // Jet's Date() is today.
  EXPECT_EQ(s_->Scalar("Select DATE() From STKTRANHD Where TRANNO='T1'").ToDate().serial, vb::Today().serial);
}

INSTANTIATE_TEST_SUITE_P(Db, Sql, Backends(), BackendName);

}  // namespace
}  // namespace erp::test
