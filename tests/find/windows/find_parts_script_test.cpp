// scripts/find-parts.vbs, run by the script host as `erp run` runs it, with
// its dialog driven under the offscreen platform: a unit looked up through
// the nested dialog, a search and a pick, printed by the script's last
// line; and Esc, printed as an empty pick.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "business_db.h"
#include "dialog_driver.h"
#include "script/interpreter.h"

using namespace erp;
using namespace dialog_driver;

namespace {

class FindPartsScript : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "UNITS"});
    const char* parts[][4] = {{"FRAME", "Frame", "PCS", "1"}, {"TUBE", "Steel tube", "M", "2"},
                              {"PAINT", "Paint, red", "KG", "2"}};
    for (auto& p : parts)
      Sql(std::string("Insert Into PARTS (PARTNO, PARTNM, UNITNM, MTYPESN) Values ('") + p[0] + "', '" + p[1] +
          "', '" + p[2] + "', " + p[3] + ")");
    for (const char* u : {"PCS", "M", "KG"}) Sql(std::string("Insert Into UNITS (UNITNM) Values ('") + u + "')");
  }

  // The script as scripts/find-parts.sh hands it to `erp run`: the
  // connection string first, then the script file.
  std::string Script() const {
    std::ifstream in(FIND_PARTS_VBS, std::ios::binary);
    EXPECT_TRUE(in) << FIND_PARTS_VBS;
    std::stringstream text;
    text << "cs = \"" << vb::Replace(cs_, "\"", "\"\"") << "\"\n" << in.rdbuf();
    return text.str();
  }

  // Runs the script; what it printed, or the error that stopped it.
  std::string Run() const {
    std::ostringstream out;
    script::Interpreter interpreter(out);
    if (auto failure = interpreter.Run(Script())) out << script::Describe(*failure) << "\n";
    return out.str();
  }
};

TEST_P(FindPartsScript, LookupSearchAndPickArePrinted) {
  Watchdog dog;
  int all_parts = -1, units = -1;
  QString nested_status, looked_up;
  OnDialog([&](QWidget& d) {
    all_parts = Child<QTableView>(d, "HFGrid1")->model()->rowCount();  // searched at once
    Choose(d, "cboField1", "Unit");
    auto* button = Child<QToolButton>(d, "txtValue1Button");
    ASSERT_TRUE(button->isVisible());
    OnDialog([&](QWidget& n) {
      units = Child<QTableView>(n, "HFGrid1")->model()->rowCount();
      nested_status = Child<QLabel>(n, "Panel1")->text();
      if (units == 3 && CellText(n, 0, 0) == "KG") DoubleClick(n, 0, 0);  // by UNITNM: KG, M, PCS
      else QTest::keyClick(&n, Qt::Key_Escape);
    });
    button->click();
    looked_up = Child<QLineEdit>(d, "txtValue1Text")->text();
    Press(d, "Button1");
    if (Child<QTableView>(d, "HFGrid1")->model()->rowCount() == 1) DoubleClick(d, 0, 1);
    else QTest::keyClick(&d, Qt::Key_Escape);
  });
  const std::string printed = Run();
  EXPECT_EQ(all_parts, 3);
  EXPECT_EQ(units, 3);
  EXPECT_EQ(nested_status.toStdString(), "");
  EXPECT_EQ(looked_up.toStdString(), "KG");
  EXPECT_EQ(printed, "picked: [PAINT] Paint, red\n");
}

TEST_P(FindPartsScript, EscIsPrintedAsAnEmptyPick) {
  Watchdog dog;
  OnDialog([](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_EQ(Run(), "picked: [] \n");
}

INSTANTIATE_TEST_SUITE_P(Db, FindPartsScript, test::Backends(), test::BackendName);

}  // namespace
