// Client text that business objects put into their statements, on each
// backend: a stored row filter, a condition or a query that asks the engine
// for a huge value, an open comment, a condition past the size both engines
// read, a runaway statement, and date-like texts written to a week-year.
// Each refusal leaves the database as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "business_db.h"
#include "erp/data/client_text.h"
#include "erp/error.h"

namespace {

using namespace erp;
using erp::data::kDbOther;
using erp::data::kDbSyntax;

class ClientTextFindings : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "COHD", "POWERDT", "USERALL", "TABLEKEY", "PWEEKSET", "MOHD", "TEMPDAILYPSUM", "MRECPHD",
                  "MRECPDT", "MRECPMAN", "TEMPMOTRANDT", "EMPLOYEES", "HROUTWORK", "PROUTES"});
    InsertRequiredRows({"TABLEKEY"});
    AddUser("H1", "u1");
    Grant("H1", "CO01COHD", "11111111");
    Grant("H1", "MPTRN11", "11111111");
    Sql("Insert Into PARTS (PARTNO, PARTNM) Values ('P1', 'first')");
    Sql("Insert Into COHD (CONO, CUSTOMERNO, ADDBY) Values ('MINE', 'C1', 'u1')");
    Sql("Insert Into COHD (CONO, CUSTOMERNO, ADDBY) Values ('OTHER', 'C2', 'u2')");
    Sql("Insert Into MRECPHD (RECID, WORKDT, DEPTNO, DEPTNM) Values ('R1', '2026/03/01', 'D1', 'dept')");
    Sql("Insert Into MRECPDT (RECID, MONO, PARTNO, ROUTENO, SN, ROUTENM, QTY, HQTY) Values ('R1', 'MO1', 'P1', 'X1', 1, 'r', 2, 1)");
  }
  // Every table the cases could write, as text.
  std::string Snapshot() {
    return Rows("Select PARTNO, PARTNM From PARTS Order By PARTNO") +
           Rows("Select CONO, CUSTOMERNO From COHD Order By CONO") + Rows("Select * From PWEEKSET Order By WKYEAR") +
           Rows("Select RECID, DEPTNO From MRECPHD");
  }
  // A report's recordset result, or none.
  static std::shared_ptr<data::Recordset> Report(const ObjectPtr& o, const char* member, const std::string& text) {
    Args a{Variant(text)};
    return o->Call(member, a).As<data::Recordset>();
  }
  // A condition of n terms joined by OR: n - 1 operators and n signs.
  static std::string OrChain(int n) {
    std::string s = "MRECPHD.DEPTNO='D1'";
    for (int i = 1; i < n; ++i) s += " OR MRECPHD.RECID='x" + std::to_string(i) + "'";
    return s;
  }
  static std::string Repeated(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  }
  // A condition whose parentheses nest `depth` deep, each level a subquery:
  // the form that takes SQLite's parser the deepest per parenthesis.
  static std::string Nested(int depth) {
    std::string s = "MRECPHD.DEPTNO IN ";
    for (int i = 1; i < depth; ++i) s += "(SELECT DEPTNO FROM MRECPHD WHERE DEPTNO IN ";
    s += "('D1'";
    for (int i = 0; i < depth; ++i) s += ")";
    return s;
  }
};

