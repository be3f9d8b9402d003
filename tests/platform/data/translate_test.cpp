// The statement translation: a table of Jet / SQL Server statements and the
// SQLite text each becomes, literals that look like the rewritten forms but
// must stay as written, and the refusal of a second statement.
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "erp/data/translate.h"
#include "erp/vb.h"

using namespace erp;
using namespace erp::data;

namespace {

struct Case {
  const char* in;
  const char* out;
};

// The columns a database would declare dates: D and EDITDT, in any table.
struct SampleDates : DateColumns {
  bool IsDateColumn(std::string_view, std::string_view column) override {
    return vb::IEquals(column, "D") || vb::IEquals(column, "EDITDT");
  }
};

std::string ToSqlite(std::string_view sql) {
  SampleDates dates;
  return TranslateSqlite(TranslateCommon(sql, &dates));
}

const Case kCases[] = {
    // TOP n becomes a trailing LIMIT of its own SELECT.
    {"Select top 1 * From MPSHD", "Select * From MPSHD LIMIT 1"},
    {"Select TOP 1 * From PWEEKSET  ORDER BY WKYEAR DESC", "Select * From PWEEKSET  ORDER BY WKYEAR DESC LIMIT 1"},
    {"Select Top 1 * From T Where A='x' ", "Select * From T Where A='x' LIMIT 1 "},
    {"Select Distinct TOP 5 A From T", "Select Distinct A From T LIMIT 5"},
    {"Select * From T Where A=(Select Top 1 B From U Order By B) And C=1",
     "Select * From T Where A=(Select B From U Order By B LIMIT 1) And C=1"},
    {"Select TOP 1 * From T;", "Select * From T LIMIT 1;"},
    {"Select TOPX From T", "Select TOPX From T"},
    // [name]
    {"Select * From PWEEKSET Where [WKYEAR]='2024/01'", "Select * From PWEEKSET Where WKYEAR='2024/01'"},
    {"Select [Part No] From T", "Select \"Part No\" From T"},
    // Date literals in every fixed form become the stored form.
    {"Select * From T Where D=#2024/1/5#", "Select * From T Where D='2024/01/05'"},
    {"Select * From T Where D<=#01/05/2024 10:30#", "Select * From T Where D<='2024/01/05 10:30:00'"},
    {"Select * From T Where D>='2024-1-5'", "Select * From T Where D>='2024/01/05'"},
    {"Select * From T Where D>='2024.01.05'", "Select * From T Where D>='2024/01/05'"},
    {"Select * From T Where D='2024/01/05 00:00:00'", "Select * From T Where D='2024/01/05'"},
    {"Select * From T Where D='2024/01/05 23:59:59'", "Select * From T Where D='2024/01/05 23:59:59'"},
    {"Insert Into T (A,D) Values ('x','12/31/2003 1:02:03 PM')",
     "Insert Into T (A,D) Values ('x','2003/12/31 13:02:03')"},
    // Date texts become canonical only as date values: compared with or
    // assigned to a date column, or passed to a date function.
    {"Select * From T Where T.D In ('2024-1-5', '1/2/2024') Or D Between '2024.1.5' And '2024-2-1'",
     "Select * From T Where T.D In ('2024/01/05', '2024/01/02') Or D Between '2024/01/05' And '2024/02/01'"},
    {"Select * From T Where '2024-1-5'<=D And D Not In ('2024-1-5')",
     "Select * From T Where '2024/01/05'<=D And D Not In ('2024/01/05')"},
    {"Update T Set D='2024-1-5', A='2024-1-5' Where YEAR(D)=YEAR('1/2/2024')",
     "Update T Set D='2024/01/05', A='2024-1-5' Where YEAR(D)=YEAR('2024/01/02')"},
    {"Insert Into PARTS (PARTNO,PARTNM,EDITDT) Values ('2024.1.5','1/2/2024','2024.1.5'),('2024-01-05','x',Null)",
     "Insert Into PARTS (PARTNO,PARTNM,EDITDT) Values ('2024.1.5','1/2/2024','2024/01/05'),('2024-01-05','x',Null)"},
    {"Select * From PARTS Where PARTNO='2024-1-5' Or PARTNO In ('2024.1.5','1/2/2024') Or '1/2/2024'=PARTNM",
     "Select * From PARTS Where PARTNO='2024-1-5' Or PARTNO In ('2024.1.5','1/2/2024') Or '1/2/2024'=PARTNM"},
    {"Select '2024-1-5' AS X, A & '2024-1-5' From T", "Select '2024-1-5' AS X, A & '2024-1-5' From T"},
    // Literals that only contain such forms stay as written.
    {"Select * From T Where A='#2024/01/05#' And B='[X]' And C='it''s TOP 1' And D='a;b'",
     "Select * From T Where A='#2024/01/05#' And B='[X]' And C='it''s TOP 1' And D='a;b'"},
    {"Select * From T Where A='2024/01/05x' Or A=' 2024/01/05' Or A='12345678' Or A='10:30' Or A='2024/13/01'",
     "Select * From T Where A='2024/01/05x' Or A=' 2024/01/05' Or A='12345678' Or A='10:30' Or A='2024/13/01'"},
    {"Select * From T Where A=\"[x] TOP 1\"", "Select * From T Where A=\"[x] TOP 1\""},
    {"Select * From T Where A='x' -- [y] #2024/01/05#", "Select * From T Where A='x' -- [y] #2024/01/05#"},
    // Deletes.
    {"DELETE * FROM STKTRANHD WHERE STKTRANHD.TRANTYPE='STKCHECKISS'",
     "DELETE FROM STKTRANHD WHERE STKTRANHD.TRANTYPE='STKCHECKISS'"},
    {"Delete * From STKCLOSEHD Where CLOSEDT=#2004/01/01#", "Delete From STKCLOSEHD Where CLOSEDT='2004/01/01'"},
    {"DELETE T.* FROM T WHERE A=1", "DELETE FROM T WHERE A=1"},
    {"Delete STKTRANDT.* From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
     "STKTRANHD.TRANTYPE='STK027CLOSE' AND STKTRANHD.STATUSSN=0",
     "DELETE FROM STKTRANDT WHERE rowid IN (SELECT STKTRANDT.rowid FROM STKTRANDT Inner Join STKTRANHD On "
     "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.TRANTYPE='STK027CLOSE' AND STKTRANHD.STATUSSN=0)"},
    {"Delete d.* From STKTRANDT d Inner Join STKTRANHD h On d.TRANNO=h.TRANNO",
     "DELETE FROM STKTRANDT WHERE rowid IN (SELECT d.rowid FROM STKTRANDT d Inner Join STKTRANHD h On "
     "d.TRANNO=h.TRANNO)"},
    {"DELETE FROM T WHERE A='DELETE * FROM U'", "DELETE FROM T WHERE A='DELETE * FROM U'"},
    // Functions: LEFT, RIGHT and ISNULL by their registered names, others unchanged.
    {"Select Right(PARTNO,2), LEFT (A, 1) From T Left Join U On T.A=U.A",
     "Select JET_RIGHT(PARTNO,2), JET_LEFT (A, 1) From T Left Join U On T.A=U.A"},
    {"Select IsNull(A,'x') From T Where B ISNULL", "Select JET_ISNULL(A,'x') From T Where B ISNULL"},
    {"DELETE FROM COHD WHERE YEAR(EDITDT)<YEAR('2004/01/01')", "DELETE FROM COHD WHERE YEAR(EDITDT)<YEAR('2004/01/01')"},
    // Nothing else changes, blanks included.
    {"  Select  A ,B\tFrom T  Where A = 'x'  ", "  Select  A ,B\tFrom T  Where A = 'x'  "},
};

TEST(Translate, JetStatementsBecomeSqlite) {
  for (const Case& c : kCases) EXPECT_EQ(ToSqlite(c.in), c.out) << c.in;
}

TEST(Translate, CachedTextsGiveTheSameResult) {
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Translate("Select top 1 * From MPSHD", Dialect::SQLite), "Select * From MPSHD LIMIT 1");
}

TEST(Translate, SecondStatementIsRefused) {
  for (const char* sql : {"Select * From T; Delete From T", "Update T Set A='x';Drop Table T",
                          "Select * From T;;Select 1"})
    test::ExpectError([&] { Translate(sql, Dialect::SQLite); }, kDbSyntax);
  // A ';' inside a literal is no separator; a trailing one is harmless.
  EXPECT_NO_THROW(Translate("Select * From T Where A=';Delete From T'", Dialect::SQLite));
  EXPECT_NO_THROW(Translate("Select * From T ; ", Dialect::SQLite));
}

TEST(Translate, UnterminatedLiteralIsASyntaxError) {
  test::ExpectError([] { Translate("Select * From T Where A='x", Dialect::SQLite); }, kDbSyntax);
  test::ExpectError([] { Translate("Select [A From T", Dialect::SQLite); }, kDbSyntax);
}

}  // namespace
