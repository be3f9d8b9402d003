// Statements and values as an attacker or a careless user writes them, on
// each backend: each is refused with a syntax error (or stored exactly as
// given), and the parts table holds afterwards exactly what it held before.
#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/data/backend.h"
#include "erp/error.h"

namespace {

using namespace erp;
using erp::data::kDbConstraint;
using erp::data::kDbSyntax;

class Hostile : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "PROUTES", "ASSMBOM", "PARTSNOTE", "PARTQCNOTE", "PARTREF", "AMBOMRPL", "URATEEX",
                  "TABLEKEY", "POWERDT", "USERALL", "CURRENCYS"});
    InsertRequiredRows({"TABLEKEY"});
    AddUser("H1", "u1");
    Grant("H1", "ENG001PARTP", "11111111");
    Sql("Insert Into PARTS (PARTNO, PARTNM, LEADTIME) Values ('P1', 'first', 3)");
    Sql("Insert Into PARTS (PARTNO, PARTNM, LEADTIME) Values ('P2', 'second', 4)");
  }
  // The parts table as text, to compare before and after.
  std::string Parts() { return Rows("Select PARTNO, PARTNM, LEADTIME From PARTS Order By PARTNO"); }

  // The error number a statement raises, or 0 when it runs.
  int32_t ErrorOf(const std::string& sql) {
    try {
      cn_->Execute(sql);
      return 0;
    } catch (const RuntimeError& e) {
      return e.number();
    }
  }
};

TEST_P(Hostile, StatementsThatMustBeRefusedChangeNothing) {
  const std::string nul = std::string("Delete From PARTS \0Where PARTNO='nothing'", 41);
  const std::string nul_in_text = std::string("Update PARTS Set PARTNM='a\0b' Where PARTNO='P1'", 47);
  const std::string cases[] = {
      // A second statement, hidden where one engine or the other sees none.
      "Select 1 AS [a\" ; DELETE FROM PARTS; --]",
      "Select E'\\'' ; DELETE FROM PARTS; --' AS X",
      "Select $a$'$a$; DELETE FROM PARTS; --'",
      "Select $$ ; DELETE FROM PARTS; --$$",
      "Select 1 /* /* */ ' */ ; DELETE FROM PARTS; -- '",
      "Select 1 AS `x'`; DELETE FROM PARTS; --'",
      "Select 1; Delete From PARTS",
      "Update PARTS Set PARTNM='x';;Delete From PARTS",
      // A carriage return ends a -- comment on PostgreSQL only.
      "Select 1 --\r; Delete From PARTS",
      "Delete From PARTS --\r Where PARTNO='nothing'",
      // A NUL cuts the text short for the engine.
      nul,
      nul_in_text,
      // Markers nobody binds.
      "Update PARTS Set PARTNM=@name",
      "Update PARTS Set PARTNM=:name",
      "Update PARTS Set PARTNM=$name",
      "Update PARTS Set PARTNM=$1",
      "Update PARTS Set PARTNM=?",
      "Update PARTS Set PARTNM=?1",
      "Update PARTS Set PARTNM=#notadate",
      "Update PARTS Set PARTNM=# 2024/01/05",
      // No statement at all, and a row count that is no whole number.
      "",
      "   ",
      "-- nothing",
      "/* nothing */",
      ";",
      "Select Top 1.5 * From PARTS",
      // A data stream nobody feeds.
      "COPY PARTS FROM STDIN",
      "/* */ Copy PARTS To STDOUT",
  };
  const std::string before = Parts();
  for (const std::string& sql : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(ErrorOf(sql), kDbSyntax);
    EXPECT_EQ(Parts(), before);
  }
}

