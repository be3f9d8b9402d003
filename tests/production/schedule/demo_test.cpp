// The demo step of the production schedule on a database that `erp init`
// made after the parts step: the covering line is the one refusal, and the
// daily plan's header comes and goes while its line stays.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
void DemoSchedule(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoSchedule : public test::DbTest {};

TEST_P(DemoSchedule, KeepsAScheduleAndAnApprovedPlan) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoSchedule, {tools::DemoParts});
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("schedule MPS-DEMO: ok\n"), std::string::npos);
  EXPECT_NE(text.find("line CO-DEMO/1 from 2025/03/03 to 2025/03/14, 10 pieces: ok\n"), std::string::npos);
  EXPECT_NE(text.find("line CO-DEMO/1 from 2025/03/17 to 2025/03/28, 10 pieces: ok\n"), std::string::npos);
  EXPECT_NE(text.find("line CO-DEMO/1 from 2025/03/10 to 2025/03/21, 5 pieces: refused: 10000004 Record has existed!\n"),
            std::string::npos);
  EXPECT_NE(text.find("lines of MPS-DEMO with ISMO 1: 2\n"), std::string::npos);
  EXPECT_NE(text.find("newest week-year: 2025, 52 weeks\n"), std::string::npos);
  EXPECT_NE(text.find("daily plan 2025/03/03 APPROVED: ok; header rows 1, line rows 1\n"), std::string::npos);
  EXPECT_NE(text.find("daily plan 2025/03/03 UNAPPROVED: ok; header rows 0, line rows 1\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoSchedule, test::Backends(), test::BackendName);

}  // namespace
