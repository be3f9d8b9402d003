// The INSERT and UPDATE builders of Kernwal.CPowerCheck, driven late-bound
// with a column template from a real table: the literal of each value by
// column type and database kind, the exact statement shapes, names that are
// no column, and the statements run on the database afterwards.
#include <gtest/gtest.h>

#include "kernwal_db.h"
#include "erp/vb.h"

namespace kernwal_test {
namespace {

using schema::ColType;

// Checks the INSERT and UPDATE text that the rights object builds from a table name, a collection
// of column names, a collection of values and an open recordset whose columns give the types. The
// fixture creates table BT with one column of each type under test, and keeps one builder object
// and one template recordset for the length of a test. The first tests compare statement text and
// error state only; the later ones also run the statements and read the row back. The error state
// lives on the builder object and reflects its latest call, so it has to be read before the next
// build.
class BuilderTest : public KernwalDb {
 protected:
  void SetUp() override {
    KernwalDb::SetUp();
    schema::Table t;
    t.name = "BT";
    // The column type decides the literal, so each type has its own column. Tests name these
    // columns directly, and a new type needs a column here before a case can use it.
    t.columns = {{"ID", ColType::Int, 0, true},     {"N_INT", ColType::Int, 0, false},
                 {"N_SMALL", ColType::SmallInt, 0, false}, {"N_DBL", ColType::Double, 0, false},
                 {"N_MONEY", ColType::Money, 0, false}, {"D", ColType::Date, 0, false},
                 {"B", ColType::Bit, 0, false},      {"T", ColType::Text, 60, false},
                 {"M", ColType::Memo, 0, false}};
    CreateTable(t);
    rights_ = CreateObject("Kernwal.CPowerCheck");
    columns_ = std::make_shared<data::Recordset>();
    // BT has no rows yet, so the template supplies column names and types but no data. It stays
    // open because every build through the helpers passes it again.
    columns_->Open("Select top 1 * From BT", cn_, data::adOpenForwardOnly, data::adLockReadOnly);
  }
  void TearDown() override {
    // The template was opened on the test's own connection, so it is closed before the base class
    // tears down.
    columns_->Close();
    KernwalDb::TearDown();
  }

  // Runs one builder by name on BT and returns its statement, which is the empty text when the
  // build fails; callers read Err() to learn why.
  std::string Build(const char* builder, const std::shared_ptr<Collection>& names,
                    const std::shared_ptr<Collection>& values, const std::string& kind = "MSACCESS") {
    // The kind stays set on the shared object, so it is assigned before each build; otherwise a
    // case would inherit the kind of the one before it.
    rights_->Let("SystemDatabase", Variant(kind));
    Args a{Variant("BT"), Variant(names), Variant(values), Variant(columns_)};
    return rights_->Call(builder, a).ToString();
  }
  // Builds an UPDATE of a single column, the shortest statement that shows one literal: column T
  // with "x" gives "Update BT Set T='x' ".
  std::string Update(const char* column, const Variant& value, const std::string& kind = "MSACCESS") {
    return Build("GetUpdateSQL", Values({Variant(column)}), Values({value}), kind);
  }
  float Err() { return rights_->Get("ErrNumber").ToSingle(); }