// The user's row filter joins the order Read only when the stored text
// itself is one condition: its own ")" and "(" must not pair up with the
// parentheses put around it.
TEST_P(ClientTextFindings, StoredRowFilterThatEscapesItsParenthesesIsRefused) {
  const std::string before = Snapshot();
  struct Case {
    const char* filter;
    const char* order;
    float result;
    int32_t err;
    int columns;  // handed back
  } cases[] = {
      {"CUSTOMERNO='C1') OR (CUSTOMERNO='C1'", "NOPE", 0, kDbSyntax, 0},
      {"CUSTOMERNO='C1') OR (CUSTOMERNO='C1'", "OTHER", 0, kDbSyntax, 0},
      {"CUSTOMERNO='C1')OR(1=1", "OTHER", 0, kDbSyntax, 0},
      {"(CUSTOMERNO='C1') OR (CUSTOMERNO='C9')", "OTHER", 100, 10000003, 0},
      {"(CUSTOMERNO='C1') OR (CUSTOMERNO='C9')", "MINE", 100, 0, 18},
  };
  auto o = Make("Velmora.CCOHD");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.order);
    Sql("Update POWERDT Set FILTEREXP=" + vb::Quote(c.filter) + " Where HDUSERID='H1'");
    auto names = Names({"KEEP"});
    Args a{Variant(c.order), Variant(names), Variant(Values({Variant(1)}))};
    EXPECT_EQ(o->Call("Read", a).ToSingle(), c.result);
    EXPECT_EQ(Err(o), static_cast<float>(c.err)) << Desc(o);
    if (c.result == 0) {
      EXPECT_EQ(AsCollection(a.values[1]), names);  // the caller's collections stay
    } else {
      EXPECT_EQ(AsCollection(a.values[1])->Count(), c.columns);
    }
    EXPECT_EQ(Snapshot(), before);
  }
}

// Refused before either engine sees the text: the condition of a report,
// the query of ReadSet3, the statement of the data layer.
TEST_P(ClientTextFindings, TextsThatBothEnginesMustRefuse) {
  auto reports = Make("Gantor.CMOTranDT");
  auto services = Make("Kernwal.CSystem");
  enum Via { Condition, Query, Statement };
  struct Case {
    Via via;
    std::string text;
    const char* reason;  // a piece of the refusal's text
  } cases[] = {
      // Values as large as a count asks: a gigabyte on the server's heap or
      // in this process.
      {Condition, "length(repeat('x', 1000000000)) > 0", "repeat"},
      {Condition, "length(lpad('x', 1000000000)) > 0", "lpad"},
      {Condition, "length(RPAD('x', 1000000000, 'y')) > 0", "RPAD"},
      {Condition, "length(randomblob(900000000)) > 0", "randomblob"},
      {Condition, "length(\"zeroblob\"(900000000)) > 0", "zeroblob"},
      {Condition, "EXISTS (SELECT 1 FROM PARTS WHERE length(pg_catalog.repeat('x', 1000000000)) > 0)", "repeat"},
      {Condition, "length(replicate('x', 1000000000)) > 0", "replicate"},
      {Condition, "length([space](1000000000)) > 0", "space"},
      {Condition, "length(printf('%900000000d', 1)) > 0", "printf"},
      {Condition, "length(Format('%900000000s', 1)) > 0", "Format"},
      {Query, "Select length(randomblob(900000000)) As N From PARTS", "randomblob"},
      {Query, "Select (Select length(repeat('x', 1000000000))) As N From PARTS", "repeat"},
      {Query, "Select lpad(PARTNM, 1000000000) As N From PARTS", "lpad"},
      // A comment left open: SQLite ended it with the text, PostgreSQL refused.
      {Condition, "MRECPHD.DEPTNO='D1' /* open", "comment"},
      {Query, "Select PARTNO From PARTS /* open", "comment"},
      {Statement, "Delete From PARTS /* Where PARTNO='nothing'", "comment"},
      {Statement, "Update PARTS Set PARTNM='x' /* Where PARTNO='nothing'", "comment"},
      // Past the size of a condition: SQLite's "Expression tree is too
      // large" and "parser stack overflow", where PostgreSQL went on.
      {Condition, OrChain(251), "more than 500 operators"},
      {Condition, OrChain(1001), "more than 500 operators"},
      {Condition, "MRECPDT.SN=1" + Repeated(" + 0", 500), "more than 500 operators"},
      {Condition, "MRECPDT.SN=" + Repeated("- ", data::kMaxConditionDepth + 1) + "1", "nest"},
      {Condition, Repeated("NOT ", data::kMaxConditionDepth + 1) + "MRECPHD.DEPTNO='x'", "nest"},
      {Condition, Repeated("NOT ", 1000) + "MRECPHD.DEPTNO='x'", "nest"},
      {Condition, std::string(1000, '(') + "MRECPHD.DEPTNO='D1'" + std::string(1000, ')'), "nest"},
      {Condition, Nested(data::kMaxConditionDepth + 1), "nest"},
      {Condition, "abs(abs(abs(abs(abs(abs(abs(abs(abs(1))))))))) > 0", "nest"},
  };
  const std::string before = Snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string why;
    if (c.via == Condition) {
      EXPECT_FALSE(Report(reports, "DailyProdSum", c.text));
      EXPECT_EQ(Err(reports), static_cast<float>(kDbSyntax));
      why = Desc(reports);
    } else if (c.via == Query) {
      EXPECT_FALSE(Report(services, "ReadSet3", c.text));
      EXPECT_EQ(Err(services), static_cast<float>(kDbSyntax));
      why = Desc(services);
    } else {
      try {
        cn_->Execute(c.text);
        ADD_FAILURE() << "ran";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), kDbSyntax);
        why = e.description();
      }
    }
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(Snapshot(), before);
  }
}