TEST_P(Hostile, TextsInNumberColumnsAreRefusedOnBothEngines) {
  const std::string before = Parts();
  for (const char* sql : {"Insert Into PARTS (PARTNO, LEADTIME) Values ('X', 'abc')",
                          "Insert Into PARTS (PARTNO, LEADTIME) Values ('X', '')",
                          "Update PARTS Set LEADTIME='abc' Where PARTNO='P1'",
                          "Insert Into PROUTES (PARTNO, SN, ROUTENO, UQTY) Values ('P1', 1, 'R1', '1,5')"}) {
    SCOPED_TRACE(sql);
    EXPECT_NE(ErrorOf(sql), 0);
    EXPECT_EQ(Parts(), before);
    EXPECT_EQ(Count("PROUTES"), 0);
  }
  // A text that reads as a number is the number, as on PostgreSQL.
  EXPECT_EQ(ErrorOf("Update PARTS Set LEADTIME='7' Where PARTNO='P1'"), 0);
  EXPECT_EQ(Scalar("Select LEADTIME From PARTS Where PARTNO='P1'").ToLong(), 7);
  // The declared types stay what Field.Type reports.
  auto rs = std::make_shared<data::Recordset>();
  rs->Open("Select LEADTIME, PARTNM From PARTS", cn_, data::adOpenStatic, data::adLockReadOnly);
  EXPECT_EQ(rs->Field(0).Type(), data::adInteger);
  rs->Close();
}

TEST_P(Hostile, TextsThatReadAsDatesStayText) {
  // Keys that read as dates are keys like any other: each is stored as
  // given, found by its own text only, and deleted by its own text only.
  for (const char* no : {"2024.1.5", "2024-01-05", "1/2/2024", "2024/01/02"})
    EXPECT_EQ(ErrorOf(std::string("Insert Into PARTS (PARTNO, PARTNM) Values ('") + no + "', '" + no + "')"), 0)
        << no;
  EXPECT_EQ(Rows("Select PARTNO, PARTNM From PARTS Where PARTNO Like '2%' Or PARTNO Like '1/%' Order By PARTNO"),
            "1/2/2024|1/2/2024\n2024-01-05|2024-01-05\n2024.1.5|2024.1.5\n2024/01/02|2024/01/02\n");
  EXPECT_EQ(Count("PARTS", "PARTNO='2024-1-5'"), 0);
  EXPECT_EQ(Count("PARTS", "PARTNO In ('2024/01/05', '2024-1-5')"), 0);
  cn_->Execute("Delete From PARTS Where PARTNO='2024-1-5'");
  EXPECT_EQ(Count("PARTS"), 6);
  // A date column still reads each form as its date.
  Sql("Update PARTS Set EDITDT='2024.1.5' Where PARTNO='P1'");
  Sql("Update PARTS Set EDITDT=#1/2/2024# Where PARTNO='P2'");
  EXPECT_EQ(Count("PARTS", "EDITDT='2024-01-05'"), 1);
  EXPECT_EQ(Count("PARTS", "EDITDT Between '1/1/2024' And '2024.1.31'"), 2);
  EXPECT_EQ(Count("PARTS", "EDITDT In ('2024-1-2', '2024.1.5')"), 2);
  EXPECT_EQ(Count("PARTS", "YEAR(EDITDT)=YEAR('1/2/2024')"), 2);
  Sql("Insert Into PARTS (PARTNO, PARTNM, EDITDT) Values ('D1', '2024.1.5', '2024.1.5')");
  EXPECT_EQ(Rows("Select PARTNM From PARTS Where EDITDT='2024/01/05' Order By PARTNO"), "2024.1.5\nfirst\n");
  // Without a column list the values go to the table's columns in order.
  Sql("Insert Into CURRENCYS Values ('2024-1-5', 'u1', '2024-1-5', 'u1', '1/2/2024')");
  EXPECT_EQ(Count("CURRENCYS", "CURRENCYNM='2024-1-5' And ADDDT=#2024/01/05# And EDITDT=#2024/01/02#"), 1);
  // A table made after the catalog was read is read too.
  CreateTables({"CURATE"});
  Sql("Insert Into CURATE (CURRENCYNM, INUREDT) Values ('X', '1/2/2024')");
  EXPECT_EQ(Count("CURATE", "INUREDT=#2024/01/02#"), 1);
}

