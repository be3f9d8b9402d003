// The demo step of the part master and BOM on a database that `erp init`
// made: every step goes through, but the line that would nest.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
}

namespace {

using namespace erp;

class DemoParts : public test::DbTest {};

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST_P(DemoParts, BuildsCopiesAndRefusesTheLoop) {
  const std::string text = test::RunDemoStep(ConnectionString(), tools::DemoParts);
  SCOPED_TRACE(text);
  EXPECT_EQ(Occurrences(text, "refused"), 1u);
  EXPECT_NE(text.find("BOM line SPOKE -> BIKE: refused: 10000015 Nested Error!\n"), std::string::npos);
  EXPECT_NE(text.find("ValidNested(RIM, BIKE-DLX) on the client's connection: 1 "), std::string::npos);
  EXPECT_NE(text.find("ValidNested(BIKE-DLX, PAINT): 0 "), std::string::npos);
  EXPECT_NE(text.find("BOM of BIKE-DLX:\n"
                      "  FRAME  Bike frame  1 PCS per unit, waste 0\n"
                      "    PAINT  Paint, blue  0.2 KG per unit, waste 0.1\n"
                      "    TUBE  Steel tube  2.5 M per unit, waste 0.05\n"
                      "  WHEEL  Wheel, 28 inch  2 PCS per unit, waste 0\n"
                      "    RIM  Rim  1 PCS per unit, waste 0\n"
                      "    SPOKE  Spoke  36 PCS per unit, waste 0.02\n"),
            std::string::npos);
  EXPECT_EQ(Occurrences(text, " RT20"), 2u);  // the copied steps' new route numbers
  EXPECT_NE(text.find("  1 Frame size 56 cm\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoParts, test::Backends(), test::BackendName);

}  // namespace
