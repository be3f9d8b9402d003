// Connections: connection strings and their errors, statements and the
// error numbers of engine failures, transactions with nested savepoints
// across the connections of one thread, and ProgID creation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "data_test_util.h"
#include "erp/registry.h"

using namespace erp;
using namespace erp::data;
using erp::test::ExpectError;

namespace {

class ConnectionTest : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
  }
  int64_t Parts(Connection& c) { return test::Count(c, "Select Count(*) From PARTS"); }
  void Insert(Connection& c, const std::string& partno) {
    c.Execute("Insert Into PARTS (PARTNO, PARTNM) Values ('" + partno + "', 'n')");
  }
  std::shared_ptr<Connection> cn;
};

TEST_P(ConnectionTest, StateAndSettings) {
  EXPECT_EQ(cn->State(), adStateOpen);
  EXPECT_EQ(cn->CursorLocation(), adUseServer);
  EXPECT_EQ(cn->CommandTimeout(), 30);
  cn->SetCommandTimeout(5);
  EXPECT_EQ(cn->CommandTimeout(), 5);
  EXPECT_EQ(cn->dialect(), IsPostgres() ? Dialect::PostgreSQL : Dialect::SQLite);
  ExpectError([&] { cn->Open(ConnectionString()); }, kAdoObjectOpen);
  cn->Close();
  EXPECT_EQ(cn->State(), adStateClosed);
  ExpectError([&] { cn->Execute("Select * From PARTS"); }, kAdoNoConnection, ErrorText(kAdoNoConnection));
  ExpectError([&] { cn->Close(); }, kAdoObjectClosed, ErrorText(kAdoObjectClosed));
}

TEST_P(ConnectionTest, ExecuteReportsRowsAndAffectedCounts) {
  int64_t n = -5;
  auto rs = cn->Execute("Insert Into PARTS (PARTNO) Values ('A')", &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(rs->State(), adStateClosed);
  Insert(*cn, "B");
  cn->Execute("Update PARTS Set PARTNM='x'", &n);
  EXPECT_EQ(n, 2);
  rs = cn->Execute("Select PARTNO From PARTS Order By PARTNO");
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), -1);  // server-side forward-only, as ADO reports it
  EXPECT_EQ(rs->Field(0).Value(), Variant("A"));
}

// A statement of many rows carries thousands of literals; each lands in its
// own row and column, also when the same shape runs again with other values.
TEST_P(ConnectionTest, ManyLiteralsOfOneStatementLandInTheirPlaces) {
  for (int round = 0; round < 2; ++round) {
    std::string sql = "Insert Into PARTS (PARTNO, PARTNM, LEVELN, QTY) Values ";
    for (int i = 0; i < 1000; ++i)
      sql += std::string(i ? "," : "") + "('P" + std::to_string(round * 1000 + i) + "', 'n''" + std::to_string(i) +
             "', " + std::to_string(i % 7) + ", " + std::to_string(i) + ".5)";
    cn->Execute(sql);
  }
  auto rs = cn->Execute("Select PARTNO, PARTNM, LEVELN, QTY From PARTS");
  int rows = 0;
  for (; !rs->EOF(); rs->MoveNext(), ++rows) {
    const int no = std::stoi(rs->Field(0).Value().ToString().substr(1));
    const int i = no % 1000;
    ASSERT_EQ(rs->Field(1).Value().ToString(), "n'" + std::to_string(i)) << no;
    ASSERT_EQ(rs->Field(2).Value().ToLong(), i % 7) << no;
    ASSERT_EQ(rs->Field(3).Value().ToDouble(), i + 0.5) << no;
  }
  EXPECT_EQ(rows, 2000);
  // Literals of the select list stay in the text; those of the condition are bound.
  rs = cn->Execute("Select 'x' As K, PARTNM From PARTS Where PARTNO='P1007' Or PARTNO='P7'");
  EXPECT_EQ(rs->Field(0).Value(), Variant("x"));
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where LEVELN=3 And QTY>10 And PARTNO<>'P10'"), 283);
}

