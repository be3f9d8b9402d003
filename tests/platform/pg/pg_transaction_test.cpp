// Transactions on PostgreSQL through the data layer's Connection: a failed
// statement inside a transaction is undone alone and the transaction goes
// on; nested levels; and several threads, each with its own connections
// opened and closed per operation, writing at once without losing or
// doubling a row or a key.
#include <atomic>
#include <thread>

#include "erp/data/data.h"
#include "pg_test_support.h"

namespace erp::test {
namespace {

using namespace erp::data;

// Checks transactions through Connection objects, from single failures and nested levels to eight
// threads writing at once. The helpers open a connection and read back one value or one column.
// Most tests write on one connection and verify through another opened later, so that what they
// see is what was committed. Closing a connection returns its server session to a pool, which one
// test confirms by comparing process ids.
std::shared_ptr<Connection> OpenConnection(const std::string& cs) {
  auto cn = std::make_shared<Connection>();
  cn->Open(cs);
  return cn;
}

// Reads the first field of the current row without testing for EOF, so it is meant for queries
// that return at least one row, such as a count.
Variant Scalar(Connection& cn, const std::string& sql) { return cn.Execute(sql)->Field(0).Value(); }

// An empty result gives an empty vector, since EOF is tested before the first read.
std::vector<std::string> Column(Connection& cn, const std::string& sql) {
  std::vector<std::string> out;
  for (auto rs = cn.Execute(sql); !rs->EOF(); rs->MoveNext()) out.push_back(rs->Field(0).Value().ToString());
  return out;
}

class PgTransaction : public DbTest {
 protected:
  void SetUp() override {
    // The session is local, so it is handed back when SetUp ends, before a test opens its
    // connections.
    TestSession s(ConnectionString());
    CreateTables(s, {"TABLEKEY", "STKTRANHD"}, erp::schema::Dialect::PostgreSQL);
  }
};

// Four statements fail between the good ones, each for a different reason. PostgreSQL by itself
// refuses further statements in a transaction after an error, so the later writes and the commit
// succeed only if each failure is undone separately.
TEST_P(PgTransaction, AFailedStatementDoesNotAbortTheTransaction) {
  auto cn = OpenConnection(ConnectionString());
  EXPECT_EQ(cn->BeginTrans(), 1);
  // The transaction's very first statement fails.
  EXPECT_EQ(Failure([&] { cn->Execute("Insert Into STKTRANHD(NOSUCHCOLUMN) Values(1)"); }).number(), kDbSyntax);
  cn->Execute("Insert Into STKTRANHD(TRANNO,STATUSSN) Values('A',0)");
  // The key compares without regard to case.
  EXPECT_EQ(Failure([&] { cn->Execute("Insert Into STKTRANHD(TRANNO,STATUSSN) Values('a',0)"); }).number(),
            kDbConstraint);
  // A missing table reports the same number as a missing column, because PostgreSQL puts both in
  // SQLSTATE class 42. The unreadable date in the next statement belongs to another class and
  // gives kDbOther.
  EXPECT_EQ(Failure([&] { cn->Execute("Insert Into NOSUCHTABLE Values(1)"); }).number(), kDbSyntax);
  EXPECT_EQ(Failure([&] { cn->Execute("Update STKTRANHD Set TRANDT='not a date'"); }).number(), kDbOther);
  cn->Execute("Update STKTRANHD Set STATUSSN=1 Where TRANNO='A'");
  cn->Execute("Insert Into STKTRANHD(TRANNO,STATUSSN) Values('B',0)");
  cn->CommitTrans();
  cn->Close();
  auto other = OpenConnection(ConnectionString());
  EXPECT_EQ(Column(*other, "Select TRANNO From STKTRANHD Order By TRANNO"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Scalar(*other, "Select STATUSSN From STKTRANHD Where TRANNO='A'").ToLong(), 1);
}

TEST_P(PgTransaction, NestedLevelsRollBackAlone) {
  auto cn = OpenConnection(ConnectionString());
  cn->BeginTrans();
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('OUTER')");
  // BeginTrans returns the depth reached, so the second call gives 2.
  EXPECT_EQ(cn->BeginTrans(), 2);
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('INNER')");
  // The duplicate is refused because the inner level sees the outer level's row. This failure must
  // leave the inner level usable for the rollback that follows.
  EXPECT_ANY_THROW(cn->Execute("Insert Into STKTRANHD(TRANNO) Values('OUTER')"));
  // Undoes the inner level alone: INNER disappears, while OUTER stays pending until the commit.
  cn->RollbackTrans();
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('AFTER')");
  cn->CommitTrans();
  // The first connection is still open, so this one has a session of its own and sees committed
  // rows only.
  auto other = OpenConnection(ConnectionString());
  EXPECT_EQ(Column(*other, "Select TRANNO From STKTRANHD Order By TRANNO"),
            (std::vector<std::string>{"AFTER", "OUTER"}));
}

TEST_P(PgTransaction, EmptyTransactionsAndLevels) {
  auto cn = OpenConnection(ConnectionString());
  cn->BeginTrans();
  cn->CommitTrans();
  cn->BeginTrans();
  cn->RollbackTrans();
  cn->BeginTrans();
  cn->BeginTrans();  // the savepoint is the first thing the transaction does
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('INNER')");
  // Closes the second level, leaving the first one open for the next insert and its commit.
  cn->RollbackTrans();
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('OUTER')");
  cn->CommitTrans();
  EXPECT_EQ(Column(*cn, "Select TRANNO From STKTRANHD"), (std::vector<std::string>{"OUTER"}));
  // Each begin has been matched by now, so one more commit has no transaction to end and must
  // raise an error.
  EXPECT_ANY_THROW(cn->CommitTrans());
}

TEST_P(PgTransaction, OutsideATransactionEachStatementCommitsAlone) {
  auto cn = OpenConnection(ConnectionString());
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('X')");
  EXPECT_ANY_THROW(cn->Execute("Insert Into STKTRANHD(TRANNO) Values('X')"));
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('Y')");
  auto other = OpenConnection(ConnectionString());
  EXPECT_EQ(Scalar(*other, "Select Count(*) From STKTRANHD").ToLong(), 2);
}

TEST_P(PgTransaction, ATransactionLeftOpenIsRolledBackOnClose) {
  auto cn = OpenConnection(ConnectionString());
  // The process id is kept to prove that the next connection reuses this session. On a different
  // session the uncommitted row would be invisible anyway, and the zero count would say nothing
  // about the rollback.
  int64_t pid = Scalar(*cn, "SELECT pg_backend_pid()").ToLong();
  cn->BeginTrans();
  cn->Execute("Insert Into STKTRANHD(TRANNO) Values('LOST')");
  cn->Close();
  auto next = OpenConnection(ConnectionString());
  EXPECT_EQ(Scalar(*next, "SELECT pg_backend_pid()").ToLong(), pid);  // the same session, from the pool
  EXPECT_EQ(Scalar(*next, "Select Count(*) From STKTRANHD").ToLong(), 0);
}

TEST_P(PgTransaction, ConcurrentWritersLoseAndDoubleNothing) {
  constexpr int kThreads = 8, kPerThread = 40;
  const std::string cs = ConnectionString();
  // Numbering starts at 1. With 8 threads of 40 operations, the keys drawn are 1 to 320 and the
  // counter ends at 321.
  OpenConnection(cs)->Execute(
      "Insert Into TableKey(TABLENM,FIELDNM,KEYID,LENTH,LEADCHAR) Values('STK027CLOSE','TRANNO',1,12,'CL')");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop changes t while earlier threads are
    // running. The other locals are captured by reference and outlive the threads because of the
    // join below.
    threads.emplace_back([&, t] {
      try {
        for (int i = 0; i < kPerThread; ++i) {
          // One operation: a header written inside a transaction, with its
          // key drawn on a connection of its own, which commits on its own.
          auto cn = OpenConnection(cs);
          cn->BeginTrans();
          int64_t key;
          {
            auto keys = OpenConnection(cs);
            keys->BeginTrans();
            // Updating before reading takes the row lock, which is held until the commit, so two
            // threads cannot draw the same number. The select then sees this transaction's own
            // increment, and subtracting 1 gives the number drawn: 1 becomes 2, and the key is 1.
            keys->Execute("Update TableKey set KEYID=KEYID+1 Where TableNm='STK027CLOSE' and FieldNm='TRANNO'");
            key = Scalar(*keys, "Select KEYID From TableKey Where TableNm='STK027CLOSE' and FieldNm='TRANNO'")
                      .ToLong() - 1;
            keys->CommitTrans();
            keys->Close();
          }
          const std::string no = "'CL" + std::to_string(key) + "'";
          // STATUSSN stores the thread number, which lets the final query count the rows per
          // thread.
          cn->Execute("Insert Into STKTRANHD(TRANNO,TRANTYPE,STATUSSN) Values(" + no + ",'STK027CLOSE'," +
                      std::to_string(t) + ")");
          cn->Execute("Update STKTRANHD Set STATUSSN=STATUSSN+0 Where TRANNO=" + no);
          cn->CommitTrans();
          cn->Close();
        }
      } catch (const std::exception& e) {
        // An exception leaving a thread's function would end the whole process, so it is caught
        // and recorded as a test failure here.
        ++failures;
        ADD_FAILURE() << "thread " << t << ": " << e.what();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  auto cn = OpenConnection(cs);
  EXPECT_EQ(Scalar(*cn, "Select Count(*) From STKTRANHD").ToLong(), kThreads * kPerThread);
  // Equal total and distinct counts show that no number was used twice.
  EXPECT_EQ(Scalar(*cn, "Select Count(*) From (Select Distinct TRANNO From STKTRANHD) AS K").ToLong(),
            kThreads * kPerThread);
  // A lost increment would leave the counter below 321.
  EXPECT_EQ(Scalar(*cn, "Select KEYID From TableKey").ToLong(), kThreads * kPerThread + 1);
  auto per_thread = cn->Execute("Select STATUSSN, Count(*) AS N From STKTRANHD Group By STATUSSN");
  int groups = 0;
  for (; !per_thread->EOF(); per_thread->MoveNext(), ++groups)
    EXPECT_EQ(per_thread->Field("N").Value().ToLong(), kPerThread);
  // The loop checks only the groups it finds, so a thread with no rows at all would show up only
  // in this count.
  EXPECT_EQ(groups, kThreads);
}

INSTANTIATE_TEST_SUITE_P(Db, PgTransaction, PostgresOnly(), BackendName);
// PostgresOnly gives an empty list when no server is configured, and GoogleTest would otherwise
// report the suite without instances as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgTransaction);

}  // namespace
}  // namespace erp::test
