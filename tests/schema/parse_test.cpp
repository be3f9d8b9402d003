// The schema text parser: a well-formed text becomes tables, indexes and rows;
// every kind of fault is reported with the line where it stands.
#include <gtest/gtest.h>

#include "schema.h"

namespace erp::schema {
namespace {

constexpr std::string_view kSample = R"(# sample
table CURRENCYS
  CURRENCYNM   text(20)   key
  CURRENCYDESC memo       # trailing comment
  ADDBY        text(20)
  ADDDT        date

table CURATE
	CURRENCYNM text(20) key
	INUREDT    date     key
	EXRATE     double
	QTY        int
	SN         smallint
	AMOUNT     money
	FLAG       bit
index CURATE_CURR on CURATE( CURRENCYNM , INUREDT )
row CURATE  CURRENCYNM='O''Neil #1' INUREDT='2004/01/01' EXRATE=-7.25 QTY=NULL
)";

TEST(SchemaParse, SampleGivesTablesColumnsIndexesAndRows) {
  ParseResult r = Parse(kSample);
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.schema.tables.size(), 2u);

  const Table& cur = r.schema.tables[0];
  EXPECT_EQ(cur.name, "CURRENCYS");
  ASSERT_EQ(cur.columns.size(), 4u);
  EXPECT_EQ(cur.columns[0].type, ColType::Text);
  EXPECT_EQ(cur.columns[0].length, 20);
  EXPECT_TRUE(cur.columns[0].key);
  EXPECT_EQ(cur.columns[1].type, ColType::Memo);
  // A type without a length in parentheses reports length 0.
  EXPECT_EQ(cur.columns[1].length, 0);
  EXPECT_FALSE(cur.columns[1].key);
  EXPECT_EQ(cur.columns[3].type, ColType::Date);

  // Asked in lower case on purpose: table lookup ignores case, and so does the column lookup for
  // "exRate" below.
  const Table* rate = r.schema.find("curate");
  ASSERT_NE(rate, nullptr);
  std::vector<ColType> types;
  for (const auto& c : rate->columns) types.push_back(c.type);
  EXPECT_EQ(types, (std::vector<ColType>{ColType::Text, ColType::Date, ColType::Double, ColType::Int,
                                         ColType::SmallInt, ColType::Money, ColType::Bit}));
  EXPECT_TRUE(rate->columns[1].key);
  ASSERT_EQ(rate->indexes.size(), 1u);
  EXPECT_EQ(rate->indexes[0].name, "CURATE_CURR");
  EXPECT_EQ(rate->indexes[0].table, "CURATE");
  EXPECT_EQ(rate->indexes[0].columns, (std::vector<std::string>{"CURRENCYNM", "INUREDT"}));
  // Comparing addresses shows that column() returns a pointer into the table's own vector, not a
  // copy. The two lookups that follow use a part of a real name, RATE in EXRATE and CURRENCY in
  // CURRENCYS, so only a whole name may match.
  EXPECT_EQ(rate->column("exRate"), &rate->columns[2]);
  EXPECT_EQ(rate->column("RATE"), nullptr);
  EXPECT_EQ(r.schema.find("CURRENCY"), nullptr);

  ASSERT_EQ(r.schema.rows.size(), 1u);
  const Row& row = r.schema.rows[0];
  EXPECT_EQ(row.table, "CURATE");
  using V = std::vector<std::pair<std::string, std::string>>;
  // Values stay SQL literals exactly as written: quotes and doubled apostrophes are kept, and NULL
  // stays a bare word. They come in the order of the row line, and columns the line leaves out,
  // such as FLAG, are not filled in.
  EXPECT_EQ(row.values, (V{{"CURRENCYNM", "'O''Neil #1'"},
                           {"INUREDT", "'2004/01/01'"},
                           {"EXRATE", "-7.25"},
                           {"QTY", "NULL"}}));
}

