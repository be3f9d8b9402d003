// Grid and status-bar formatting: the number and date text rules, a grid
// filled from a real recordset, and the status-bar panels, through the
// plain in-memory controls.
#include <gtest/gtest.h>

#include "erp/grid.h"
#include "erp/vb.h"
#include "formatting/cell_text.h"
#include "services_fixture.h"

using namespace erp;
namespace format = erp::kernwal::format;

namespace {

TEST(CellText, Numbers) {
  // The value is also held to 15 significant digits: 123456789.1234567891 has nine before the
  // point, which leaves six decimals, .123457. Rounding can use up the whole fraction, and then
  // the point must go too: 9.99999999 has 8 places, is rounded to 7 and becomes 10.
  struct Case {
    const char* in;
    const char* out;  // nullptr: the cell stays
  } cases[] = {
      {"2.5", "2.5"},
      {"0.25", ".25"},
      {"3", nullptr},
      {"-2", nullptr},
      {"", nullptr},
      {"12.5", "12.5"},
      {"2.50000000000", "2.5"},               // trailing zeros are no decimal places
      {"0.12345678", ".1234568"},             // 8 places: the 7-decimal pattern
      {"1.123456789", "1.12345679"},          // more than 8: the 8-decimal pattern
      {"0.123456789", "0.12345679"},          // ... with a zero before the point under 1
      {"123456789.1234567891", "123456789.123457"},  // 15 significant digits
      {"-0.25", "-.25"},
      {"-0.123456789", "-0.12345679"},        // the zero after the sign, not before it
      {"-1.123456789", "-1.12345679"},
      {"0.999999999", "1"},                   // rounds up to a whole number: no point left
      {"1.00000001", "1"},
      {"9.99999999", "10"},
      {"0.00000004", "0"},
      {"0.000000015", "0.00000002"},          // rounded half away from zero
  };
  for (const auto& c : cases) {
    // The (unchanged) text below stands for a result without a value, so a case that expected new
    // text fails with a readable message.
    auto got = format::NumberCell(c.in);
    if (!c.out) EXPECT_FALSE(got) << c.in << " -> " << got.value_or("");
    else EXPECT_EQ(got.value_or("(unchanged)"), c.out) << c.in;
  }
  try {
    // Text that is no number raises a type mismatch, whereas an empty cell is skipped.
    // FixHFGridNum depends on this difference to stop at a bad cell.
    format::NumberCell("12,5x");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrTypeMismatch);
  }
}

// DateCell writes year first with padded month and day, and adds the time only from one minute
// past midnight: 00:00:30 is dropped, while 08:15 becomes 08:15:00. Unlike NumberCell, it leaves
// unreadable text alone and raises no error.
TEST(CellText, Dates) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"2004/03/01", "2004/03/01"},
      {"2004/03/01 00:00:00", "2004/03/01"},
      {"2004/03/01 00:00:30", "2004/03/01"},  // under a minute: no time
      {"2004/03/01 08:15", "2004/03/01 08:15:00"},
      {"2004-3-1 23:59:59", "2004/03/01 23:59:59"},
      {"3/1/2004", "2004/03/01"},
      {"not a date", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = format::DateCell(c.in);
    if (!c.out) EXPECT_FALSE(got) << c.in;
    else EXPECT_EQ(got.value_or("(unchanged)"), c.out) << c.in;
  }
}

// Pairs a real recordset, which supplies the column types, with an in-memory grid, which supplies
// the texts. FixHFGridNum matches the two by position, so the field order in Columns has to be the
// column order of the rows given to Grid.
class GridFormatting : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    CreateTables({"STKTRANHD", "STKTRANDT"});
  }
  // Columns: QTY (double), TRANDT (date), PARTNO (text), SN (int).
  std::shared_ptr<data::Recordset> Columns() {
    auto rs = std::make_shared<data::Recordset>();
    // The condition is never true, so no rows come back, but the fields still carry their types,
    // and the formatting needs nothing more. The recordset is returned open so that those fields
    // can be read.
    rs->Open("Select STKTRANDT.QTY, STKTRANHD.TRANDT, STKTRANDT.PARTNO, STKTRANDT.SN From STKTRANDT, STKTRANHD "
             "Where 1=0",
             cn_, data::adOpenStatic, data::adLockReadOnly, -1);
    return rs;
  }
  // Data starts at grid row 1 because row 0 is the heading, while columns count from 0. Four
  // columns match the four fields of Columns.
  static std::shared_ptr<ui::MemoryGrid> Grid(std::vector<std::vector<std::string>> rows) {
    auto g = std::make_shared<ui::MemoryGrid>(static_cast<int32_t>(rows.size()) + 1, 4);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) g->set_text(static_cast<int32_t>(r) + 1, static_cast<int32_t>(c), rows[r][c]);
    return g;
  }
};