// At the limits, the condition runs on both engines inside the report's
// statement.
TEST_P(ClientTextFindings, ConditionsAtTheLimitsRunOnBothEngines) {
  auto reports = Make("Gantor.CMOTranDT");
  for (const std::string& where :
       {OrChain(250), OrChain(249) + " AND NOT MRECPHD.RECID='y'", "MRECPDT.SN=1" + Repeated("+0", 499),
        Repeated("NOT ", data::kMaxConditionDepth) + "MRECPHD.DEPTNO='D1'",
        "MRECPDT.SN=" + Repeated("- ", data::kMaxConditionDepth) + "1",
        Nested(data::kMaxConditionDepth), std::string(data::kMaxConditionDepth, '(') + "MRECPHD.DEPTNO='D1'" +
                                              std::string(data::kMaxConditionDepth, ')'),
        std::string("UCase(MRECPHD.DEPTNO) = 'D1' And Len(MRECPHD.DEPTNO) = 2")}) {
    SCOPED_TRACE(where.substr(0, 80));
    auto rs = Report(reports, "DailyProdSum", where);
    ASSERT_TRUE(rs) << Desc(reports);
    EXPECT_EQ(rs->RecordCount(), 1);
  }
}

// A runaway statement stops at the command timeout on both engines, on a
// connection of the data layer and on the connections that business
// objects open themselves (the connection string's Command Timeout), and
// the next statement on the same database runs.
TEST_P(ClientTextFindings, ARunawayStatementStopsAtTheCommandTimeout) {
  const std::string runaway =
      "EXISTS (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT 1 FROM c WHERE x < 0)";
  const std::string limited = cs_ + ";Command Timeout=1";
  auto reports = Make("Gantor.CMOTranDT");
  reports->Let("ConnectionString", Variant(limited));
  auto services = Make("Kernwal.CSystem");
  services->Let("ConnectionString", Variant(limited));
  using Outcome = std::pair<float, std::string>;  // ErrNumber and ErrDescription
  const std::function<Outcome()> runs[] = {
      [&] {
        data::Connection cn;
        cn.Open(cs_);
        cn.SetCommandTimeout(1);
        try {
          cn.Execute("Select Count(*) From PARTS Where " + runaway);
          return Outcome{0.0f, "ran"};
        } catch (const RuntimeError& e) {
          return Outcome{static_cast<float>(e.number()), e.description()};
        }
      },
      [&] {
        EXPECT_FALSE(Report(reports, "DailyProdSum", runaway));
        return Outcome{Err(reports), Desc(reports)};
      },
      [&] {
        EXPECT_FALSE(Report(services, "ReadSet3", "Select PARTNO From PARTS Where " + runaway));
        return Outcome{Err(services), Desc(services)};
      },
  };
  const std::string before = Snapshot();
  for (const auto& run : runs) {
    const auto start = std::chrono::steady_clock::now();
    const auto [number, text] = run();
    const auto took = std::chrono::steady_clock::now() - start;
    SCOPED_TRACE(text);
    EXPECT_EQ(number, static_cast<float>(kDbOther));
    EXPECT_NE(text.find("timeout"), std::string::npos);
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(2));
    // The next statement on the same file or server runs.
    EXPECT_EQ(Count("PARTS"), 1);
    auto rs = Report(services, "ReadSet3", "Select PARTNO From PARTS");
    ASSERT_TRUE(rs) << Desc(services);
    EXPECT_EQ(rs->RecordCount(), 1);
  }
  EXPECT_EQ(Snapshot(), before);
  // 0 is no limit; a timeout that is no whole number is a malformed string.
  data::Connection cn;
  cn.Open(cs_ + ";Command Timeout=0");
  EXPECT_EQ(cn.CommandTimeout(), 0);
  cn.Close();
  data::Connection bad;
  EXPECT_THROW(bad.Open(cs_ + ";Command Timeout=1.5"), RuntimeError);
}