TEST(SchemaParse, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    // Counted from 1, with blank and comment lines included.
    int line;
    const char* message;  // part of the error text
  };
  const Case cases[] = {
      {"table T\n  A text(10)\n  B txt(10)\n", 3, "unknown column type 'txt(10)'"},
      {"table T\n  A text(0)\n", 2, "unknown column type"},
      {"table T\n  A text(256)\n", 2, "unknown column type"},
      {"table T\n  A text()\n", 2, "unknown column type"},
      {"table T\n  A text(x)\n", 2, "unknown column type"},
      {"table T\n  A int\n  a int\n", 3, "defined twice"},
      {"table T\n  A int\n\ntable t\n  B int\n", 4, "defined twice"},
      {"table T\n  A int\n  B int key\n", 3, "follows a non-key column"},
      {"table T\n  A int primary\n", 2, "expected: COLUMN TYPE [key]"},
      {"table T\n  A\n", 2, "expected: COLUMN TYPE [key]"},
      {"  A int\n", 1, "outside a table"},
      {"table T\n  A int\nindex I on T(A)\n  B int\n", 4, "outside a table"},
      {"# first\ntable T\n\ntable U\n  A int\n", 2, "table T has no columns"},
      {"table T\n", 1, "table T has no columns"},
      {"table 1T\n  A int\n", 1, "expected: table NAME"},
      {"table T U\n  A int\n", 1, "expected: table NAME"},
      {"tables T\n", 1, "unknown statement 'tables'"},
      {"table T\n  A int\nindex I on U(A)\n", 3, "unknown table 'U'"},
      {"table T\n  A int\nindex I on T(B)\n", 3, "has no column 'B'"},
      {"table T\n  A int\nindex I on T(A,)\n", 3, "has no column ''"},
      {"table T\n  A int\nindex I T(A)\n", 3, "expected: index NAME on TABLE"},
      {"table T\n  A int\nindex I on T A\n", 3, "expected: index NAME on TABLE"},
      {"table T\n  A int\nindex I on T(A)\nindex i on T(A)\n", 4, "already used"},
      {"table T\n  A int\nindex T on T(A)\n", 3, "already used"},
      {"table T\n  A int\nindex I on T(A)\ntable I\n  B int\n", 4, "has the name of an index"},
      {"table T\n  A int key\nrow U A=1\n", 3, "unknown table 'U'"},
      {"table T\n  A int\nrow T A=1\n", 3, "has no key"},
      {"table T\n  A int key\nrow T B=1\n", 3, "has no column 'B'"},
      {"table T\n  A int key\nrow T A=1 A=2\n", 3, "given twice"},
      {"table T\n  A int key\n  B text(5)\nrow T A=1 B='x\n", 4, "bad literal for B"},
      {"table T\n  A int key\n  B text(5)\nrow T A=1 B=x\n", 4, "bad literal for B"},
      {"table T\n  A int key\n  B text(5)\nrow T A=1 B='x'y\n", 4, "bad literal for B"},
      {"table T\n  A int key\nrow T A=1.2.3\n", 3, "bad literal for A"},
      {"table T\n  A int key\nrow T A\n", 3, "expected COLUMN=literal"},
      {"table T\n  A int key\n  B int key\n  C int\nrow T A=1 C=2\n", 5, "key column B of T missing"},
  };
  for (const auto& c : cases) {
    ParseResult r = Parse(c.text);
    EXPECT_FALSE(r) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text << "\n" << r.error;
    EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ": "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << "\n" << r.error;
    // Several cases fail only after table T has been read in full, for example an index on the
    // unknown table U, so this shows that tables already read are discarded as well.
    EXPECT_TRUE(r.schema.tables.empty()) << "a failed parse hands back no half schema";
  }
}

// Having nothing to define counts as success, not as a fault. The last text also has an indented
// comment and a Windows line end.
TEST(SchemaParse, EmptyAndCommentOnlyTextsGiveAnEmptySchema) {
  for (const char* text : {"", "\n\n", "# only\n   # comments\r\n"}) {
    ParseResult r = Parse(text);
    EXPECT_TRUE(r) << r.error;
    EXPECT_TRUE(r.schema.tables.empty());
  }
}

