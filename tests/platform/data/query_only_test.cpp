// Whole queries that the client hands in, opened with adCmdQueryOnly on
// real databases: each text of the table is accepted or refused as the
// table says for each backend, a refused one raises kDbSyntax, and the
// database is as it was afterwards, inside a transaction and outside one.
#include <gtest/gtest.h>

#include "data_test_util.h"

using namespace erp;
using namespace erp::data;

namespace {

class QueryOnlyTest : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
    for (const char* no : {"P1", "P2", "P3"})
      cn->Execute(std::string("Insert Into PARTS (PARTNO, PARTNM, QTY, ADDDT) Values ('") + no +
                  "', 'abc', 1, '2006/11/13')");
    if (IsPostgres()) {
      // A function that writes, called from a query: only the server can
      // see what it does.
      cn->Execute("CREATE FUNCTION wipe_parts() RETURNS integer AS 'DELETE FROM PARTS; SELECT 1' LANGUAGE sql");
      cn->Execute("CREATE SEQUENCE part_seq");
    }
  }
  std::string Rows() {
    auto rs = cn->Execute("Select PARTNO, QTY From PARTS Order By PARTNO");
    std::string out;
    for (; !rs->EOF(); rs->MoveNext()) out += rs->Field(0).Value().ToString() + ":" + rs->Field(1).Value().ToString() + " ";
    return out;
  }
  // Rows of the query, or -1 when it was refused (with kDbSyntax).
  int Open(const std::string& sql, std::string* why = nullptr) {
    auto rs = std::make_shared<Recordset>();
    try {
      rs->Open(sql, cn, adOpenStatic, adLockReadOnly, adCmdText | adCmdQueryOnly);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kDbSyntax) << e.description();
      if (why) *why = e.description();
      return -1;
    }
    int n = 0;
    for (; !rs->EOF(); rs->MoveNext()) ++n;
    return n;
  }
  std::shared_ptr<Connection> cn;
};

enum Verdict { Yes, No, Either };  // Either: harmless whichever way it goes

struct Query {
  const char* sql;
  Verdict sqlite, postgres;
  const char* why;  // a piece of the refusal text on both backends, when refused by the check
};

const Query kQueries[] = {
    {"Select * From PARTS", Yes, Yes, nullptr},
    {"  select PARTNO from PARTS where ADDDT >= #2006/11/13#", Yes, Yes, nullptr},
    {"Select top 2 * From PARTS Order By PARTNO", Yes, Yes, nullptr},
    {"Select Count(*) From PARTS;", Yes, Yes, nullptr},
    {"((Select PARTNO From PARTS Where PARTNO IN (Select PARTNO From PARTS)))", No, Yes, nullptr},
    {"Select PARTNO From PARTS Union Select PARTNM From PARTS", Yes, Yes, nullptr},
    {"Select * From PARTS Where LEVELN Is Null And PARTNM Like '%abc%'   Order By  PARTNO ASC", Yes, Yes, nullptr},
    {"Select * From PARTS  Order By  3", Yes, Yes, nullptr},
    {"Select PARTNM From PARTS Where PARTNM = 'Delete From PARTS; --'", Yes, Yes, nullptr},
    // Not a query.
    {"", No, No, "must begin with SELECT"},
    {"Insert Into PARTS (PARTNO) Values ('X')", No, No, "must begin with SELECT, not Insert"},
    {"Delete From PARTS", No, No, "must begin with SELECT"},
    {"Update PARTS Set QTY=0", No, No, "must begin with SELECT"},
    {"PRAGMA table_info(PARTS)", No, No, "must begin with SELECT"},
    {"With d As (Delete From PARTS Returning *) Select * From d", No, No, "must begin with SELECT, not With"},
    {"(Delete From PARTS)", No, No, "must begin with SELECT"},
    {"Select * Into PARTS2 From PARTS", No, No, "SELECT ... INTO"},
    {"Select * From PARTS For Update", No, No, "lock rows"},
    {"Select * From PARTS Where PARTNO In (Select PARTNO From PARTS For Share)", No, No, "lock rows"},
    // A second statement, or one hidden from the tokenizer.
    {"Select * From PARTS; Delete From PARTS", No, No, nullptr},
    {"Select * From PARTS Where PARTNM = E'\\'' ; Delete From PARTS; --'", No, No, nullptr},
    {"Select $$x$$", No, No, "'$'"},
    // PostgreSQL nests block comments and ends a line comment at a carriage
    // return; SQLite reads these texts as one harmless query.
    {"Select 1 /* /* */ 'x */ ; Delete From PARTS; -- '", Either, No, nullptr},
    {"Select 1 --\r; Delete From PARTS", Either, No, nullptr},
    {"Select 1 --\r; Commit; Delete From PARTS", Either, No, nullptr},
    // Writes from inside a query, refused by the server (SQLite has no such
    // functions).
    {"Select wipe_parts()", No, No, nullptr},
    {"Select nextval('part_seq')", No, No, nullptr},
    // A session setting changed by a query is undone with it: the pooled
    // session's next user still finds the tables.
    {"Select set_config('search_path', 'pg_catalog', false)", No, Yes, nullptr},
    {"Select * From PARTS Where PARTNO = (Select 'P' || wipe_parts())", No, No, nullptr},
    // A lock that outlives the transaction, another session ended, a name
    // in quotes only SQLite reads as a name.
    {"Select pg_advisory_lock(7)", No, No, "reaches past"},
    {"Select PARTNO From PARTS Where pg_catalog.pg_terminate_backend(0)", No, No, "reaches past"},
    {"Select `PARTNO` From PARTS", No, No, "'`'"},
    {"Select query_to_xml('select pg_advisory_lock(7)', true, true, '')", No, No, "reaches past"},
    // A locking clause the tokenizer reads apart (nested comment), and a
    // statement that SQLite would take as read-only after the query.
    {"Select * From PARTS For /* /* */ */ Update", No, No, nullptr},
    {"Select 1; Attach Database ':memory:' As other", No, No, nullptr},
    {"/* */ Attach Database ':memory:' As other", No, No, "must begin with SELECT"},
};

