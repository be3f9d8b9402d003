// The demo step of subcontracting on a database that `erp init` made: after
// the part master's demo step, as `erp demo` runs it, and on its own.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoSubcontract(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoSubcontract : public test::DbTest {};

TEST_P(DemoSubcontract, CopiedOrderWithItsMaterialList) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoSubcontract);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("material list of SO-0002 (level, part, quantity):\n"
                      "  1  FRAME  20\n"
                      "  1  WHEEL  40\n"
                      "  2  PAINT  4\n"
                      "  2  RIM  40\n"
                      "  2  SPOKE  1440\n"
                      "  2  TUBE  50\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoSubcontract, test::Backends(), test::BackendName);

}  // namespace