TEST_P(Hostile, PartsWhoseNumbersReadAsDatesThroughTheBusinessObject) {
  auto parts = Make("Brisel.CParts");
  auto insert = [&](const std::string& no, const Variant& leadtime) {
    Args a{Variant(no), Variant("any type"), Variant(Names({"PARTNO", "PARTNM", "LEADTIME"})),
           Variant(Values({Variant(no), Variant("n"), leadtime}))};
    return parts->Call("Insert", a).ToSingle();
  };
  EXPECT_EQ(insert("2024.1.5", Variant(1)), 100);
  EXPECT_EQ(insert("2024-01-05", Variant(1)), 100);
  EXPECT_EQ(Count("PARTS", "PARTNO='2024.1.5'"), 1);
  EXPECT_EQ(Count("PARTS", "PARTNO='2024-01-05'"), 1);
  // A lead time that is no number is refused, and nothing is stored.
  EXPECT_NE(insert("BAD", Variant("abc")), 100);
  EXPECT_EQ(Count("PARTS", "PARTNO='BAD'"), 0);
  // Deleting "2024-1-5" deletes no part: there is none of that number.
  Args del{Variant("2024-1-5"), Variant("")};
  parts->Call("Delete", del);
  EXPECT_EQ(Count("PARTS"), 4);
}

TEST_P(Hostile, ASessionSettingDoesNotOutliveItsStatement) {
  const std::string before = Parts();
  // On PostgreSQL the setting is accepted; SQLite knows no SET. Either way
  // the next statement, on this connection or on the next one the pool
  // hands out, reads the backslash as an ordinary character.
  (void)ErrorOf("SET standard_conforming_strings = off");
  const std::string key = "x\\'; DELETE FROM PARTS; --";
  EXPECT_NE(ErrorOf("Select * From PARTS Where PARTNO='" + key + "'"), -1);
  EXPECT_EQ(Parts(), before);
  for (int round = 0; round < 2; ++round) {
    data::Connection other;
    other.Open(cs_);
    if (round == 0) {
      try {
        other.Execute("SET standard_conforming_strings = off");
      } catch (const RuntimeError&) {
      }
    } else {
      auto rs = other.Execute("Select Count(*) From PARTS Where PARTNO='" + vb::Replace(key, "'", "''") + "'");
      EXPECT_EQ(rs->Field(0).Value().ToLong(), 0);
    }
    other.Close();
  }
  // Nor does a search path set by a statement: the next user of the
  // session still finds the tables.
  {
    data::Connection other;
    other.Open(cs_);
    try {
      other.Execute("SET search_path = pg_catalog");
    } catch (const RuntimeError&) {
    }
    other.Close();
    data::Connection next;
    next.Open(cs_);
    EXPECT_EQ(next.Execute("Select Count(*) From PARTS")->Field(0).Value().ToLong(), 2);
    next.Close();
  }
  // Nor anything else a statement leaves on its session: a setting made
  // inside a block or a function, a temporary table that hides the real one.
  for (const char* st : {"DO 'BEGIN EXECUTE ''SE'' || ''T search_path = pg_catalog''; END'",
                         "Create Temp Table PARTS (PARTNO varchar(20))",
                         "Select PARTNO Into Temp PARTS From PARTS Where 1=0",
                         "Select set_config('default_transaction_read_only', 'on', false)"}) {
    SCOPED_TRACE(st);
    data::Connection other;
    other.Open(cs_);
    try {
      other.Execute(st);
    } catch (const RuntimeError&) {
    }
    other.Close();
    data::Connection next;
    next.Open(cs_);
    EXPECT_EQ(next.Execute("Select Count(*) From PARTS")->Field(0).Value().ToLong(), 2);
    next.Execute("Update PARTS Set PARTNM='second' Where PARTNO='P2'");
    next.Close();
  }
  // On the same connection, a setting that changes how texts and dates
  // travel does not outlast its statement.
  for (const char* st : {"SET client_encoding = 'LATIN1'", "SET DateStyle = 'German, DMY'"}) {
    SCOPED_TRACE(st);
    (void)ErrorOf(st);
    Sql("Update PARTS Set PARTNM='\xc3\x84rger \xe2\x82\xac', EDITDT=#2024/01/05 10:30:00# Where PARTNO='P1'");
    EXPECT_EQ(Rows("Select PARTNM, EDITDT From PARTS Where PARTNO='P1'"), "\xc3\x84rger \xe2\x82\xac|2024/01/05 10:30:00\n");
    Sql("Update PARTS Set PARTNM='first', EDITDT=Null Where PARTNO='P1'");
  }
  EXPECT_EQ(Parts(), before);
  auto currency = Make("Kernwal.CCurrency");
  Args a{Variant(key), Variant(Collection::New()), Variant(Collection::New())};
  currency->Call("Read", a);
  EXPECT_EQ(Parts(), before);
}