  ObjectPtr rights_;
  std::shared_ptr<data::Recordset> columns_;
};

const Date kDay = vb::MakeDate(2024, 1, 31);
// Same day as kDay but with a time, because the two are written differently: kDay gives 2024/01/31
// and kMoment gives 2024/01/31 13:05:09.
const Date kMoment = vb::MakeDate(2024, 1, 31, 13, 5, 9);

// One value can give several literals. kDay is #2024/01/31# in the date column for MSACCESS, but
// '2024/01/31' there for any other kind tried, lower-case "msaccess" included, and quoted text in
// a number or text column. Text that does not read as a number is quoted in a number column, while
// a value that does not read as a date becomes Null in a date column; the number 45000 is not
// taken as a date either.
TEST_P(BuilderTest, LiteralByColumnTypeAndKind) {
  struct Case {
    const char* column;
    Variant value;
    const char* kind;
    const char* literal;
  } cases[] = {
      // number columns: a value that reads as a number, written as a number
      {"N_INT", Variant("12"), "MSACCESS", "12"},
      {"N_INT", Variant(12), "MSACCESS", "12"},
      {"N_INT", Variant(" 12 "), "MSACCESS", "12"},
      {"N_INT", Variant("1,000"), "MSACCESS", "1000"},
      {"N_INT", Variant("&H10"), "MSACCESS", "16"},
      {"N_SMALL", Variant(int16_t{-7}), "MSACCESS", "-7"},
      {"N_DBL", Variant(-5.25), "MSACCESS", "-5.25"},
      {"N_DBL", Variant("0.1"), "MSACCESS", "0.1"},
      {"N_DBL", Variant(1.5e-5), "MSACCESS", "1.5E-05"},
      {"N_MONEY", Variant(Currency{123456}), "MSACCESS", "12.3456"},
      {"N_INT", Variant(true), "MSACCESS", "-1"},
      {"N_INT", Variant::Null(), "MSACCESS", "Null"},
      {"N_INT", Variant(), "MSACCESS", "Null"},  // the unset value: Null, not nothing
      {"N_INT", Variant("abc"), "MSACCESS", "'abc'"},
      {"N_INT", Variant("1; Delete From BT"), "MSACCESS", "'1; Delete From BT'"},
      {"N_INT", Variant(kDay), "MSACCESS", "'2024/01/31'"},
      // date columns: only what reads as a date, in the canonical form
      {"D", Variant(kDay), "MSACCESS", "#2024/01/31#"},
      {"D", Variant(kMoment), "MSACCESS", "#2024/01/31 13:05:09#"},
      {"D", Variant(kMoment), "MSSQLSERVER", "'2024/01/31 13:05:09'"},
      {"D", Variant(kDay), "", "'2024/01/31'"},
      {"D", Variant(kDay), "msaccess", "'2024/01/31'"},
      {"D", Variant("2024-01-31"), "MSACCESS", "#2024/01/31#"},
      {"D", Variant(" 01/31/2024 1:05 PM "), "MSSQLSERVER", "'2024/01/31 13:05:00'"},
      {"D", Variant("not a date"), "MSACCESS", "Null"},
      {"D", Variant("2024/01/31'); Delete From BT; --"), "MSSQLSERVER", "Null"},
      {"D", Variant(45000), "MSACCESS", "Null"},
      {"D", Variant::Null(), "MSACCESS", "Null"},
      {"D", Variant(), "MSACCESS", "Null"},
      // Boolean columns
      {"B", Variant(true), "MSACCESS", "True"},
      {"B", Variant(false), "MSACCESS", "False"},
      {"B", Variant(1), "MSACCESS", "1"},
      {"B", Variant("0"), "MSACCESS", "0"},
      {"B", Variant("true"), "MSACCESS", "True"},
      {"B", Variant("FALSE"), "MSACCESS", "False"},
      {"B", Variant::Null(), "MSACCESS", "Null"},  // Null and unset: Null, not nothing
      {"B", Variant(), "MSACCESS", "Null"},
      {"B", Variant("maybe"), "MSACCESS", "'maybe'"},
      // text and memo columns
      {"T", Variant(), "MSACCESS", "''"},
      {"T", Variant::Null(), "MSACCESS", "Null"},
      {"T", Variant("it's"), "MSACCESS", "'it''s'"},
      {"T", Variant(12), "MSACCESS", "'12'"},
      {"T", Variant(true), "MSACCESS", "'True'"},
      {"T", Variant(kDay), "MSACCESS", "'2024/01/31'"},
      {"M", Variant("a'b''c"), "MSACCESS", "'a''b''''c'"},
  };
  for (const Case& c : cases) {
    // The expected text ends in a blank after the last literal. Callers append their Where clause
    // to it, so the blank is part of the contract.
    EXPECT_EQ(Update(c.column, c.value, c.kind), std::string("Update BT Set ") + c.column + "=" + c.literal + " ")
        << c.column << " " << c.value.TypeName() << " " << c.kind;
    // Values that do not fit the column, such as "abc" for a number or "not a date" for a date,
    // are still written as a quoted text or Null and raise no error.
    EXPECT_EQ(Err(), 0);
  }
}

// Both builders get the same names and values, so their column order, separators and literals are
// compared side by side. The INSERT ends at its closing bracket, the UPDATE in a blank.
TEST_P(BuilderTest, StatementShapes) {
  struct Case {
    std::shared_ptr<Collection> names, values;
    const char* insert;
    const char* update;
  } cases[] = {
      {Values({Variant("N_INT"), Variant("T")}), Values({Variant(5), Variant("it's")}),
       "Insert Into BT (N_INT,T) Values(5,'it''s')", "Update BT Set N_INT=5,T='it''s' "},
      {Values({Variant("T")}), Values({Variant("x")}), "Insert Into BT (T) Values('x')", "Update BT Set T='x' "},
      // names are written as given; the template finds them ignoring case
      {Values({Variant("n_int"), Variant("d")}), Values({Variant(1), Variant(kDay)}),
       "Insert Into BT (n_int,d) Values(1,#2024/01/31#)", "Update BT Set n_int=1,d=#2024/01/31# "},
      // values beyond the names are not written
      {Values({Variant("T")}), Values({Variant("x"), Variant("y")}), "Insert Into BT (T) Values('x')",
       "Update BT Set T='x' "},
      {Values({}), Values({}), "Insert Into BT (", "Update BT Set "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build("GetInsertSQL", c.names, c.values), c.insert);
    EXPECT_EQ(Err(), 0);
    EXPECT_EQ(Build("GetUpdateSQL", c.names, c.values), c.update);
    EXPECT_EQ(Err(), 0);
  }
}

// A failed build returns no partial statement. With names T and N_INT but only one value, the
// first pair is complete, yet the result is empty and the error is the subscript one. The name
// "T=T, N_INT" is looked up whole as one column name and not found, so it never reaches the
// statement.
TEST_P(BuilderTest, FailuresGiveTheEmptyTextAndTheError) {
  struct Case {
    const char* what;
    Variant names, values, columns;
    int32_t err;
  };
  // Also passed as the values in cases that fail on another argument, where the contents of the
  // values play no part.
  Variant two_names = Variant(Values({Variant("T"), Variant("N_INT")}));
  Case cases[] = {
      {"no such column", Variant(Values({Variant("T"), Variant("NOPE")})), Variant(Values({Variant(1), Variant(2)})),
       Variant(columns_), kAdoNotFound},
      {"a column list as name", Variant(Values({Variant("T=T, N_INT")})), Variant(Values({Variant(1)})),
       Variant(columns_), kAdoNotFound},
      {"fewer values than names", two_names, Variant(Values({Variant("x")})), Variant(columns_), kErrSubscript},
      {"no template", two_names, two_names, Variant(ObjectPtr()), kErrObjectNotSet},
      {"template not an object", two_names, two_names, Variant("Select * From BT"), kErrObjectRequired},
      {"names not a collection", Variant("T"), two_names, Variant(columns_), kErrTypeMismatch},
  };
  for (const char* builder : {"GetInsertSQL", "GetUpdateSQL"}) {
    for (Case& c : cases) {
      // Calls the object directly because Build takes only real collections and always passes the
      // good template, while these cases need wrong argument types.
      Args a{Variant("BT"), c.names, c.values, c.columns};
      EXPECT_EQ(rights_->Call(builder, a).ToString(), "") << builder << ": " << c.what;
      // The same object serves all cases, so each failure must also replace the error left by the
      // one before.
      EXPECT_EQ(Err(), static_cast<float>(c.err)) << builder << ": " << c.what;
      EXPECT_EQ(rights_->Get("ErrDescription").ToString(), ErrorText(c.err)) << builder << ": " << c.what;
    }
  }
  // The next successful build clears the error.
  EXPECT_EQ(Update("T", Variant("x")), "Update BT Set T='x' ");
  EXPECT_EQ(Err(), 0);
  EXPECT_EQ(rights_->Get("ErrDescription").ToString(), "");
}

// The statements run on the database: every form, the Null of an unset
// number and of a Null Boolean included, and a hostile text that stays a
// value.
TEST_P(BuilderTest, StatementsRunAndStoreTheValues) {
  // The quote after x would end the literal early if it were not doubled. Written correctly it
  // becomes 'x''); Delete From BT; --' and is stored unchanged.
  const std::string hostile = "x'); Delete From BT; --";
  // The kind only selects how literals are written and is independent of the backend, so each
  // backend has to accept both the # and the quoted form of a date.
  for (const char* kind : {"MSACCESS", "MSSQLSERVER"}) {
    // Both rounds insert ID 1 and expect exactly one row, so the row of the previous round has to
    // go first.
    Sql("Delete From BT");
    std::string insert =
        Build("GetInsertSQL",
              Values({Variant("ID"), Variant("N_INT"), Variant("N_SMALL"), Variant("N_DBL"), Variant("N_MONEY"),
                     Variant("D"), Variant("B"), Variant("T"), Variant("M")}),
              Values({Variant("1"), Variant(" 1,234 "), Variant(), Variant("2.5"), Variant(Currency{12345}),
                     Variant("2024-01-31 13:05:09"), Variant(true), Variant(hostile), Variant()}),
              kind);
    ASSERT_EQ(Err(), 0) << kind;
    Sql(insert);
    auto rs = Query("Select * From BT");
    // A single row shows that the insert worked and that the Delete inside the hostile text did
    // not run.
    ASSERT_EQ(rs->RecordCount(), 1) << insert;
    EXPECT_EQ(rs->Field("N_INT").Value().ToLong(), 1234);
    // The unset value depends on the column: Null for the number here, but the empty text for memo
    // column M below.
    EXPECT_TRUE(rs->Field("N_SMALL").Value().IsNull());
    EXPECT_EQ(rs->Field("N_DBL").Value().ToDouble(), 2.5);
    // Currency counts ten-thousandths, so Currency{12345} is 1.2345.
    EXPECT_EQ(rs->Field("N_MONEY").Value().ToDouble(), 1.2345);
    EXPECT_EQ(rs->Field("D").Value().ToDate(), kMoment);
    EXPECT_TRUE(rs->Field("B").Value().ToBool());
    EXPECT_EQ(rs->Field("T").Value().ToString(), hostile);
    EXPECT_EQ(rs->Field("M").Value().ToString(), "");
    rs->Close();

    // The insert left 1234, True and the hostile text in N_INT, B and T, so finding Null there
    // afterwards proves that the update wrote it.
    std::string update = Build("GetUpdateSQL",
                               Values({Variant("N_INT"), Variant("B"), Variant("D"), Variant("T"), Variant("M")}),
                               Values({Variant(), Variant::Null(), Variant(kDay), Variant::Null(), Variant("it's")}),
                               kind);
    ASSERT_EQ(Err(), 0) << kind;
    Sql(update + " Where ID=1");
    // Queried again because a static client-side recordset does not show changes made after it was
    // opened.
    rs = Query("Select * From BT");
    ASSERT_EQ(rs->RecordCount(), 1) << update;
    EXPECT_TRUE(rs->Field("N_INT").Value().IsNull());
    EXPECT_TRUE(rs->Field("B").Value().IsNull());
    EXPECT_EQ(rs->Field("D").Value().ToDate(), kDay);
    EXPECT_TRUE(rs->Field("T").Value().IsNull());
    EXPECT_EQ(rs->Field("M").Value().ToString(), "it's");
    rs->Close();
  }
}

// A whole-number column takes a value as VB's CInt (SMALLINT) or CLng
// (INTEGER) gives it: half to even, error 6 beyond the type's range with no
// statement at all. Both engines then store the same number.
TEST_P(BuilderTest, WholeNumberColumnsConvertAsVb) {
  // The range is checked after rounding. For SMALLINT, 32767.4 rounds to 32767 and fits, while
  // 32767.5 goes to the even 32768 and overflows; -32768.5 goes to the even -32768 and fits, while
  // -32768.6 becomes -32769 and fails. 2.5000001 is past the half, so it gives 3 where 2.5 gives
  // 2.
  struct Case {
    const char* column;
    Variant value;
    const char* literal;  // empty: error 6
  } cases[] = {
      {"N_SMALL", Variant(0.5), "0"},
      {"N_SMALL", Variant(1.5), "2"},
      {"N_SMALL", Variant(2.5), "2"},
      {"N_SMALL", Variant(-2.5), "-2"},
      {"N_SMALL", Variant(2.5000001), "3"},
      {"N_SMALL", Variant("3.5"), "4"},
      {"N_SMALL", Variant(" 4.5 "), "4"},
      {"N_SMALL", Variant(Currency{25000}), "2"},
      {"N_SMALL", Variant(3.5f), "4"},
      {"N_SMALL", Variant(true), "-1"},
      {"N_SMALL", Variant(32767.4), "32767"},
      {"N_SMALL", Variant(32767.5), ""},
      {"N_SMALL", Variant(-32768.5), "-32768"},
      {"N_SMALL", Variant(-32768.6), ""},
      {"N_SMALL", Variant(40000), ""},
      {"N_INT", Variant(0.5), "0"},
      {"N_INT", Variant("2.5"), "2"},
      {"N_INT", Variant(40000.5), "40000"},
      {"N_INT", Variant(2147483647.0), "2147483647"},
      {"N_INT", Variant(2147483647.5), ""},
      {"N_INT", Variant(-2147483648.5), "-2147483648"},
      {"N_INT", Variant(1e10), ""},
      {"N_DBL", Variant(2.5), "2.5"},  // other number columns keep the fraction
      {"N_MONEY", Variant(2.5), "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.value.ToString() + " " + c.value.TypeName());
    const std::string literal = c.literal;
    // Each case inserts ID 1 and reads the column back without a Where, so no earlier row may
    // remain.
    Sql("Delete From BT");
    const std::string insert =
        Build("GetInsertSQL", Values({Variant("ID"), Variant(c.column)}), Values({Variant(1), c.value}));
    // Built before anything runs, so the error checked below is that of this second build; a
    // failed insert shows in its empty text.
    const std::string update = Update(c.column, c.value);
    if (literal.empty()) {
      EXPECT_EQ(insert, "");
      EXPECT_EQ(update, "");
      EXPECT_EQ(Err(), 6);
      EXPECT_EQ(rights_->Get("ErrDescription").ToString(), ErrorText(6));
      // Nothing can be run without a statement, and the empty literal has no number to compare
      // with.
      continue;
    }
    EXPECT_EQ(Err(), 0);
    EXPECT_EQ(insert, "Insert Into BT (ID," + std::string(c.column) + ") Values(1," + literal + ")");
    EXPECT_EQ(update, "Update BT Set " + std::string(c.column) + "=" + literal + " ");
    Sql(insert);
    // Compares as numbers, so the column's own type on either backend does not matter.
    EXPECT_EQ(Scalar(std::string("Select ") + c.column + " From BT").ToDouble(), vb::ParseNumber(literal).value());
    // "Where" follows directly because the UPDATE text already ends in a blank.
    Sql(update + "Where ID=1");
    EXPECT_EQ(Scalar(std::string("Select ") + c.column + " From BT").ToDouble(), vb::ParseNumber(literal).value());
  }
}

INSTANTIATE_TEST_SUITE_P(Db, BuilderTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace kernwal_test
