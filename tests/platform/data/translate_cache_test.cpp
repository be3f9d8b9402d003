// The translation cache finds statements with literals by their shape: a
// statement whose shape is known translates exactly as its own text does,
// is refused where its text is refused, reads its date texts by their
// columns, and runs with its own literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_util.h"
#include "erp/data/translate.h"

using namespace erp;
using namespace erp::data;
using erp::test::ExpectError;

namespace {

// A statement with its literal places ($) and the literals put there in
// turn, each in every place: the first brings the shape, the others find it.
struct ShapeCase {
  const char* sql;
  // Order matters: the first literal is the one that brings the shape, and the later ones change
  // kind (text, number, doubled quote, date text) so that a known shape meets values unlike it.
  std::vector<const char*> literals;
};

const ShapeCase kShapes[] = {
    {"Select * From T Where A=$", {"'x'", "5", "'it''s'", "1.5", "'2024-1-5'", "99999999999999999999", "'y'"}},
    {"Select * From T Where YEAR(D)=YEAR($)", {"'abc'", "'1/2/2024'", "'2024/01/02'", "2024"}},
    {"Select * From T Where A Like $", {"'x%'", "5", "-5", "'y'", "6"}},
    {"Select Top 2 * From T Where A=$ Order By A", {"'x'", "3", "'y'"}},
    {"Select $ AS X, A From T Where B=$", {"'x'", "7", "'y'"}},
    {"Delete d.* From D d Inner Join H h On d.N=h.N Where h.T=$ And h.S=0", {"'a'", "4", "'b'"}},
    {"Insert Into T (A,D) Values ($,$)", {"'x'", "'12/31/2003'", "3", "'y'"}},
    {"Update T Set A=$ Where K=$", {"'x'", "3", "'y'"}},
    {"Select * From T Where A In ($, 'z') Order By 1", {"'x'", "2", "'y'"}},
    {"Select * From T Where A=$ -- $", {"'x'", "'y'"}},
    {"Select * From T Where [A B]=$ And LEFT(C,1)=$", {"'x'", "'y'"}},
    {"Select Count(*) From T Where A=$ Group By B Having Count(*)>$", {"'x'", "2", "'y'"}},
};

// Each pass searches from the start again until no '$' is left, so a literal must not itself
// contain '$' or the loop would never end.
std::string Fill(std::string sql, const std::string& literal) {
  for (size_t at; (at = sql.find('$')) != std::string::npos;) sql.replace(at, 1, literal);
  return sql;
}

// The yardstick for Translate: the common step followed by the dialect's own step, with no date
// columns passed in. Any dialect other than SQLite takes the PostgreSQL step.
std::string Direct(const std::string& sql, Dialect dialect) {
  const std::string common = TranslateCommon(sql);
  return dialect == Dialect::SQLite ? TranslateSqlite(common) : TranslatePostgres(common);
}

// The second round asks for every text again, after all the shapes and literals of the first have
// been through Translate.
TEST(TranslateCache, AStatementFoundByItsShapeTranslatesAsItsText) {
  for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL})
    for (int round = 0; round < 2; ++round)
      for (const ShapeCase& c : kShapes)
        for (const char* literal : c.literals) {
          // With "Values ($,$)" and the literal 3 this gives "Values (3,3)".
          const std::string sql = Fill(c.sql, literal);
          EXPECT_EQ(Translate(sql, dialect), Direct(sql, dialect)) << sql;
        }
}

// The description of the error that the translation of `sql` raises.
std::string RefusalOf(const std::string& sql) {
  try {
    TranslateCommon(sql);
  } catch (const RuntimeError& e) {
    return e.description();
  }
  // A marker for text that raised nothing; the caller checks for it before using the result as an
  // expected description.
  return "(accepted)";
}

