// The PostgreSQL session's prepared statements: statements that differ only
// in their literals share one prepared statement per session, the session
// keeps a bounded number of them and drops them with its reset, and every
// statement answers exactly as it answers sent as written (the same rows,
// the same errors), the literals' types included.
#include <libpq-fe.h>

#include "erp/data/ado.h"
#include "pg_test_support.h"

namespace erp::test {
namespace {

class PgPrepared : public DbTest {
 protected:
  void SetUp() override {
    s_ = std::make_unique<TestSession>(ConnectionString());
    (*s_)->Run(
        "CREATE TABLE LT (K citext PRIMARY KEY, N integer, B bigint, S smallint, D double precision, "
        "M numeric(12,3), T text, DT timestamp, DD date)");
    for (const char* row : {"('a1', 1, 10000000000, 1, 1.5, 2.250, 'x', '2024-01-02 00:00:00', '2024-01-02')",
                            "('A2', 2, 5, 2, 2.5, 10.000, '1', '2024-01-03 10:30:00', '2024-01-03')",
                            "('b%3', -3, NULL, 3, -0.5, 0.001, 'It''s', NULL, '2023-12-31')",
                            "('c_4', 40, 2147483648, 4, 1e10, 100.5, 'abc', '2024-02-29 23:59:59', NULL)"})
      (*s_)->Run(std::string("INSERT INTO LT VALUES ") + row);
    raw_ = detail::PgConnect(DatabaseName());
  }
  void TearDown() override {
    raw_.reset();
    s_.reset();
    DbTest::TearDown();
  }

  std::string DatabaseName() {
    const std::string cs = ConnectionString();
    return *erp::data::ConnectionString::Parse(cs).Get("database");
  }

  // The statement's answer sent as written (simple query protocol, no
  // parameters) on a connection of the test's own: its rows as text, or
  // its error's text and the data layer's number for it.
  std::string AsWritten(const std::string& translated) {
    // Rolled back: a write is run through the session too.
    detail::PgExec(raw_.get(), "BEGIN");
    PGresult* r = PQexec(raw_.get(), translated.c_str());
    std::string out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK) {
      out = "rows:";
      for (int i = 0; i < PQntuples(r); ++i)
        for (int c = 0; c < PQnfields(r); ++c)
          out += std::string(PQgetisnull(r, i, c) ? "<null>" : PQgetvalue(r, i, c)) + "|";
    } else {
      const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      const std::string state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      const int32_t number = state.rfind("42", 0) == 0   ? erp::data::kDbSyntax
                             : state.rfind("23", 0) == 0 ? erp::data::kDbConstraint
                                                         : erp::data::kDbOther;
      out = "error " + std::to_string(number) + ": " + (primary ? primary : "");
    }
    PQclear(r);
    detail::PgExec(raw_.get(), "ROLLBACK");
    return out;
  }

  // The same answer through the session.
  std::string Layer(const std::string& translated, bool query_only = false) {
    try {
      auto rs = query_only ? (*s_)->RunQuery(translated) : (*s_)->Run(translated);
      std::string out = "rows:";
      for (const auto& row : rs.rows)
        for (const auto& v : row) out += (v.IsNull() ? std::string("<null>") : v.ToString()) + "|";
      return out;
    } catch (const RuntimeError& e) {
      return "error " + std::to_string(e.number()) + ": " + e.description();
    }
  }

  // How many statements the session's server process holds prepared
  // (this query's own statement included once it ran before).
  int64_t PreparedCount(const std::string& like = "%") {
    return s_->Scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '" + like + "'").ToLong();
  }

