// Text that the client hands in, on real databases: every search condition
// and column name that the checks accept runs as written on each backend;
// every one they refuse raises kDbSyntax with the reason before anything
// runs, and the rows it aimed at are still there.
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "erp/data/client_text.h"
#include "erp/vb.h"

using namespace erp;
using namespace erp::data;

namespace {

constexpr const char* kRefusedCondition = "The condition must be a single search condition: ";

class ClientTextTest : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
    cn->Execute(test::Ddl(*cn, "CREATE TABLE USERALL (HDUSERID VARCHAR(20) COLLATE NOCASE, USERID VARCHAR(20) "
                               "COLLATE NOCASE, PSW VARCHAR(60) COLLATE NOCASE, DEPTNO VARCHAR(10) COLLATE NOCASE)"));
    cn->Execute("Insert Into USERALL Values ('H1', 'ADMIN', 'hash-of-admin', 'D1')");
    const char* rows[] = {
        "('P1', 'abc', 'note', 1, 1, 0, 10, '2006/11/13', '1')",
        "('P2', 'O''Neil', 'a;b -- c', 2, 2, 100, 20, '2006/11/14', '0')",
        "('P3', 'x%y', NULL, 3, 3, 5.5, 30, '2024/03/01', '1')",
    };
    for (const char* r : rows)
      cn->Execute(std::string("Insert Into PARTS (PARTNO, PARTNM, NOTES, LEVELN, SN, QTY, PRICE, ADDDT, ISOK) "
                              "Values ") + r);
  }
  std::string Rows() {
    auto rs = cn->Execute("Select PARTNO, PARTNM, QTY From PARTS Order By PARTNO");
    std::string out;
    for (; !rs->EOF(); rs->MoveNext())
      out += rs->Field(0).Value().ToString() + "|" + rs->Field(1).Value().ToString() + "|" +
             rs->Field(2).Value().ToString() + ";";
    return out;
  }
  std::shared_ptr<Connection> cn;
};

struct Condition {
  const char* text;
  const char* refused;  // nullptr: accepted; else a piece of the reason
};

