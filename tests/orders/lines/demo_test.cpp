// The demo step of the customer orders on a database that `erp init` made.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
// Runs the customer-order demo step against each backend's test database and checks the report it
// prints. The step is handed as a function to test::RunDemoStep, which returns the printed text,
// and one test then searches that text for fragments. Each fragment must appear unbroken, but the
// order of the fragments is not checked.
void DemoOrders(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoOrders : public test::DbTest {};

TEST_P(DemoOrders, LinesAndTheRefusedNote) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoOrders);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("CUSTOMERNM C-ONEIL: O'Neil Cycles\n"), std::string::npos);
  EXPECT_NE(text.find("after inserting SPOKE at 1:\n  1  SPOKE  360\n  2  BIKE  20\n  3  WHEEL  10\n  4  FRAME  5\n"),
            std::string::npos);
  // Follows the list from the previous check: FRAME goes from 4 to 1, so SPOKE, BIKE and WHEEL
  // each drop one place. Deleting SN 2 then removes SPOKE and closes the gap.
  EXPECT_NE(text.find("after moving FRAME from 4 to 1:\n  1  FRAME  5\n  2  SPOKE  360\n  3  BIKE  20\n  4  WHEEL  10\n"),
            std::string::npos);
  EXPECT_NE(text.find("after deleting SN 2:\n  1  FRAME  5\n  2  BIKE  20\n  3  WHEEL  10\n"), std::string::npos);
  EXPECT_NE(text.find("a second line note gives 0: 10000008 This product project have been verified! \n"),
            std::string::npos);
  EXPECT_NE(text.find("copied from CO-DEMO-1:\n  1  FRAME  5\n  2  BIKE  20\n  3  WHEEL  10\n"), std::string::npos);
  EXPECT_NE(text.find("after importing CO-DEMO-1:\n  1  FRAME  5  CO-DEMO-1\n  2  BIKE  20  CO-DEMO-1\n"
                      "  3  WHEEL  10  CO-DEMO-1\n"),
            std::string::npos);
  EXPECT_NE(text.find("saved material list of MO-DEMO-1: PAINT 1; RIM 20; SPOKE 720; TUBE 12.5;\n"), std::string::npos);
  EXPECT_NE(text.find("CO-DEMO-2 deleted with its lines (0 left)\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoOrders, test::Backends(), test::BackendName);

}  // namespace