TEST_P(ConnectionTest, EngineErrorsCarryStableNumbers) {
  ExpectError([&] { cn->Execute("Selec * From PARTS"); }, kDbSyntax);
  ExpectError([&] { cn->Execute("Select * From NOSUCHTABLE"); }, kDbSyntax);
  ExpectError([&] { cn->Execute("Select NOSUCHCOLUMN From PARTS"); }, kDbSyntax);
  Insert(*cn, "A");
  ExpectError([&] { Insert(*cn, "A"); }, kDbConstraint);
  ExpectError([&] { cn->Execute("Insert Into PARTS (PARTNM) Values ('no key')"); }, kDbConstraint);
  // A statement that ran before and meets a dropped table gets the same
  // number as a new one.
  cn->Execute("Create Table GONE (K Integer)");
  cn->Execute("Select * From GONE Where K=1");
  cn->Execute("Drop Table GONE");
  ExpectError([&] { cn->Execute("Select * From GONE Where K=2"); }, kDbSyntax);
  // The engine's own text comes through.
  try {
    cn->Execute("Select * From NOSUCHTABLE");
  } catch (const RuntimeError& e) {
    EXPECT_NE(Lower(e.description()).find("nosuchtable"), std::string::npos) << e.description();
  }
}

TEST_P(ConnectionTest, SecondStatementIsRefusedAndNothingRuns) {
  ExpectError([&] { cn->Execute("Insert Into PARTS (PARTNO) Values ('A'); Delete From PARTS"); }, kDbSyntax);
  // A fragment a client supplies cannot carry a statement of its own.
  std::string user_value = "x'; Drop Table PARTS; --";
  ExpectError([&] { cn->Execute("Select * From PARTS Where PARTNO='" + user_value + "'"); }, kDbSyntax);
  EXPECT_EQ(Parts(*cn), 0);
}

TEST_P(ConnectionTest, CommitAndRollback) {
  EXPECT_EQ(cn->BeginTrans(), 1);
  Insert(*cn, "A");
  cn->CommitTrans();
  cn->BeginTrans();
  Insert(*cn, "B");
  cn->RollbackTrans();
  EXPECT_EQ(Parts(*cn), 1);
  ExpectError([&] { cn->CommitTrans(); }, kDbNoTransaction);
  ExpectError([&] { cn->RollbackTrans(); }, kDbNoTransaction);
}

TEST_P(ConnectionTest, OperationOnItsOwnConnectionJoinsTheCallersTransaction) {
  if (IsPostgres()) GTEST_SKIP() << "PostgreSQL gives each logical connection a session of its own";
  cn->BeginTrans();
  Insert(*cn, "A");
  {
    // An operation that draws a key on its own connection sees the caller's
    // uncommitted row and writes without waiting for the caller's commit.
    auto inner = test::Open(ConnectionString());
    EXPECT_EQ(Parts(*inner), 1);
    EXPECT_EQ(inner->BeginTrans(), 2);
    Insert(*inner, "B");
    inner->CommitTrans();
    inner->Close();
  }
  EXPECT_EQ(Parts(*cn), 2);
  cn->RollbackTrans();  // the outer rollback takes the inner work with it
  EXPECT_EQ(Parts(*cn), 0);
}

TEST_P(ConnectionTest, InnerRollbackKeepsTheOuterWork) {
  if (IsPostgres()) GTEST_SKIP() << "PostgreSQL gives each logical connection a session of its own";
  cn->BeginTrans();
  Insert(*cn, "A");
  auto inner = test::Open(ConnectionString());
  inner->BeginTrans();
  Insert(*inner, "B");
  EXPECT_EQ(inner->BeginTrans(), 3);
  Insert(*inner, "C");
  inner->RollbackTrans();   // C
  EXPECT_EQ(Parts(*inner), 2);
  inner->RollbackTrans();   // B
  cn->CommitTrans();
  EXPECT_EQ(Parts(*cn), 1);
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where PARTNO='A'"), 1);
}

TEST_P(ConnectionTest, OnPostgresAnOperationOnItsOwnConnectionCommitsOnItsOwn) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite joins the caller's transaction (the case above)";
  cn->BeginTrans();
  Insert(*cn, "A");
  {
    // A key drawn on its own connection: a transaction of its own, which
    // neither sees the caller's uncommitted row nor goes with its rollback.
    auto inner = test::Open(ConnectionString());
    EXPECT_EQ(Parts(*inner), 0);
    EXPECT_EQ(inner->BeginTrans(), 1);
    Insert(*inner, "B");
    inner->CommitTrans();
    inner->Close();
  }
  EXPECT_EQ(Parts(*cn), 2);
  cn->RollbackTrans();
  EXPECT_EQ(Parts(*cn), 1);
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where PARTNO='B'"), 1);
}