  std::unique_ptr<TestSession> s_;
  detail::PgConn raw_;
};

// Literals of every kind against columns of every kind: a text literal has
// no type until its place gives it one, a number is integer, bigint or
// numeric by its form, and each answer (rows or error) is the one of the
// statement as written, on its first run, its cached runs, and after
// PostgreSQL turned to a generic plan (after five runs), outside a
// transaction and inside one.
TEST_P(PgPrepared, LiteralsAnswerAsTheyDoWritten) {
  const char* where[] = {
      "K = 'A1'", "K IN ('a1','B%3')", "K Like 'a%'", "K Like 'b!%%' Escape '!'", "K = 'a1 '",
      "T = '1'", "T = 1", "N = '1'", "N = 1", "N = 1.0", "N = '1.0'", "N = 'abc'",
      "B = 10000000000", "B > 2147483647", "N < 2147483648", "N In (1, 2, '40')", "N = 1 Or N = '2'",
      "D = 1.5", "D > 1e9", "D = '1.5'", "M = 2.25", "M = '2.250'", "S = 2", "S = 2.0",
      "CAST(N AS numeric(10,2)) = 1", "N + 1 = 2", "-N = 3", "N = -3", "N * 1.5 > 2", "N / 2 = 0", "N = 1 / 0",
      "DT = '2024/01/02'", "DT >= '2024-01-03' And DT < '2024-01-04'", "DD = '2024/01/02'", "DD = #2024/01/03#",
      "DT Between #2024/01/01# And #2024/01/31#", "DD = DATE '2024-01-02'", "DD > '2024-01-02'::date - 2",
      "DT < TIMESTAMP '2024-01-03' + INTERVAL '1 day'", "DD = '20240102'", "DD = 'not a date'",
      "'a' = 'a'", "'a' Is Null", "1 = 1", "Coalesce(B, 0) = 0", "Coalesce(T, 'zz') = 'It''s'",
      "T || 'q' = 'xq'", "Length(T) = 3", "Substring(T From 1 For 1) = 'a'", "Mid(T, 2, 1) = 'b'",
      "Year(DD) = 2024", "Case When N > 1 Then 'big' Else 'small' End = 'big'", "T Like '%''%'",
      "Upper(K) = 'A1'", "T Like 1", "M Like '2.2%'", "K = 'a1'", "K Like 'A_'",
  };
  std::vector<std::string> statements;
  for (const char* w : where) statements.push_back(std::string("Select Count(*) From LT Where ") + w);
  for (const char* sql : {
           "Select pg_typeof(Coalesce(N, 0)) From LT Where K = 'a1'",
           "Select pg_typeof(Coalesce(B, 1)) From LT Where K = 'a1'",
           "Select pg_typeof(Coalesce(M, 1.5)) From LT Where K = 'a1'",
           "Select pg_typeof(Coalesce(T, 'z')) From LT Where K = 'a1'",
           "Select pg_typeof(N + 2147483648) From LT Where K = 'a1'",
           "Select pg_typeof(Coalesce(DD, '2024-05-06')) From LT Where K = 'a1'",
           "Select Coalesce(T, 'none') From LT Order By K",
           "Select K From LT Where N > 0 Order By 1",
           "Select Round(D, 1) From LT Where K = 'a1'",
           "Select S, Count(*) From LT Group By S Having Count(*) > 0 Order By 1",
           "Select K From LT Order By K Limit 2",
           "Select K From LT Where N > 0 Order By K Limit 1 Offset 1",
           "Select * From NOSUCH Where A = 1",
           "Update LT Set N = N + 0 Where K = 'a1'",
           "Update LT Set T = 'It''s' Where K = 'b%3'",
           "Insert Into LT (K, N) Values ('a1', 7)",
           "Insert Into LT (K, N) Values ('z9', 'seven')",
           "Insert Into LT (K, N, DD) Values ('z9', 1.6, '2024/03/04') Returning N",
           "Insert Into LT (K, N, M) Values ('z9', 2147483648, 1e-2) Returning N",
           "Insert Into LT (K, M, S) Values ('z9', 1e-2, 70000)",
           "Delete From LT Where K = 'a1' Returning N",
       })
    statements.push_back(sql);

  for (bool in_transaction : {false, true}) {
    for (const std::string& sql : statements) {
      const std::string translated = erp::data::Translate(sql, **s_);
      const std::string expected = AsWritten(translated);
      if (in_transaction) (*s_)->BeginLevel();
      const bool write = sql.rfind("Select", 0) != 0;
      for (int run = 0; run < 7; ++run) {
        // A write is undone after each run, as the one as written was.
        const int level = write ? (*s_)->BeginLevel() : 0;
        EXPECT_EQ(Layer(translated), expected) << sql << " (run " << run << ")";
        if (write) (*s_)->RollbackLevel(level);
      }
      // A failed statement is undone alone: the transaction goes on.
      if (in_transaction) {
        EXPECT_EQ(Layer("SELECT count(*) FROM LT WHERE K = 'a1'"), "rows:1|") << sql;
        (*s_)->CommitLevel(1);
      }
    }
  }
  // The queries answer alike through the query-only run, whose refusal of
  // a write stays as it was.
  for (const char* sql : {"Select Count(*) From LT Where N = '1'", "Select Count(*) From LT Where K Like 'a%'",
                          "Select Count(*) From LT Where 'a' Is Null", "Select Count(*) From LT Where N = 'abc'"}) {
    const std::string translated = erp::data::Translate(sql, **s_);
    for (int run = 0; run < 7; ++run) EXPECT_EQ(Layer(translated, true), AsWritten(translated)) << sql;
  }
  for (int run = 0; run < 3; ++run)
    EXPECT_EQ(Layer("DELETE FROM LT WHERE K = 'a1'", true).rfind("error " + std::to_string(erp::data::kDbSyntax) +
                                                                     ": Only a query may be run here: ",
                                                                 0),
              0u);
  EXPECT_EQ(s_->Scalar("SELECT count(*) FROM LT").ToLong(), 4);
  // A text that the tokenizer would refuse reaches the server as written.
  for (const char* sql : {"SELECT count(*) FROM LT WHERE T = E'It\\'s'", "SELECT count(*) FROM LT WHERE T = $$x$$"})
    EXPECT_EQ(Layer(sql), "rows:1|") << sql;
  // They ran prepared, with their literals as parameters.
  EXPECT_GE(PreparedCount("%$1%"), 60);
}

// A keyed read and an insert run with many keys are each prepared once on
// the session, also when the insert runs in a transaction that is rolled
// back; a statement that changes settings is not prepared at all.
TEST_P(PgPrepared, OneStatementPerShape) {
  for (int i = 0; i < 50; ++i) s_->Run("Select * From LT Where K = 'key" + std::to_string(i) + "'");
  (*s_)->BeginLevel();
  for (int i = 0; i < 50; ++i)
    s_->Run("Insert Into LT (K, N, D) Values ('n" + std::to_string(i) + "', " + std::to_string(i) + ", 0.5)");
  (*s_)->RollbackLevel(1);
  for (int i = 0; i < 20; ++i)
    s_->Run("Insert Into LT (K, N, D) Values ('n" + std::to_string(i) + "', " + std::to_string(i) + ", 0.5)");
  EXPECT_EQ(s_->Scalar("Select Count(*) From LT Where K Like 'n%'").ToLong(), 20);
  s_->Run("SET work_mem = '8MB'");
  EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 1);
  EXPECT_EQ(PreparedCount("%INSERT INTO LT (K, N, D)%"), 1);
  EXPECT_EQ(PreparedCount("%work_mem%"), 0);
}

