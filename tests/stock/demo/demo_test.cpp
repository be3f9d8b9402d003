// The demo step of the stock on a database that `erp init` made: what it
// prints shows each operation's effect.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoStock(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoStock : public test::DbTest {};

TEST_P(DemoStock, TransactionsCountAndCloses) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoStock);
  SCOPED_TRACE(text);
  for (const char* expected : {
           "2026/01/05 is open for stock\n",
           "ordered 500, received 100, returned 0; PO-DEMO is kind 1\n",
           "read with its note: Delivered, signed by the customer\n",
           "   1  SCREW  -2\n   2  SCREW  -5\n   3  WASHER  -10\n",
           "never delivered: 10000115 Never received the part of the supplier!\n",
           "   STKCHECKISS  SCREW  -1\n",
           "   STK027CLOSE  LINE  SCREW  9  0\n   STK027CLOSE  MAIN  SCREW  63  0\n",
           "   STKCLOSEALL  -  SCREW  72  0.1\n",
           "2026/01/20 is now closed: The date has  been closed,the date must add!\n",
           "   STK027CLOSE  MAIN  SCREW  113  0\n",
           "   STKCLOSEALL  -  SCREW  122  0.124590163934426\n",
           "a March close that fails midway: the close was cancelled in the middle of a department\n",
           "left behind: 0, closes recorded: 2\n",
       })
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

INSTANTIATE_TEST_SUITE_P(Db, DemoStock, test::Backends(), test::BackendName);

}  // namespace
