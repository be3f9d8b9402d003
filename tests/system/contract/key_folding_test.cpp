// The folding rule of keys, as a table on both backends: each pair of
// spellings with the equality, order and LIKE result that the ASCII-only
// rule gives, checked against the database's own text columns (literals,
// column to column, a join, GROUP BY, ORDER BY) and against the in-memory
// key of the contract, which must answer every row as the database does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "contract/key.h"
#include "erp/vb.h"
#include "init.h"
#include "schema.h"

namespace erp {
namespace {

using contract::KeyCompare;
using contract::KeyEquals;

struct Pair {
  int id;
  const char* a;
  const char* b;
  bool equal;  // a = b
  int order;   // sign of a against b
  bool like;   // a LIKE b, b taken as the pattern
};

// Only A-Z and a-z fold; every other character, every non-ASCII letter
// among them, is itself, and keys order by their folded UTF-8 bytes.
const Pair kPairs[] = {
    {1, "P1", "p1", true, 0, true},
    {2, "SS", "ss", true, 0, true},
    {3, "Ä", "ä", false, -1, false},            // Latin-1 letters keep their case
    {4, "É", "é", false, -1, false},
    {5, "Σ", "σ", false, -1, false},            // Greek
    {6, "σ", "ς", false, 1, false},             // final sigma is its own letter
    {7, "Σ", "ς", false, -1, false},
    {8, "ß", "SS", false, 1, false},            // no expansion of sharp s
    {9, "ß", "ss", false, 1, false},
    {10, "Straße", "STRASSE", false, 1, false},
    {11, "Ａ", "ａ", false, -1, false},          // full-width Latin keeps its case
    {12, "Ａ", "A", false, 1, false},            // and is no ASCII letter
    {13, "ａ", "a", false, 1, false},
    {14, "\xE2\x84\xAA", "k", false, 1, false},  // the Kelvin sign is no K
    {15, "İ", "i", false, 1, false},             // dotted capital I
    {16, "零件", "零件", true, 0, true},         // Chinese text compares as itself
    {17, "零件", "部件", false, 1, false},
    {18, "零件a", "零件A", true, 0, true},
    {19, "abc", "A_C", false, 1, true},          // LIKE wildcards fold around them
    {20, "ÄBC", "Äb%", false, 1, true},
    {21, "ÄBC", "äb%", false, -1, false},
    {22, "_", "a", false, -1, false},            // '_' orders below the folded letters
};

int Sign(int x) { return (x > 0) - (x < 0); }

class KeyFolding : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    const schema::Column key{"K", schema::ColType::Text, 20, false};
    const std::string text = schema::ColumnTypeSql(key, IsPostgres() ? schema::Dialect::PostgreSQL
                                                                     : schema::Dialect::SQLite);
    Sql("Create Table FOLDPAIR (ID INTEGER, A " + text + ", B " + text + ")");
    Sql("Create Table FOLDKEY (ID INTEGER, V " + text + ")");
    for (const Pair& p : kPairs) {
      Sql("Insert Into FOLDPAIR (ID, A, B) Values (" + std::to_string(p.id) + ", " + vb::Quote(p.a) + ", " +
          vb::Quote(p.b) + ")");
      Sql("Insert Into FOLDKEY (ID, V) Values (" + std::to_string(p.id) + ", " + vb::Quote(p.b) + ")");
      Sql("Insert Into FOLDKEY (ID, V) Values (" + std::to_string(100 + p.id) + ", " + vb::Quote(p.a) + ")");
    }
  }

  bool Holds(int id, const std::string& condition) {
    return Count("FOLDPAIR", "ID = " + std::to_string(id) + " And " + condition) == 1;
  }
};

TEST_P(KeyFolding, EachPairComparesByTheRule) {
  for (const Pair& p : kPairs) {
    SCOPED_TRACE(std::to_string(p.id) + ": " + p.a + " / " + p.b);
    // The in-memory key gives the rule's answer ...
    EXPECT_EQ(KeyEquals(p.a, p.b), p.equal);
    EXPECT_EQ(Sign(KeyCompare(p.a, p.b)), p.order);
    EXPECT_EQ(Sign(KeyCompare(p.b, p.a)), -p.order);
    // ... and so does the database, column to column and against literals.
    EXPECT_EQ(Holds(p.id, "A = B"), p.equal);
    EXPECT_EQ(Holds(p.id, "A = " + vb::Quote(p.b)), p.equal);
    EXPECT_EQ(Holds(p.id, vb::Quote(p.a) + " = B"), p.equal);
    EXPECT_EQ(Holds(p.id, "A <> B"), !p.equal);
    EXPECT_EQ(Holds(p.id, "A < B"), p.order < 0);
    EXPECT_EQ(Holds(p.id, "A > B"), p.order > 0);
    EXPECT_EQ(Holds(p.id, "A > " + vb::Quote(p.b)), p.order > 0);
    EXPECT_EQ(Holds(p.id, "A Like B"), p.like);
    EXPECT_EQ(Holds(p.id, "A Like " + vb::Quote(p.b)), p.like);
    // A pattern without wildcards matches exactly the keys that are equal.
    if (std::string(p.b).find_first_of("%_") == std::string::npos) {
      EXPECT_EQ(p.like, p.equal);
    }
  }
}