TEST_P(ConnectionTest, ASnapshotTransactionReadsTheDatabaseAsItStoodAtItsStart) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite's connections of one thread share one transaction";
  Insert(*cn, "A");
  EXPECT_EQ(cn->BeginSnapshot(), 1);
  EXPECT_EQ(Parts(*cn), 1);
  {
    // A writer on its own connection commits while the snapshot is open.
    auto other = test::Open(ConnectionString());
    Insert(*other, "B");
    other->Close();
  }
  EXPECT_EQ(Parts(*cn), 1);
  cn->RollbackTrans();
  EXPECT_EQ(Parts(*cn), 2);
  // A plain transaction afterwards reads committed rows statement by statement.
  cn->BeginTrans();
  EXPECT_EQ(Parts(*cn), 2);
  {
    auto other = test::Open(ConnectionString());
    Insert(*other, "C");
    other->Close();
  }
  EXPECT_EQ(Parts(*cn), 3);
  cn->RollbackTrans();
}

TEST_P(ConnectionTest, CloseRollsBackTheTransactionItLeftOpen) {
  cn->BeginTrans();
  Insert(*cn, "A");
  {
    auto inner = test::Open(ConnectionString());
    inner->BeginTrans();
    Insert(*inner, "B");
    inner->Close();  // no commit: B goes, the caller's A stays
  }
  EXPECT_EQ(Parts(*cn), 1);
  cn->CommitTrans();
  {
    auto other = test::Open(ConnectionString());
    other->BeginTrans();
    Insert(*other, "C");
  }  // released without Close: the same
  cn->Close();
  cn = test::Open(ConnectionString());
  EXPECT_EQ(Parts(*cn), 1);
  cn->BeginTrans();
  Insert(*cn, "D");
  cn->Close();
  cn = test::Open(ConnectionString());
  EXPECT_EQ(Parts(*cn), 1);
}

TEST_P(ConnectionTest, WritersOnTwoThreadsWaitForEachOther) {
  // Thread 1 holds a write transaction for a while; thread 2's writes wait
  // for it (busy timeout) instead of failing, and both threads' rows land.
  const std::string cs = ConnectionString();
  cn->Close();
  std::atomic<bool> holding{false};
  std::string failure;
  std::thread t1([&] {
    try {
      auto c = test::Open(cs);
      c->BeginTrans();
      Insert(*c, "T1-0");
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c->CommitTrans();
      for (int i = 1; i < 20; ++i) Insert(*c, "T1-" + std::to_string(i));
    } catch (const RuntimeError& e) {
      failure = e.description();
    }
  });
  std::thread t2([&] {
    try {
      while (!holding) std::this_thread::yield();
      auto c = test::Open(cs);
      EXPECT_EQ(Parts(*c), 0);  // another thread's uncommitted row is not seen
      for (int i = 0; i < 20; ++i) {
        c->BeginTrans();
        Insert(*c, "T2-" + std::to_string(i));
        c->CommitTrans();
      }
    } catch (const RuntimeError& e) {
      failure = e.description();
    }
  });
  t1.join();
  t2.join();
  EXPECT_EQ(failure, "");
  cn = test::Open(cs);
  EXPECT_EQ(Parts(*cn), 40);
}

TEST_P(ConnectionTest, CreatableByProgIdAndLateBound) {
  ObjectPtr c = CreateObject("ErpData.Connection");
  c->Call("Open", {Variant(ConnectionString()), Variant(""), Variant(""), Variant(-1)});
  EXPECT_EQ(c->Get("State"), Variant(int32_t{1}));
  Args ex{Variant("Insert Into PARTS (PARTNO) Values ('A')"), Variant(), Variant(-1)};
  c->Call("Execute", ex);
  EXPECT_EQ(ex.values[1].ToLong(), 1);  // records affected written back
  ObjectPtr rs = CreateObject("ErpData.Recordset");
  rs->Let("CursorLocation", Variant(int32_t{adUseClient}));
  rs->Call("Open", {Variant("Select * From PARTS"), Variant(c), Variant(3), Variant(1), Variant(-1)});
  EXPECT_EQ(rs->Get("RecordCount"), Variant(int32_t{1}));
  ObjectPtr f = rs->Get("Fields", {Variant("partno")}).ToObject();
  EXPECT_EQ(f->Get("Name"), Variant("PARTNO"));
  EXPECT_EQ(f->DefaultValue(), Variant("A"));
  ObjectPtr flds = rs->Get("Fields").ToObject();
  EXPECT_EQ(flds->Get("Count"), Variant(int32_t{9}));
  EXPECT_EQ(flds->Get("Item", {Variant(int32_t{1})}).ToObject()->Get("Name"), Variant("PARTNM"));
  rs->Call("Close", {});
  ExpectError([&] { rs->Get("EOF"); }, kAdoObjectClosed, ErrorText(kAdoObjectClosed));
  c->Call("Close", {});
}