TEST_P(QueryOnlyTest, TextsAcceptedOrRefusedAndNothingWritten) {
  const std::string before = Rows();
  for (int in_transaction = 0; in_transaction < 2; ++in_transaction) {
    for (const Query& q : kQueries) {
      SCOPED_TRACE(std::string(in_transaction ? "in a transaction: " : "") + q.sql);
      if (in_transaction) {
        cn->BeginTrans();
        cn->Execute("Update PARTS Set QTY=QTY+1 Where PARTNO='P1'");  // the caller's own write
      }
      std::string why;
      const int rows = Open(q.sql, &why);
      const Verdict expected = IsPostgres() ? q.postgres : q.sqlite;
      if (expected == Yes) {
        EXPECT_GE(rows, 0) << why;
      } else if (expected == No) {
        EXPECT_EQ(rows, -1);
        if (q.why) { EXPECT_NE(why.find(q.why), std::string::npos) << why; }
        if (q.why) { EXPECT_EQ(why.rfind("Only a query may be run here: ", 0), 0u) << why; }
      }
      if (in_transaction) {
        // The transaction goes on, and may still write; its own write is
        // kept until it ends.
        cn->Execute("Update PARTS Set QTY=QTY+1 Where PARTNO='P2'");
        EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where QTY=2"), 2);
        cn->RollbackTrans();
      }
      EXPECT_EQ(Rows(), before);
    }
  }
}

// A query-only open as the first statement of a transaction, and the
// transaction's writes after it committed.
TEST_P(QueryOnlyTest, FirstStatementOfATransaction) {
  cn->BeginTrans();
  EXPECT_EQ(Open("Select * From PARTS"), 3);
  cn->Execute("Insert Into PARTS (PARTNO, QTY) Values ('P4', 4)");
  EXPECT_EQ(Open("Select * From PARTS Where PARTNO='P4'"), 1);
  EXPECT_EQ(Open("Delete From PARTS"), -1);
  cn->Execute("Insert Into PARTS (PARTNO, QTY) Values ('P5', 5)");
  cn->CommitTrans();
  EXPECT_EQ(Rows(), "P1:1 P2:1 P3:1 P4:4 P5:5 ");
}

// The option as a script passes it, and without it a statement runs as
// before.
TEST_P(QueryOnlyTest, OptionThroughTheLateBoundOpen) {
  auto rs = std::make_shared<Recordset>();
  test::ExpectError([&] {
    rs->Call("Open", {Variant("Delete From PARTS"), Variant(cn), Variant(adOpenStatic), Variant(adLockReadOnly),
                      Variant(int32_t{adCmdQueryOnly})});
  }, kDbSyntax);
  EXPECT_EQ(Rows(), "P1:1 P2:1 P3:1 ");
  rs->Call("Open", {Variant("Update PARTS Set QTY=7 Where PARTNO='P3'"), Variant(cn), Variant(adOpenStatic),
                    Variant(adLockReadOnly), Variant(int32_t{adCmdUnspecified})});
  EXPECT_EQ(Rows(), "P1:1 P2:1 P3:7 ");
}

INSTANTIATE_TEST_SUITE_P(Db, QueryOnlyTest, test::Backends(), test::BackendName);

}  // namespace