TEST_P(Hostile, TheEngineItselfRunsOneStatementPerText) {
  // Past the translation, straight to a session of the backend: the engine
  // refuses a text with a second statement, in a transaction and out of one.
  const auto cs = data::ConnectionString::Parse(cs_);
  data::Backend& backend = data::FindBackend(cs);
  std::shared_ptr<data::Session> s = backend.Acquire(cs);
  const std::string before = Parts();
  for (bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "in a transaction" : "outside a transaction");
    if (in_transaction) s->BeginLevel();
    for (const char* sql : {"Select 1; Delete From PARTS", "Select 1 ; Delete From PARTS; --",
                            "COPY PARTS FROM STDIN", "COPY PARTS TO STDOUT"}) {
      EXPECT_THROW(s->Run(sql), RuntimeError) << sql;
    }
    // The session answers again, and a transaction goes on after the refusal.
    EXPECT_EQ(s->Run("Select Count(*) From PARTS").rows.at(0).at(0).ToLong(), 2);
    if (in_transaction) s->CommitLevel(1);
    EXPECT_EQ(Parts(), before);
  }
  backend.Release(std::move(s));
}

TEST_P(Hostile, LoginsDifferingOnlyInCaseCannotBothExist) {
  AddUser("H2", "admin");
  EXPECT_EQ(ErrorOf("Insert Into USERALL (HDUSERID, USERID) Values ('H3', 'ADMIN')"), kDbConstraint);
  EXPECT_EQ(ErrorOf("Update USERALL Set USERID='Admin' Where HDUSERID='H1'"), kDbConstraint);
  EXPECT_EQ(Count("USERALL", "USERID='admin'"), 1);
}

TEST_P(Hostile, LongListsAndLongRunsOfSemicolonsGetOneAnswerOnBothEngines) {
  // 500,000 texts: each engine reads the list as written, no marker is made.
  std::string list;
  for (int i = 0; i < 500000; ++i) list += (i ? ",'Q" : "'Q") + std::to_string(i) + "'";
  EXPECT_EQ(Scalar("Select Count(*) From PARTS Where PARTNO In (" + list + ",'P2')").ToLong(), 1);
  EXPECT_EQ(Scalar("Select Count(*) From PARTS Where PARTNO Not In (" + list + ")").ToLong(), 2);
  // Trailing semicolons end the statement; text after them is a second one.
  const std::string semicolons(400000, ';');
  EXPECT_EQ(ErrorOf("Select Count(*) From PARTS" + semicolons), 0);
  EXPECT_EQ(ErrorOf("Select Count(*) From PARTS" + semicolons + " Delete From PARTS"), kDbSyntax);
  EXPECT_EQ(Count("PARTS"), 2);
}

INSTANTIATE_TEST_SUITE_P(Db, Hostile, test::Backends(), test::BackendName);

}  // namespace
