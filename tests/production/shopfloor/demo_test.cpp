// The demo step of the shop floor on a database that `erp init` made after
// the parts step: the split of the day's two lines over three workers, the
// counts per line, the month's wages, and the record kept after one line
// goes.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
void DemoShopFloor(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

class DemoShopFloor : public test::DbTest {};

TEST_P(DemoShopFloor, SplitsCountsPaysAndDeletesALine) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoShopFloor, {tools::DemoParts});
  SCOPED_TRACE(text);
  EXPECT_EQ(text.find("refused"), std::string::npos);
  EXPECT_NE(text.find("  EMPLOYEEID=EMP01 SN=1 ASSQTY=4 UPRICE=1.5\n"
                      "  EMPLOYEEID=EMP01 SN=2 ASSQTY=3 UPRICE=0.5\n"
                      "  EMPLOYEEID=EMP02 SN=1 ASSQTY=3.6 UPRICE=1.5\n"
                      "  EMPLOYEEID=EMP02 SN=2 ASSQTY=2.4 UPRICE=0.5\n"
                      "  EMPLOYEEID=EMP03 SN=1 ASSQTY=2.4 UPRICE=1.5\n"
                      "  EMPLOYEEID=EMP03 SN=2 ASSQTY=1.6 UPRICE=0.5\n"),
            std::string::npos);
  EXPECT_NE(text.find("  MONO=CO-DEMO SN=1 MANQTY=3\n  MONO=CO-DEMO SN=2 MANQTY=3\n"), std::string::npos);
  EXPECT_NE(text.find("  EMPLOYEEID=EMP01 CCNAME=Li SALARY=7.5\n"
                      "  EMPLOYEEID=EMP02 CCNAME=Wang SALARY=6.6\n"
                      "  EMPLOYEEID=EMP03 CCNAME=Zhao SALARY=4.4\n"),
            std::string::npos);
  EXPECT_NE(text.find("line RT-SF2 deleted: ok; the record keeps 1 header, 3 workers, 1 line\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoShopFloor, test::Backends(), test::BackendName);

}  // namespace
