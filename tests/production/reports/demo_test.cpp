// The demo step of the production-order reports on a database that
// `erp init` made, after the part master's demo step as `erp demo` runs it.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
void DemoReports(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoReports : public test::DbTest {};

TEST_P(DemoReports, PrintsTheFourReports) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoReports, {tools::DemoParts});
  SCOPED_TRACE(text);
  // FRAME: 4 issued of 4 required at 55; WHEEL: 8 issued, 1 returned, at 18.5.
  EXPECT_NE(text.find("         FRAME   DEMO-ISS-1            4            4           55\n"), std::string::npos);
  EXPECT_NE(text.find("         WHEEL   DEMO-RTN-1           -1            8         18.5\n"), std::string::npos);
  EXPECT_NE(text.find("route progress of BIKE:\n"), std::string::npos);
  EXPECT_NE(text.find("           ASM  MO-DEMO-RPT         BIKE"), std::string::npos);
  EXPECT_NE(text.find("            3            3\n1 rows\n"), std::string::npos);  // 1.5 x 2 workers
}

INSTANTIATE_TEST_SUITE_P(Db, DemoReports, test::Backends(), test::BackendName);

}  // namespace
