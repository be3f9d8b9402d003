// The demo step of purchasing on a database that `erp init` made: after the
// part master's demo step, as `erp demo` runs it, and on its own.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoPurchasing(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoPurchasing : public test::DbTest {};

TEST_P(DemoPurchasing, OrderCopyMoveAndDelete) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoPurchasing);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("purchase order PO-0001 (SN, part, name, quantity, unit, price):\n"
                      "  1  TUBE  Steel tube  250  M  3.2\n"
                      "  2  PAINT  Paint, blue  20  KG  11.5\n"
                      "  3  RIM  Rim  200  PCS  7.9\n"
                      "  4  SPOKE  Spoke  7200  PCS  0.12\n"),
            std::string::npos);
  EXPECT_NE(text.find("line 4 of PO-0002 moved to 1:\n"
                      "purchase order PO-0002 (SN, part, name, quantity, unit, price):\n"
                      "  1  SPOKE  Spoke  7200  PCS  0.12\n"
                      "  2  TUBE  Steel tube  250  M  3.2\n"
                      "  3  PAINT  Paint, blue  20  KG  11.5\n"
                      "  4  RIM  Rim  200  PCS  7.9\n"),
            std::string::npos);
  EXPECT_NE(text.find("orders left: 1, lines left: 4\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoPurchasing, test::Backends(), test::BackendName);

}  // namespace
