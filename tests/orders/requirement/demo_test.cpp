// The demo step of the order requirements on a database that `erp init`
// made: after the part master's demo step, as `erp demo` runs it, and on
// its own.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
void DemoRequirement(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoRequirement : public test::DbTest {
 protected:
  std::string Run(bool after_parts_step) {
    if (after_parts_step) return test::RunDemoStep(ConnectionString(), tools::DemoRequirement, {tools::DemoParts});
    return test::RunDemoStep(ConnectionString(), tools::DemoRequirement);
  }
};

TEST_P(DemoRequirement, AfterThePartMasterStep) {
  const std::string text = Run(true);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("one level:\n  1 FRAME  Bike frame           16 PCS  lead 5 days\n"), std::string::npos);
  EXPECT_NE(text.find("2 rows\nall levels:\n"), std::string::npos);
  EXPECT_NE(text.find("\n6 rows\n"), std::string::npos);
}

TEST_P(DemoRequirement, OnItsOwn) {
  const std::string text = Run(false);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("  1 WHEEL  Wheel, 28 inch       32 PCS  lead 4 days\n2 rows\n"), std::string::npos);
  EXPECT_NE(text.find("  2 SPOKE  Spoke              1152 PCS  lead 11 days\n"), std::string::npos);  // 36 x 32
  EXPECT_NE(text.find("  2 TUBE   Steel tube           40 M    lead 10 days\n6 rows\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoRequirement, test::Backends(), test::BackendName);

}  // namespace