INSTANTIATE_TEST_SUITE_P(Db, ConnectionTest, test::Backends(), test::BackendName);

// --- connection strings and SQLite files ---------------------------------------

TEST(ConnectionString, KeysIgnoreCaseAndQuotedValuesHoldSemicolons) {
  auto cs = ConnectionString::Parse(" Provider = SQLite ; DATA SOURCE=\"/tmp/a;b \"\"c\"\".db\";create=TRUE;");
  EXPECT_EQ(cs.Get("provider"), "SQLite");
  EXPECT_EQ(cs.Get("Data Source"), "/tmp/a;b \"c\".db");
  EXPECT_TRUE(cs.Flag("Create"));
  EXPECT_FALSE(cs.Flag("Other"));
}

TEST(ConnectionString, BadStringsGiveClearErrors) {
  struct Bad {
    const char* cs;
    int32_t number;
  } cases[] = {
      {"", kDbOther},
      {"   ;  ", kDbOther},
      {"Data Source", kDbOther},
      {"=x", kDbOther},
      {"Data Source=\"/tmp/x.db", kDbOther},
      {"Data Source=\"/tmp/x.db\"junk", kDbOther},
      {"Provider=NoSuchEngine;Data Source=/tmp/x.db", kAdoProvider},
      {"Provider=SQLite", kDbOther},
      {"Server=x;Uid=y", kDbOther},
  };
  for (const Bad& b : cases) {
    Connection cn;
    ExpectError([&] { cn.Open(b.cs); }, b.number);
    EXPECT_EQ(cn.State(), adStateClosed) << b.cs;
  }
}

TEST(ConnectionString, OneBackendServesEachStringWhateverTheRegistrationOrder) {
  // Exactly one backend accepts each string, so the one that serves it does
  // not depend on which backend registered first.
  struct Case {
    const char* cs;
    const char* backend;  // "" when none may serve it
  } cases[] = {
      {"Data Source=postgresql://erp@db.example/erp", "PostgreSQL"},
      {"Data Source=postgres://db.example:5433/erp", "PostgreSQL"},
      {"Data Source=PostgreSQL://db.example/erp", "PostgreSQL"},
      {"Provider=PostgreSQL;Host=db.example;Database=erp", "PostgreSQL"},
      {"Data Source=/var/erp/erp.db", "SQLite"},
      {"Data Source=erp.db;Create=True", "SQLite"},
      {"Provider=SQLite;Data Source=/var/erp/erp.db", "SQLite"},
      {"Data Source=mysql://db.example/erp", ""},
      {"Server=db.example;Uid=erp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cs);
    auto cs = ConnectionString::Parse(c.cs);
    std::vector<std::string> accepting;
    for (Backend* b : RegisteredBackends())
      if (b->Accepts(cs)) accepting.emplace_back(b->name());
    if (*c.backend) EXPECT_EQ(accepting, std::vector<std::string>{c.backend});
    else EXPECT_TRUE(accepting.empty()) << accepting.front();
  }
}

TEST(SqliteFiles, MissingFileIsAnErrorUnlessCreateIsAsked) {
  test::TempFile f;
  Connection cn;
  try {
    cn.Open("Data Source=" + f.path());
    ADD_FAILURE() << "opened a missing file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kDbOther);
    EXPECT_NE(e.description().find("does not exist"), std::string::npos) << e.description();
  }
  EXPECT_FALSE(std::filesystem::exists(f.path()));
  cn.Open("data source=" + f.path() + ";CREATE=true");
  EXPECT_TRUE(std::filesystem::exists(f.path()));
  cn.Close();
  cn.Open("Provider=SQLite;Data Source=" + f.path());  // exists now
  EXPECT_EQ(cn.State(), adStateOpen);
  Connection bad;
  ExpectError([&] { bad.Open("Data Source=/nonexistent-dir/x.db;Create=True"); }, kDbOther);
}

TEST(SqliteFiles, QuotedPathWithSemicolon) {
  auto dir = std::filesystem::temp_directory_path() / test::detail::UniqueName("erp_semi;dir_");
  std::filesystem::create_directories(dir);
  {
    Connection cn;
    cn.Open("Data Source=\"" + (dir / "x.db").string() + "\";Create=True");
    cn.Execute("Create Table T (A INTEGER)");
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "x.db"));
  std::filesystem::remove_all(dir);
}

