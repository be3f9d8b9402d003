// The demo step of the planning run on a database that `erp init` made:
// the generated factory is planned and its first rows and events printed.
#include <gtest/gtest.h>

#include <sstream>

#include "db_fixture.h"
#include "init.h"

namespace erp::tools {
void DemoMrp(const std::string& connection_string, std::ostream& out);
}

namespace {

using namespace erp;

class DemoMrp : public test::DbTest {};

TEST_P(DemoMrp, PlansTheGeneratedFactory) {
  const std::string cs = ConnectionString();
  dbinit::Options options;
  options.admin_password = "demo";
  dbinit::InitDatabase(cs, options);
  std::ostringstream out;
  tools::DemoMrp(cs, out);
  const std::string text = out.str();
  SCOPED_TRACE(text);
  EXPECT_EQ(text.find("refused"), std::string::npos);
  EXPECT_NE(text.find("CalcMRP: 3000 rows in "), std::string::npos);
  EXPECT_NE(text.find("events: mission 1 x3000 mission 2 x3000 mission 3 x3000 mission 4 x3000\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoMrp, test::Backends(), test::BackendName);

}  // namespace