// Beyond its bound the session drops the least recently used statements,
// on the server too; the dropped shapes are prepared again when they come
// back.
TEST_P(PgPrepared, TheCacheIsBounded) {
  const int shapes = 400;
  for (int i = 0; i < shapes; ++i)
    EXPECT_EQ(s_->Scalar("Select Count(*) As c" + std::to_string(i) + " From LT Where N > 0").ToLong(), 3);
  EXPECT_LE(PreparedCount(), 256 + 16);
  EXPECT_GE(PreparedCount(), 200);
  EXPECT_EQ(s_->Scalar("Select Count(*) As c0 From LT Where N > 1").ToLong(), 2);
  EXPECT_EQ(PreparedCount("%AS c0 %"), 1);
}

// The pool's reset drops the statements with the settings (DISCARD ALL), and
// the session's cache forgets them at the same moment: the next user of the
// session prepares them afresh. So do a client's own DISCARD ALL and
// DEALLOCATE ALL.
TEST_P(PgPrepared, DroppedWithTheSessionsReset) {
  const std::string read = "Select N From LT Where K = 'a1'";
  EXPECT_EQ(s_->Scalar(read).ToLong(), 1);
  EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 1);
  const int64_t pid = s_->Scalar("SELECT pg_backend_pid()").ToLong();
  s_->Run("SET work_mem = '8MB'");
  s_->Release();
  s_ = std::make_unique<TestSession>(ConnectionString());
  ASSERT_EQ(s_->Scalar("SELECT pg_backend_pid()").ToLong(), pid);  // the same pooled session
  EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 0);
  EXPECT_EQ(s_->Scalar(read).ToLong(), 1);
  EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 1);
  for (const char* drop : {"DISCARD ALL", "DEALLOCATE ALL"}) {
    s_->Run(drop);
    EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 0) << drop;
    EXPECT_EQ(s_->Scalar(read).ToLong(), 1) << drop;
    EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 1) << drop;
  }
  // Without a changed setting the statements stay for the next user.
  s_->Release();
  s_ = std::make_unique<TestSession>(ConnectionString());
  EXPECT_EQ(s_->Scalar(read).ToLong(), 1);
  s_->Release();
  s_ = std::make_unique<TestSession>(ConnectionString());
  ASSERT_EQ(s_->Scalar("SELECT pg_backend_pid()").ToLong(), pid);
  EXPECT_EQ(PreparedCount("%FROM LT WHERE K = $1%"), 1);
}