// A carriage return left on the line would become part of its last word: "key" would no longer be
// recognised, and the row's literal would have a character after its closing quote, which is a
// fault.
TEST(SchemaParse, WindowsLineEndsAreAccepted) {
  ParseResult r = Parse("table T\r\n  A text(5) key\r\n  B int\r\nindex T_B on T(B)\r\nrow T A='x'\r\n");
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.schema.tables[0].columns.size(), 2u);
  EXPECT_EQ(r.schema.tables[0].columns[1].name, "B");
  EXPECT_EQ(r.schema.rows[0].values[0].second, "'x'");
}

TEST(SchemaParse, UniqueIndexesAreMarkedAndMadeUnique) {
  ParseResult r = Parse("table T\n  A text(5) key\n  B text(9)\nindex T_B on T(B)\nunique index T_B1 on T(B)\n");
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.schema.tables[0].indexes.size(), 2u);
  EXPECT_FALSE(r.schema.tables[0].indexes[0].unique);
  EXPECT_TRUE(r.schema.tables[0].indexes[1].unique);
  const auto ddl = CreateTableSql(r.schema.tables[0], Dialect::SQLite);
  // Element 0 is the CREATE TABLE statement and the indexes follow in the order of the text, so
  // T_B is element 1 and T_B1 element 2.
  EXPECT_EQ(ddl[2], "CREATE UNIQUE INDEX IF NOT EXISTS T_B1 ON T (B)");
  // The word "unique" does not bypass the check that the indexed table exists.
  EXPECT_FALSE(Parse("table T\n  A text(5) key\nunique index X on U(A)\n"));
  // The login is unique as the database compares it.
  const Table* users = Get().find("USERALL");
  ASSERT_NE(users, nullptr);
  bool unique_login = false;
  // The column list must be exactly USERID. A unique index over USERID and a further column would
  // still let the same login occur twice.
  for (const auto& ix : users->indexes) unique_login = unique_login || (ix.unique && ix.columns == std::vector<std::string>{"USERID"});
  EXPECT_TRUE(unique_login);
}

// A partial index carries its condition into both engines' DDL; an index of
// an earlier version is listed for `erp init` to drop.
TEST(SchemaParse, PartialAndDroppedIndexes) {
  ParseResult r = Parse("table T\n  A text(5) key\n  B text(9)\nindex T_B on T(B) where B IS NOT NULL\n"
                        "dropped index T_OLD\n");
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.schema.tables[0].indexes.size(), 1u);
  // The condition is kept as the text after "where", without the keyword, which the DDL puts back.
  EXPECT_EQ(r.schema.tables[0].indexes[0].where, "B IS NOT NULL");
  EXPECT_EQ(CreateTableSql(r.schema.tables[0], Dialect::SQLite)[1],
            "CREATE INDEX IF NOT EXISTS T_B ON T (B) WHERE B IS NOT NULL");
  EXPECT_EQ(CreateTableSql(r.schema.tables[0], Dialect::PostgreSQL)[1],
            "CREATE INDEX IF NOT EXISTS T_B ON T (B) WHERE B IS NOT NULL");
  // Dropped names are listed on the schema, not on a table, since the statement names only the
  // index.
  EXPECT_EQ(r.schema.dropped_indexes, std::vector<std::string>{"T_OLD"});
  // Three faults: a "where" with no condition, a dropped index with no name, and a name both
  // defined and dropped, which would ask for the same index to exist and to be removed.
  for (const char* bad : {"table T\n  A text(5) key\nindex T_A on T(A) where \n",
                          "table T\n  A text(5) key\ndropped index\n",
                          "table T\n  A text(5) key\nindex T_A on T(A)\ndropped index T_A\n"})
    EXPECT_FALSE(Parse(bad)) << bad;
}

// Parsing the text here, rather than only calling Get(), lets a fault in the built-in schema show
// up with its line and message.
TEST(SchemaParse, BuiltInSchemaParses) {
  ParseResult r = Parse(Text());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.schema.tables.size(), Get().tables.size());
}

}  // namespace
}  // namespace erp::schema