// Only QTY and TRANDT may change. PARTNO holds 0.25 and 1.123456789, which NumberCell would
// rewrite to .25 and 1.12345679, so their staying the same proves that the field type decides and
// not the look of the text.
TEST_P(GridFormatting, NumberAndDateColumnsOnly) {
  auto rs = Columns();
  auto grid = Grid({{"12.5", "2004/03/01 00:00:30", "0.25", "3"},
                    {"", "2004/03/01 08:15", "1.123456789", "7"},
                    {"7", "", "x", "12"},
                    {"0.123456789", "junk", "", "0"}});
  grid->set_text(0, 0, "0.25");  // the heading row is never touched
  auto sys = MakeSystem();
  sys->Call("FixHFGridNum", {Variant(rs), Variant(grid)});
  EXPECT_EQ(Err(sys), 0);
  const char* expected[4][4] = {{"12.5", "2004/03/01", "0.25", "3"},
                                {"", "2004/03/01 08:15:00", "1.123456789", "7"},
                                {"7", "", "x", "12"},
                                {"0.12345679", "junk", "", "0"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->text(r + 1, c), expected[r][c]) << r + 1 << "," << c;
  EXPECT_EQ(grid->text(0, 0), "0.25");

  // With the heading as the only row there is nothing to format, and that must not count as an
  // error.
  auto heading_only = std::make_shared<ui::MemoryGrid>(1, 4);
  sys->Call("FixHFGridNum", {Variant(rs), Variant(heading_only)});
  EXPECT_EQ(Err(sys), 0);
}

// Cells are rewritten one by one with no undo: the cell above abc keeps its new text .25, and the
// one below keeps its old 0.5.
TEST_P(GridFormatting, AFailureStopsWhereItHappens) {
  auto rs = Columns();
  auto grid = Grid({{"0.25", "", "", ""}, {"abc", "", "", ""}, {"0.5", "", "", ""}});
  auto sys = MakeSystem();
  sys->Call("FixHFGridNum", {Variant(rs), Variant(grid)});
  EXPECT_EQ(Err(sys), kErrTypeMismatch);
  EXPECT_EQ(grid->text(1, 0), ".25");  // done before the error
  EXPECT_EQ(grid->text(3, 0), "0.5");  // not reached
  // A grid with fewer columns than the recordset has fields.
  auto narrow = std::make_shared<ui::MemoryGrid>(2, 1);
  narrow->set_text(1, 0, "1.5");
  sys->Call("FixHFGridNum", {Variant(rs), Variant(narrow)});
  EXPECT_EQ(Err(sys), kErrSubscript);
  // An object without the grid's members.
  sys->Call("FixHFGridNum", {Variant(rs), Variant(std::make_shared<ui::MemoryStatusBar>(1))});
  EXPECT_EQ(Err(sys), kErrNoMember);
}

// Adds nothing to the base fixture; googletest names the suite after the class, and these tests
// need no tables.
class StatusCaption : public test::ServicesTest {};

// GetStatusCaption goes by the number when one is given and by the status text otherwise. The text
// is compared with case: Locked gives the Lock_ captions, while locked falls back to Opening.
TEST_P(StatusCaption, Panels) {
  const Variant date(vb::MakeDate(2004, 3, 1, 9, 30));
  // The cases store d.c_str(), so this string must outlive them and stay unmodified.
  const std::string d = date.ToString();
  struct Case {
    const char* what;
    int sn;  // -100: left out (text mode)
    Variant status, by, dt;
    // A dash means the panel was not written. Number 4 with a blank user sets panels 3, 5 and 6
    // but leaves 2 and 4 alone. Number 7 shows Opening when the user is blank and the given status
    // X when there is one.
    const char* panels[6];
  } cases[] = {
      {"approved by number", 1, Variant("Approved"), Variant("u1"), date,
       {"-", "Approved", "Approve_By", "u1", "Approved_Date", d.c_str()}},
      {"opening by number", 0, Variant("Opening"), Variant("u1"), date,
       {"-", "Opening", "Approve_By", "", "Approved_Date", ""}},
      {"other number", 7, Variant("X"), Variant(""), Variant(""),
       {"-", "Opening", "Approve_By", "", "Approved_Date", ""}},
      {"other number with a user", 7, Variant("X"), Variant("u1"), Variant(""),
       {"-", "X", "Approve_By", "u1", "Approved_Date", ""}},
      {"locked by number", 4, Variant("L"), Variant(""), date, {"-", "-", "Lock_By", "-", "Lock_Date", d.c_str()}},
      {"locked by text", -100, Variant("Locked"), Variant("u2"), Variant("2004/03/01"),
       {"-", "Locked", "Lock_By", "u2", "Lock_Date", "2004/03/01"}},
      {"text in another case", -100, Variant("locked"), Variant(""), Variant("no date"),
       {"-", "Opening", "Approve_By", "", "Approved_Date", ""}},
      {"opening by text", -100, Variant("Opening"), Variant("u1"), date,
       {"-", "Opening", "Approve_By", "", "Approved_Date", ""}},
      {"closed by text, Null user", 12, Variant("Closed"), Variant::Null(), date,
       {"-", "-", "Approve_By", "-", "Approved_Date", d.c_str()}},
      {"Null status", -100, Variant::Null(), Variant(""), Variant(""),
       {"-", "Opening", "Approve_By", "", "Approved_Date", ""}},
  };
  auto sys = MakeSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bar = std::make_shared<ui::MemoryStatusBar>(6);
    // Filled beforehand so that a panel left alone can be told from one set to an empty text.
    for (int i = 1; i <= 6; ++i) bar->set_text(i, "-");
    Args a{Variant(bar), c.status, c.by, c.dt};
    // The number is the optional fifth argument; leaving it off the list is what selects the text
    // mode.
    if (c.sn != -100) a.values.push_back(Variant(int16_t(c.sn)));
    sys->Call("GetStatusCaption", a);
    EXPECT_EQ(Err(sys), 0);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(bar->text(i), c.panels[i - 1]) << "panel " << i;
  }
}