// A kept statement whose table changed under it (another session added a
// column, or made the table again with other types) answers as the
// statement written now does, inside a transaction too.
TEST_P(PgPrepared, ATableChangedUnderAKeptStatement) {
  const std::string all = "Select * From LT Where K = 'a1'";
  EXPECT_EQ(s_->Run(all).columns.size(), 9u);
  detail::PgExec(raw_.get(), "ALTER TABLE LT ADD COLUMN Z integer DEFAULT 5");
  EXPECT_EQ(s_->Run(all).columns.size(), 10u);
  (*s_)->BeginLevel();
  detail::PgExec(raw_.get(), "ALTER TABLE LT DROP COLUMN Z");
  EXPECT_EQ(s_->Run(all).columns.size(), 9u);
  (*s_)->CommitLevel(1);
  const std::string by_n = "Select Count(*) From LT Where N = '1'";
  EXPECT_EQ(s_->Scalar(by_n).ToLong(), 1);
  detail::PgExec(raw_.get(), "DROP TABLE LT");
  detail::PgExec(raw_.get(), "CREATE TABLE LT (K citext PRIMARY KEY, N text)");
  detail::PgExec(raw_.get(), "INSERT INTO LT VALUES ('a', '1'), ('b', '01')");
  EXPECT_EQ(s_->Scalar(by_n).ToLong(), 1);
  EXPECT_EQ(s_->Run(all).columns.size(), 2u);
  detail::PgExec(raw_.get(), "DROP TABLE LT");
  EXPECT_EQ(Layer(erp::data::Translate(by_n, **s_)), AsWritten(erp::data::Translate(by_n, **s_)));
}

INSTANTIATE_TEST_SUITE_P(Db, PgPrepared, PostgresOnly(), BackendName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgPrepared);

}  // namespace
}  // namespace erp::test