TEST(TranslateCache, AStatementOfAKnownShapeIsRefusedAsItsText) {
  for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
    // Brings the shape first, once per dialect, so the variants below arrive when their
    // well-formed sibling is already known.
    Translate("Select * From T Where A='x' And B='y'", dialect);
    // The explicit length keeps the zero byte inside the literal; built from the pointer alone,
    // the text would end right after A='a.
    for (const std::string& sql : {std::string("Select * From T Where A='a\0b' And B='y'", 40),
                                   std::string("Select * From T Where A=E'x' And B='y'"),
                                   std::string("Select * From T Where A=? And B='y'"),
                                   std::string("Select * From T Where A='x' And B=?"),
                                   std::string("Select * From T Where A='x' And B='y"),
                                   std::string("Select * From T Where A='x' And B='y'; Delete From T")}) {
      ASSERT_NE(RefusalOf(sql), "(accepted)") << sql;
      ExpectError([&] { Translate(sql, dialect); }, kDbSyntax, RefusalOf(sql));
    }
  }
}

// A and D receive the same texts in the tests, one as a plain string column and one as a date
// column, which shows whether a rewrite follows the column.
class TranslateCacheDb : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    cn->Execute(test::Ddl(*cn, "CREATE TABLE DATED (K VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY, A VARCHAR(20) "
                               "COLLATE NOCASE, N INTEGER, Q DOUBLE, D DATETIME)"));
  }
  int64_t Count(const std::string& where) { return test::Count(*cn, "Select Count(*) From DATED Where " + where); }
  std::shared_ptr<Connection> cn;
};

TEST_P(TranslateCacheDb, DateTextsFollowTheirColumnOnceTheShapeIsKnown) {
  // Canonical dates bring the shapes; the texts after them read as dates
  // only in the date column.
  cn->Execute("Insert Into DATED (K,A,D) Values ('k1','2024/01/07','2024/01/07')");
  // Same shape as the insert before it, but not canonical: A must keep '2024-1-8' while D must
  // match 2024/01/08.
  cn->Execute("Insert Into DATED (K,A,D) Values ('k2','2024-1-8','2024-1-8')");
  EXPECT_EQ(Count("K='k2' And A='2024-1-8' And D=#2024/01/08#"), 1);
  EXPECT_EQ(Count("D='2024/01/07'"), 1);
  EXPECT_EQ(Count("D='2024-1-8'"), 1);
  EXPECT_EQ(Count("A='2024/01/07'"), 1);
  EXPECT_EQ(Count("A='2024-1-8'"), 1);
  // Would find k2 if the text stored in A had been rewritten as a date.
  EXPECT_EQ(Count("A='2024/01/08'"), 0);
}

TEST_P(TranslateCacheDb, EachStatementOfAShapeRunsWithItsOwnLiterals) {
  cn->BeginTrans();
  // For i = 7 the values are ('k7','it''s 7',7,7.5), so a literal carried over from another
  // statement shows up in the row.
  for (int i = 0; i < 300; ++i)
    cn->Execute("Insert Into DATED (K,A,N,Q) Values ('k" + std::to_string(i) + "','it''s " + std::to_string(i) +
                "'," + std::to_string(i) + "," + std::to_string(i) + ".5)");
  cn->CommitTrans();
  for (int i = 0; i < 300; i += 7) {
    const std::string n = std::to_string(i);
    auto rs = cn->Execute("Select A, N, Q From DATED Where K='k" + n + "'");
    // Stops here on a missing row, before any field is read.
    ASSERT_FALSE(rs->EOF()) << n;
    EXPECT_EQ(rs->Field(0).Value().ToString(), "it's " + n);
    EXPECT_EQ(rs->Field(1).Value().ToLong(), i);
    EXPECT_EQ(Count("N=" + n + " And Q=" + n + ".5 And A='it''s " + n + "'"), 1) << n;
    // Row 7 holds Q = 7.5, so 7.25 must find nothing. Halves and quarters are exact in binary,
    // which makes the equality tests on Q reliable.
    EXPECT_EQ(Count("N=" + n + " And Q=" + n + ".25"), 0) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Db, TranslateCacheDb, test::Backends(), test::BackendName);

}  // namespace