// Panel 3 is already written when panel 4 turns out not to exist, so a failure leaves the bar
// partly filled.
TEST_P(StatusCaption, TooFewPanels) {
  auto sys = MakeSystem();
  auto bar = std::make_shared<ui::MemoryStatusBar>(3);
  sys->Call("GetStatusCaption", {Variant(bar), Variant("Approved"), Variant("u1"), Variant(""), Variant(int16_t{1})});
  EXPECT_EQ(bar->text(3), "Approve_By");
  EXPECT_EQ(Err(sys), kErrSubscript);
  // Kept as a copy, since the later successful call must leave the same text behind while its
  // number returns to 0.
  const std::string failure = Desc(sys);
  EXPECT_FALSE(failure.empty());
  // A later call resets the number only; the text of the failure stays.
  sys->Call("GetStatusCaption", {Variant(std::make_shared<ui::MemoryStatusBar>(6)), Variant("Approved"),
                                 Variant("u1"), Variant(""), Variant(int16_t{1})});
  EXPECT_EQ(Err(sys), 0);
  EXPECT_EQ(Desc(sys), failure);
}

// Runs these suites on each backend. The CellText tests use no database and stay plain TESTs.
INSTANTIATE_TEST_SUITE_P(Db, GridFormatting, test::Backends(), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Db, StatusCaption, test::Backends(), test::BackendName);

}  // namespace