TEST_P(KeyFolding, JoinGroupAndOrderFollowTheInMemoryKey) {
  // A join on the key pairs exactly the equal rows.
  std::string joined;
  for (const Pair& p : kPairs)
    if (KeyEquals(p.a, p.b)) joined += std::to_string(p.id) + "\n";
  EXPECT_EQ(Rows("Select P.ID From FOLDPAIR P Inner Join FOLDKEY K On K.ID = P.ID And K.V = P.A Order By P.ID"),
            joined);

  // GROUP BY makes one group per in-memory key, of the same size.
  contract::KeyMap<int> groups;
  for (const Pair& p : kPairs) {
    ++groups[p.a];
    ++groups[p.b];
  }
  auto rs = std::make_shared<data::Recordset>();
  rs->Open("Select Min(V), Count(*) From FOLDKEY Group By V", cn_, data::adOpenStatic, data::adLockReadOnly);
  size_t seen = 0;
  for (; !rs->EOF(); rs->MoveNext(), ++seen) {
    const std::string key = rs->Field(0).Value().ToString();
    auto it = groups.find(key);
    ASSERT_NE(it, groups.end()) << key;
    EXPECT_EQ(rs->Field(1).Value().ToLong(), it->second) << key;
  }
  rs->Close();
  EXPECT_EQ(seen, groups.size());

  // ORDER BY returns the keys in the in-memory key's order.
  rs = std::make_shared<data::Recordset>();
  rs->Open("Select V From FOLDKEY Order By V", cn_, data::adOpenStatic, data::adLockReadOnly);
  std::vector<std::string> ordered;
  for (; !rs->EOF(); rs->MoveNext()) ordered.push_back(rs->Field(0).Value().ToString());
  rs->Close();
  ASSERT_EQ(ordered.size(), 2 * std::size(kPairs));
  for (size_t i = 1; i < ordered.size(); ++i)
    EXPECT_LE(KeyCompare(ordered[i - 1], ordered[i]), 0) << ordered[i - 1] << " before " << ordered[i];
}

// `erp init` moves the text columns of a database made before the rule to
// it, keeping their rows, and says when the database's LC_CTYPE folds more
// than the rule (citext's equality folds by it).
TEST_P(KeyFolding, InitMovesOldTextColumnsToTheRule) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite's NOCASE columns follow the rule as made";
  Sql("Create Table UNITS (UNITNM citext NOT NULL, ADDBY citext, PRIMARY KEY (UNITNM))");
  Sql("Insert Into UNITS (UNITNM, ADDBY) Values ('KG', 'Ä')");
  const dbinit::Report first = dbinit::InitDatabase(cs_);
  std::string moved;
  for (const auto& line : first.lines)
    if (line.rfind("moved column UNITS.", 0) == 0) moved += line + "\n";
  EXPECT_EQ(moved, "moved column UNITS.UNITNM to the C collation\nmoved column UNITS.ADDBY to the C collation\n");
  for (const auto& line : first.lines) EXPECT_EQ(line.find("LC_CTYPE"), std::string::npos) << line;
  EXPECT_EQ(Rows("Select UNITNM, ADDBY From UNITS Where UNITNM = 'kg' And ADDBY Like 'Ä'"), "KG|Ä\n");
  EXPECT_EQ(Count("UNITS", "ADDBY = 'ä'"), 0);
  EXPECT_EQ(Rows("Select Count(*) From information_schema.columns Where table_schema = current_schema()"
                 " And udt_name = 'citext' And (collation_name Is Null Or collation_name <> 'C')"),
            "0\n");
  EXPECT_EQ(dbinit::InitDatabase(cs_).changes, 0);

  // A database of the cluster's own locale (C.UTF-8) is reported.
  const std::string name = "erp_fold_ctype_" + std::to_string(::getpid());
  test::detail::PgExec(test::detail::PgConnect().get(), "CREATE DATABASE " + name);
  const auto s = test::detail::PgServerParts();
  const std::string other = "Provider=PostgreSQL;Host=" + s.host + ";Port=" + s.port + ";Database=" + name +
                            ";User ID=" + s.user + (s.password.empty() ? "" : ";Password=" + s.password);
  std::string noted;
  for (const auto& line : dbinit::InitDatabase(other).lines)
    if (line.find("LC_CTYPE") != std::string::npos) noted = line;
  data::PgDiscardIdleSessions(other);
  test::detail::PgExec(test::detail::PgConnect().get(), "DROP DATABASE " + name + " WITH (FORCE)");
  EXPECT_EQ(noted.rfind("the database's LC_CTYPE is C.UTF-8: keys equal beyond ASCII letters", 0), 0u) << noted;
}

INSTANTIATE_TEST_SUITE_P(Db, KeyFolding, test::Backends(), test::BackendName);

}  // namespace
}  // namespace erp