TEST(SqliteFiles, NotADatabaseIsAClearError) {
  test::TempFile f;
  std::ofstream(f.path()) << "this is not a database file, just some text that is long enough to look like a page";
  Connection cn;
  try {
    cn.Open("Data Source=" + f.path());
    cn.Execute("Select 1");
    ADD_FAILURE() << "used a text file as a database";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kDbOther);
    EXPECT_NE(e.description().find("not a database"), std::string::npos) << e.description();
  }
}

TEST(SqliteFiles, OneHandlePerThreadAndFile) {
  test::TempFile f;
  auto a = test::Open(f.cs());
  a->Execute("Create Table T (A INTEGER)");
  a->BeginTrans();
  a->Execute("Insert Into T Values (1)");
  // Another spelling of the same file on this thread: the same handle, so
  // the uncommitted row is visible.
  auto dir = std::filesystem::path(f.path()).parent_path();
  auto b = test::Open("Data Source=" + (dir / "." / std::filesystem::path(f.path()).filename()).string());
  EXPECT_EQ(test::Count(*b, "Select Count(*) From T"), 1);
  // Another thread has a handle of its own and sees only committed rows.
  int64_t seen = -1;
  std::thread([&] {
    auto c = test::Open(f.cs());
    seen = test::Count(*c, "Select Count(*) From T");
  }).join();
  EXPECT_EQ(seen, 0);
  a->CommitTrans();
}

TEST(SqliteFiles, ReplacedFileIsNotServedByAStaleHandle) {
  test::TempFile f;
  {
    auto a = test::Open(f.cs());
    a->Execute("Create Table T (A INTEGER)");
    a->Execute("Insert Into T Values (1)");
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(f.path() + suffix);
  auto b = test::Open(f.cs());
  ExpectError([&] { b->Execute("Select * From T"); }, kDbSyntax);  // a new, empty database
}

// Whether some process holds a lock on the file, asked from a child process
// (which holds none, so the locks of this one show).
bool FileIsLocked(const std::string& path) {
  const char* p = path.c_str();
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(p, O_RDONLY);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;  // l_start = l_len = 0: the whole file
    if (fd < 0 || ::fcntl(fd, F_GETLK, &fl) != 0) ::_exit(2);
    ::_exit(fl.l_type == F_UNLCK ? 1 : 0);
  }
  int status = -1;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SqliteFiles, AHandleClosedOnAnotherThreadKeepsTheFileLocks) {
  // POSIX record locks belong to the process: closing any descriptor of the
  // file drops every lock the process holds on it. Were a thread's handle to
  // do that when it ends, the next process to close the file would take
  // itself for its last user and delete the WAL under the handles still open
  // here: their next writes would fail or be lost.
  test::TempFile f;
  auto a = test::Open(f.cs());
  a->Execute("Create Table T (A INTEGER)");
  a->Execute("Insert Into T Values (1)");
  ASSERT_TRUE(FileIsLocked(f.path()));  // an open WAL handle keeps a shared lock
  std::thread([&] { test::Open(f.cs())->Execute("Select Count(*) From T"); }).join();  // its handle closes
  EXPECT_TRUE(FileIsLocked(f.path()));
}

TEST(SqliteFiles, WalModeLetsAnotherReaderIn) {
  test::TempFile f;
  auto a = test::Open(f.cs());
  auto rs = a->Execute("PRAGMA journal_mode");
  EXPECT_EQ(rs->Field(0).Value(), Variant("wal"));
}

}  // namespace
