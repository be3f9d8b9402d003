// The demo step of the part lists on a database that `erp init` made: after
// the part master's demo step, as `erp demo` runs it, and on its own.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "demo_run.h"

namespace erp::tools {
void DemoParts(const std::string& connection_string, std::ostream& out);
void DemoPartsLists(const std::string& connection_string, std::ostream& out);
}  // namespace erp::tools

namespace {

using namespace erp;

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class DemoPartsLists : public test::DbTest {
 protected:
  std::string Run(bool after_parts_step) {
    if (after_parts_step) return test::RunDemoStep(ConnectionString(), tools::DemoPartsLists, {tools::DemoParts});
    return test::RunDemoStep(ConnectionString(), tools::DemoPartsLists);
  }
  static void ExpectTheLists(const std::string& text) {
    // The routing after the insert with shift and the move.
    EXPECT_NE(text.find("moving it to 2:\n"
                        "  1  RT-LIST-01  Cut tubes  4  0.4\n"
                        "  2  RT-LIST-02  Paint frame  1  1.2\n"),
              std::string::npos);
    EXPECT_NE(text.find("after deleting note 1:\n  1  Pedals in the box\n"), std::string::npos);
    // The shared kit is exploded under both parents; the stand-in marks TUBE.
    EXPECT_EQ(Occurrences(text, "  2 BOLT-KIT"), 2u);
    EXPECT_EQ(Occurrences(text, "    3 NUT"), 2u);
    EXPECT_NE(text.find("  2 *TUBE "), std::string::npos);
    EXPECT_NE(text.find("\n12 rows\n"), std::string::npos);
  }
};

TEST_P(DemoPartsLists, AfterThePartMasterStep) {
  const std::string text = Run(true);
  SCOPED_TRACE(text);
  ExpectTheLists(text);
  // That step's routing steps and note moved up with the shift.
  EXPECT_NE(text.find("  11  RT-BIKE-10  Weld frame"), std::string::npos);
  EXPECT_NE(text.find("  2  Frame size 56 cm\n"), std::string::npos);
}

TEST_P(DemoPartsLists, OnItsOwn) {
  const std::string text = Run(false);
  SCOPED_TRACE(text);
  ExpectTheLists(text);
}

INSTANTIATE_TEST_SUITE_P(Db, DemoPartsLists, test::Backends(), test::BackendName);

}  // namespace