// Week-years write a date-like text as a date only into a date column:
// text columns, the key among them, keep the text exactly.
TEST_P(ClientTextFindings, WeekYearsKeepDateLikeTextsInTextColumns) {
  Sql("Insert Into PWEEKSET (WKYEAR, NOTES, ADDBY) Values ('2024', 'n', 'u1')");
  auto o = Make("Gantor.CPWEEKSET");
  for (const char* kind : {"MSACCESS", "MSSQLSERVER"}) {
    SCOPED_TRACE(kind);
    o->Let("SystemDatabase", Variant(kind));
    struct Case {
      const char* column;
      const char* value;
      const char* stored;  // as the column reads back
    } cases[] = {
        {"NOTES", "1/2/2024", "1/2/2024"},
        {"NOTES", "2024.1.5", "2024.1.5"},
        {"NOTES", "2024-01-05 10:30", "2024-01-05 10:30"},
        {"STARTDT", "1/2/2024", "2024/01/02"},
        {"STARTDT", "2024.1.5", "2024/01/05"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.column) + "=" + c.value);
      Args up{Variant("2024"), Variant(Names({c.column})), Variant(Values({Variant(c.value)}))};
      EXPECT_EQ(o->Call("Update", up).ToSingle(), 100) << Desc(o);
      EXPECT_EQ(Scalar(std::string("Select ") + c.column + " From PWEEKSET Where WKYEAR='2024'").ToString(), c.stored);
    }
    // A key that reads as a date is stored and found as written.
    Sql("Delete From PWEEKSET Where WKYEAR<>'2024'");
    Args ins{Variant("2024.1.5"), Variant(Names({"WKYEAR", "NOTES", "STARTDT"})),
             Variant(Values({Variant("2024.1.5"), Variant("1/2/2024"), Variant("1/2/2024")}))};
    EXPECT_EQ(o->Call("Insert", ins).ToSingle(), 100) << Desc(o);
    EXPECT_EQ(Rows("Select WKYEAR, NOTES, STARTDT From PWEEKSET Where WKYEAR<>'2024'"), "2024.1.5|1/2/2024|2024/01/02\n");
    Args read{Variant("2024.1.5"), Variant()};
    EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
    EXPECT_EQ(Err(o), 0);
    auto rs = read.values[1].As<data::Recordset>();
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Field("WKYEAR").Value().ToString(), "2024.1.5");
  }
}

INSTANTIATE_TEST_SUITE_P(Db, ClientTextFindings, test::Backends(), test::BackendName);

}  // namespace
