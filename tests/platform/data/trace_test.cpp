// The statement trace: a recorder sees every statement as the caller wrote
// it, in order, with the failed ones marked; the ERP_SQL_TRACE file gets
// one line per statement and never the connection string.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data_test_util.h"
#include "erp/data/trace.h"

using namespace erp;
using namespace erp::data;

namespace {

class TraceTest : public test::DbTest {};

// What the tests run: a write, a query through Recordset.Open, a failing
// statement, a query-only open that is refused, and a query with a line
// break in its text.
void RunStatements(const std::string& cs) {
  auto cn = test::Open(cs);
  cn->Execute("Create Table T (A INTEGER, B VARCHAR(10))");
  cn->Execute("Insert Into T (A, B) Values (1, 'x')");
  auto rs = std::make_shared<Recordset>();
  rs->Open("Select [A] From T Where B=#2024/1/31# Or B='x'", cn);
  try {
    cn->Execute("Select * From NOSUCH");
  } catch (const RuntimeError&) {
  }
  try {
    rs->Close();
    rs->Open("Delete From T", cn, adOpenStatic, adLockReadOnly, adCmdQueryOnly);
  } catch (const RuntimeError&) {
  }
  cn->Execute("Select A\nFrom T");
  cn->Close();
}

TEST_P(TraceTest, RecorderSeesTheTextsInOrderAndMarksFailures) {
  const std::string cs = ConnectionString();
  StatementRecorder rec;
  RunStatements(cs);
  EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Create Table T (A INTEGER, B VARCHAR(10))",
                                                   "Insert Into T (A, B) Values (1, 'x')",
                                                   "Select [A] From T Where B=#2024/1/31# Or B='x'",
                                                   "Select * From NOSUCH", "Delete From T", "Select A\nFrom T"}));
  std::vector<bool> ok;
  for (const auto& s : rec.statements()) {
    ok.push_back(s.ok);
    EXPECT_EQ(s.backend, IsPostgres() ? "PostgreSQL" : "SQLite");
  }
  EXPECT_EQ(ok, (std::vector<bool>{true, true, true, false, false, true}));
  rec.clear();
  EXPECT_TRUE(rec.texts().empty());
  {
    // Nested recorders each see what runs while they live.
    StatementRecorder inner;
    test::Open(cs)->Execute("Select A From T");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"Select A From T"});
  }
  EXPECT_EQ(rec.texts(), std::vector<std::string>{"Select A From T"});
}

// The trace file is named once per process (its name is read on first
// use), so a fresh process writes it: this test runs itself again, under
// its own filter, with the trace named and the parent's connection string
// handed over; that run only runs the statements. A plain fork would
// inherit a trace already looked up by earlier tests of this process.
constexpr const char* kChildConnection = "ERP_TRACE_TEST_CONNECTION";

TEST_P(TraceTest, TraceFileHoldsOneLinePerStatementAndNoConnectionString) {
  if (const char* child_cs = std::getenv(kChildConnection)) {
    int status = 0;
    try {
      RunStatements(child_cs);
    } catch (...) {
      status = 1;
    }
    std::_Exit(status);
  }
  const std::string secret = "Tr4ce-S3cret";
  // SQLite takes no password, nor does a server that trusts local logins:
  // the key is there to show that it is not traced.
  std::string cs = ConnectionString();
  if (cs.find("Password=") == std::string::npos) cs += ";Password=" + secret;
  test::TempFile file("erp_trace_");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("ERP_SQL_TRACE", file.path().c_str(), 1);
    ::setenv(kChildConnection, cs.c_str(), 1);
    ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
    std::_Exit(2);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(file.path());
  std::stringstream text;
  text << in.rdbuf();
  const std::string b = IsPostgres() ? "PostgreSQL" : "SQLite";
  EXPECT_EQ(text.str(), b + "\tok\tCreate Table T (A INTEGER, B VARCHAR(10))\n" +
                            b + "\tok\tInsert Into T (A, B) Values (1, 'x')\n" +
                            b + "\tok\tSelect [A] From T Where B=#2024/1/31# Or B='x'\n" +
                            b + "\tfailed\tSelect * From NOSUCH\n" +
                            b + "\tfailed\tDelete From T\n" +
                            b + "\tok\tSelect A\\nFrom T\n");
  if (cs.find(secret) != std::string::npos) { EXPECT_EQ(text.str().find(secret), std::string::npos); }
  EXPECT_EQ(text.str().find(cs), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, TraceTest, test::Backends(), test::BackendName);

}  // namespace