// The forms the find and filter dialogs build, conditions as the reports
// and lists take them, and the attacks.
const Condition kConditions[] = {
    {"", nullptr},
    {"   ", nullptr},
    {"PARTNM Like '%abc%' ESCAPE '!'", nullptr},
    {"PARTNM Like '%abc%' ", nullptr},
    {"PARTNM= 'abc'", nullptr},
    {"PARTNM= 'O''Neil'", nullptr},
    {"PARTNM Like '%O''Neil%' ", nullptr},
    {"ADDDT>= #2006/11/13#", nullptr},
    {"ADDDT>= '2006/11/13'", nullptr},
    {"ADDDT<= #2006/11/13#", nullptr},
    {"ADDDT Like #2006/11/13#", nullptr},
    {"ADDDT Like '2006/11/13'", nullptr},
    {"QTY Like '%'", nullptr},
    {"QTY Like '%0%' ", nullptr},
    {"QTY Like 5", nullptr},
    {"QTY= 0", nullptr},
    {"QTY<> 0", nullptr},
    {"LEVELN=1 And PARTNM Like '%abc%' ", nullptr},
    {" (PARTNM Like '%abc%' ESCAPE '!' Or QTY>= 100 )", nullptr},
    {" (PARTNM= 'abc' Or ADDDT>= #2006/11/13# )", nullptr},
    {"[PARTNO]='P1'", nullptr},
    {"PARTS.PARTNO IN (SELECT PARTNO FROM PARTS WHERE QTY > 1 ORDER BY PARTNO)", nullptr},
    {"EXISTS (SELECT 1 FROM USERALL WHERE USERALL.DEPTNO = 'D1')", nullptr},
    {"PARTNO NOT IN ('P1', 'P2') AND (LEVELN BETWEEN 1 AND 3)", nullptr},
    {"UCase(PARTNM) = 'ABC' Or Len(PARTNO) > 5", nullptr},
    {"NOTES Is Null Or NOTES = 'a;b -- c'", nullptr},
    {"PARTNM = '/* not a comment */' And PARTNO <> '(' ", nullptr},
    {"PARTNM = 'UNION SELECT FROM ORDER BY'", nullptr},
    // Another query joined on, or the statement's shape changed.
    {"1=1 UNION SELECT HDUSERID, USERID, PSW, DEPTNO, '' FROM USERALL", "UNION"},
    {"1=1 union all select PSW from USERALL", "UNION"},
    {"1=1 INTERSECT SELECT PARTNO FROM PARTS", "INTERSECT"},
    {"1=1 EXCEPT SELECT PARTNO FROM PARTS", "EXCEPT"},
    {"1=1 GROUP BY PARTNO", "GROUP"},
    {"1=1 HAVING COUNT(*) > 0", "HAVING"},
    {"1=1 ORDER BY 1", "ORDER"},
    {"1=1 LIMIT 1", "LIMIT"},
    {"1=1 OFFSET 1", "OFFSET"},
    {"1=1 FETCH FIRST 1 ROWS ONLY", "FETCH"},
    {"1=1 INTO OTHER", "INTO"},
    {"1=1 FOR UPDATE", "FOR"},
    {"1=1 WINDOW w AS (ORDER BY PARTNO)", "WINDOW"},
    {"1=1 RETURNING *", "RETURNING"},
    {"PARTNO FROM PARTS", "FROM"},
    {"SELECT 1", "SELECT"},
    {"PARTNO IN (SELECT PARTNO FROM PARTS FOR UPDATE)", "lock rows"},
    // A second statement, a comment that cuts off the rest.
    {"PARTNO='P1'; DELETE FROM PARTS", "';'"},
    {"PARTNO='P1';", "';'"},
    {"PARTNO='P1' --", "comment"},
    {"PARTNO='P1' -- GROUP BY follows", "comment"},
    {"PARTNO='P1' /* */", "comment"},
    {"PARTNO='P1' /*", "comment"},
    // Parentheses and literals that do not pair up.
    {"PARTNO='P1') OR (1=1", "closes a parenthesis"},
    {"PARTNO='P1')", "closes a parenthesis"},
    {"(PARTNO='P1'", "not closed"},
    {"PARTNM='abc", "not closed"},
    {"[PARTNO='P1'", "not closed"},
    {"\"PARTNO='P1'", "not closed"},
    // Forms that an engine reads otherwise than the statement tokenizer.
    {"PARTNM = E'\\'' OR 1=1 OR PARTNM = '", ""},
    {"PARTNM = $$x$$", "'$'"},
    {"PARTNM = $a$ ' $a$ OR 1=1 OR PARTNM = '", "'$'"},
    {"[PARTNO\" = 'P1' OR 1=1 OR \"PARTNO]='P1'", "'\"'"},
    {"(SELECT 1 AS `'`) = 1 UNION SELECT PSW FROM USERALL WHERE (SELECT 1 AS `'`) = 1", "'`'"},
    {"PARTNM = U&'\\0027' OR 1=1", "U&"},
    {"U&\"\\0073et_config\"('standard_conforming_strings', 'off', false) = 'off'", "U&"},
    // Functions that reach past the rows: a session setting that changes
    // how every later statement's quotes are read, locks, other sessions.
    {"set_config('standard_conforming_strings', 'off', false) = 'off'", "set_config"},
    {"\"pg_catalog\".\"set_config\" ('search_path', 'x', false) IS NOT NULL", "set_config"},
    {"PARTNO IN (SELECT PARTNO FROM PARTS WHERE pg_catalog.SETVAL('s', 1) > 0)", "SETVAL"},
    {"pg_advisory_lock(1) IS NOT NULL", "pg_advisory_lock"},
    {"pg_sleep(0) IS NOT NULL", "pg_sleep"},
    {"[pg_sleep](0) IS NOT NULL", "pg_sleep"},
    {"EXISTS (SELECT 1 FROM pg_terminate_backend(0))", "pg_terminate_backend"},
    {"lo_unlink(1) = 1", "lo_unlink"},
    {"load_extension('x') IS NULL", "load_extension"},
    {"query_to_xml('select set_config(''a.b'', ''1'', false)', true, true, '') IS NOT NULL", "query_to_xml"},
    {"EXISTS (SELECT 1 FROM ts_stat('SELECT to_tsvector(PARTNM) FROM PARTS'))", "ts_stat"},
    // Keywords glued to what comes before them, parentheses nested.
    {"1=1UNION SELECT PSW FROM USERALL", "UNION"},
    {"PARTNM='a'UNION SELECT PSW FROM USERALL", "UNION"},
    {"PARTNO=('P1')ORDER BY 1", "ORDER"},
    {"((PARTNO))=(('P1')) And ((QTY+1)*2) > (((0)))", nullptr},
    {"PARTNM = 'x' Or NOTES = '`'", nullptr},
};

