// The close run is all or nothing: a failure thrown from the client's yield
// hook in the third department, or the process killed there, leaves the
// stock tables exactly as before; of two runs of one date at the same time
// one closes and the other reports 10000004 and leaves nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "close_fixture.h"
#include "erp/data/pg_setup.h"

namespace stock_test {
namespace {

class CloseFailureTest : public CloseDb {
 protected:
  void SetUp() override {
    CloseDb::SetUp();
    // One line per department, so that the yield hook's third call is the
    // third department's first line.
    Part("P1");
    Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
    Move("STK010POREV", "2026/01/05", "D2", "", "P1", 5);
    Move("STK010POREV", "2026/01/05", "D3", "", "P1", 6);
    // An earlier close whose unapproved balances the run must keep, and an
    // orphan that its clean-up would remove.
    Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2025/12/31") + ", 0)");
    Head("OPEN", "STK027CLOSE", "2026/01/01", "D1", "", 0);
    Line("OPEN", "", 0, "P1", 1);
    Head("ORPHAN", "STK027CLOSE", "2025/07/01", "D1", "", 0);
    Line("ORPHAN", "", 0, "P1", 1);
  }
};

TEST_P(CloseFailureTest, AFailureFromTheYieldHookLeavesNothing) {
  const std::string before = Everything();
  int calls = 0;
  SetYieldHook([&] {
    if (++calls == 3) throw std::runtime_error("the client cancelled the close");
  });
  EXPECT_EQ(Close("2026/01/31").ToDouble(), 0);
  SetYieldHook(nullptr);
  EXPECT_EQ(calls, 3);
  EXPECT_NE(Desc(last_).find("the client cancelled the close"), std::string::npos) << Desc(last_);
  EXPECT_EQ(Everything(), before);
  // The next run closes normally.
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='ORPHAN'"), 0);
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='OPEN'"), 1);
}

TEST_P(CloseFailureTest, AProcessKilledInTheThirdDepartmentLeavesNothing) {
  const std::string before = Everything();
  // The child starts with no database session of the parent's.
  cn_->Close();
  if (IsPostgres()) data::PgDiscardIdleSessions(cs_);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int calls = 0;
    SetYieldHook([&] {
      if (++calls == 3) kill(getpid(), SIGKILL);
    });
    Close("2026/01/31");
    _exit(0);  // not reached: the run yields three times
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  cn_ = std::make_shared<data::Connection>();
  cn_->Open(cs_);
  EXPECT_EQ(Everything(), before);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
}

TEST_P(CloseFailureTest, TwoRunsOfOneDateAtOnce) {
  std::atomic<int> ready{0};
  double results[2] = {0, 0};
  float errors[2] = {0, 0};
  auto run = [&](int i) {
    ObjectPtr o = MakeStock("CStockClose");
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    results[i] = o->Call("Insert", {Variant("2026/01/31"), Variant(Names({"CLOSEDT", "STATUSSN"})),
                                    Variant(Values({Variant("2026/01/31"), Variant(0)}))})
                     .ToDouble();
    errors[i] = o->Get("ErrNumber").ToSingle();
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  EXPECT_EQ(results[0] + results[1], 100) << errors[0] << " " << errors[1];
  EXPECT_EQ(errors[0] + errors[1], 10000004);
  EXPECT_EQ(Count("STKCLOSEHD"), 2);
  EXPECT_EQ(Balances("2026/02/01"),
            "STK027CLOSE|D1|P1|5|0|0\nSTK027CLOSE|D2|P1|5|0|0\nSTK027CLOSE|D3|P1|6|0|0\nSTKCLOSEALL|NULL|P1|16|0|0\n");
}

INSTANTIATE_TEST_SUITE_P(Db, CloseFailureTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