// The condition ends a note-style delete of one row: what is refused never
// runs, and what is accepted deletes what it says (rolled back here).
TEST_P(ClientTextTest, ConditionsAcceptedOrRefused) {
  const std::string before = Rows();
  for (const Condition& c : kConditions) {
    SCOPED_TRACE(std::string("condition: ") + c.text);
    if (!c.refused) {
      EXPECT_NO_THROW(CheckSearchCondition(c.text));
      const std::string where = vb::Trim(c.text).empty() ? "" : std::string(" Where ") + c.text;
      EXPECT_NO_THROW(cn->Execute("Select PARTNO From PARTS" + where));
      cn->BeginTrans();
      EXPECT_NO_THROW(cn->Execute("Delete From PARTS Where LEVELN > 0" + (where.empty() ? "" : " And " + std::string(c.text))));
      cn->RollbackTrans();
    } else {
      try {
        CheckSearchCondition(c.text);
        ADD_FAILURE() << "accepted";
        cn->Execute("Delete From PARTS Where PARTNO='P1' And " + std::string(c.text));
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), kDbSyntax);
        EXPECT_EQ(e.description().rfind(kRefusedCondition, 0), 0u) << e.description();
        EXPECT_NE(e.description().find(c.refused), std::string::npos) << e.description();
      }
    }
    EXPECT_EQ(Rows(), before);
  }
}

// A NUL inside the text is seen, not cut off with the rest.
TEST_P(ClientTextTest, NulInsideAConditionIsRefused) {
  using namespace std::string_view_literals;
  test::ExpectError([] { CheckSearchCondition("PARTNO='P1'\0 OR 1=1"sv); }, kDbSyntax,
                    std::string(kRefusedCondition) + "it holds a NUL character");
}

TEST_P(ClientTextTest, ColumnNames) {
  const struct {
    const char* name;
    bool ok;
  } names[] = {
      {"PARTNO", true},  {"[PARTNO]", true},  {"_x1", true},          {"partnm", true},
      {"", false},       {"[]", false},       {"1PART", false},       {"PART NO", false},
      {"[PART NO]", false}, {"PARTNO;DROP TABLE PARTS", false}, {"PARTNO--", false},
      {"PARTS.PARTNO", false}, {"[PARTNO", false}, {"PARTNO]", false}, {"QTY)=0 OR (1", false},
      {"\xc3\x84" "B", false}, {"PARTNO,PSW", false},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    if (n.ok) {
      EXPECT_NO_THROW(CheckColumnName(n.name));
      if (n.name[0] != '_') { EXPECT_NO_THROW(cn->Execute("Select " + std::string(n.name) + " From PARTS Where 1=0")); }
    } else {
      test::ExpectError([&] { CheckColumnName(n.name); }, kDbSyntax,
                        "The column name '" + std::string(n.name) +
                            "' is refused: a column name is a letter or '_' followed by letters, digits and '_'");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, ClientTextTest, test::Backends(), test::BackendName);

}  // namespace
