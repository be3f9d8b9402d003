// The dialogs' windows under the offscreen platform, driven as a user
// drives them: lines filled, Find pressed, a row double-clicked, Esc, exit
// and the close box, a heading click, a nested lookup, Enter between the
// lists, the filter's OK and the limited choice; and the layouts, in which
// no two shown controls overlap. Each test has a watchdog that closes any
// dialog left open and fails the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <thread>

#include "business_db.h"
#include "dialog_driver.h"
#include "erp/registry.h"

using namespace erp;

namespace {

using namespace dialog_driver;

class Windows : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS"});
    const char* rows[][4] = {{"P1", "kit", "Frames", "0"}, {"P2", "zeta", "Wheels", "100"},
                             {"P3", "abd", "Frames", "12.5"}, {"P4", "bolt", "Screws", "3"},
                             {"P5", "nut", "Screws", "4"}};
    for (auto& r : rows)
      Sql(std::string("Insert Into PARTS (PARTNO, PARTNM, CATEGORYNM, TAXRATE, STATUSSN) Values ('") + r[0] +
          "', '" + r[1] + "', '" + r[2] + "', " + r[3] + ", 1)");
  }
  ObjectPtr Find(int16_t lines = 2) {
    ObjectPtr f = CreateObject("Quiran.CFind");
    f->Let("Language", Variant("Unicode"));
    f->Let("SystemDatabase", Variant("MSSQLSERVER"));
    f->Let("ConnectString", Variant(cs_));
    f->Let("DialogLines", Variant(lines));
    f->Let("ShortSQLString", Variant("Select PARTNO, PARTNM, CATEGORYNM, TAXRATE From PARTS"));
    Register(*f, "Part", "PARTNO", "STR");
    Register(*f, "Name", "PARTNM", "STR");
    Register(*f, "Tax", "TAXRATE", "NUM");
    return f;
  }
  ObjectPtr Filter() {
    ObjectPtr f = CreateObject("Quiran.CFilter");
    f->Let("Language", Variant("Unicode"));
    f->Let("SystemDatabase", Variant("MSSQLSERVER"));
    f->Let("ConnectString", Variant(cs_));
    Register(*f, "Customer", "CUSTNAME", "STR");
    Register(*f, "Amount", "AMOUNT", "NUM");
    return f;
  }
  static void Register(Object& f, const char* display, const char* column, const char* type) {
    Args a{Variant(display), Variant(column), Variant(type)};
    f.Call("AddListFieldName", a);
  }
};

TEST_P(Windows, FindSearchesAndADoubleClickPicksTheRow) {
  Watchdog dog;
  ObjectPtr f = Find();
  QString shown_status;
  OnDialog([&](QWidget& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Find");
    Choose(d, "cboField1", "Name");
    Type(d, "txtValue1", "b");
    Press(d, "Button1");
    EXPECT_EQ(Child<QTableView>(d, "HFGrid1")->model()->rowCount(), 2);  // abd, bolt
    EXPECT_EQ(CellText(d, 0, 0), "P3");
    EXPECT_EQ(Child<QTableView>(d, "HFGrid1")->model()->headerData(1, Qt::Horizontal).toString(), "PARTNM");
    shown_status = Child<QLabel>(d, "Panel1")->text();
    DoubleClick(d, 0, 2);
  });
  f->Call("Show", {});
  EXPECT_EQ(shown_status, "");
  EXPECT_EQ(Texts(f->Get("FindResult")), (std::vector<std::string>{"P3", "abd", "Frames", "12.5"}));
}

// Esc, the exit button and the close box end the dialog as without a pick:
// one empty text per grid column.
TEST_P(Windows, FindEndsWithoutAPick) {
  const std::function<void(QWidget&)> ends[] = {
      [](QWidget& d) { QTest::keyClick(Child<QWidget>(d, "cboField1"), Qt::Key_Escape); },
      [](QWidget& d) { Press(d, "Button2"); },
      [](QWidget& d) { d.close(); },
  };
  for (const auto& end : ends) {
    Watchdog dog;
    ObjectPtr f = Find();
    f->Let("InitFindValue", Variant("execute"));
    OnDialog(end);
    f->Call("Show", {});
    EXPECT_EQ(Texts(f->Get("FindResult")), (std::vector<std::string>{"", "", "", ""}));
  }
}

// A heading click sorts by that column only while no order field is chosen.
TEST_P(Windows, HeadingClickSortsOnlyWithoutAnOrderField) {
  Watchdog dog;
  ObjectPtr f = Find();
  f->Let("InitFindValue", Variant("EXECUTE"));
  std::vector<QString> firsts;
  OnDialog([&](QWidget& d) {
    auto* g = Child<QTableView>(d, "HFGrid1");
    firsts.push_back(CellText(d, 0, 0));  // by Part
    emit g->horizontalHeader()->sectionClicked(1);
    firsts.push_back(CellText(d, 0, 0));  // still by Part: the order list names it
    Child<QComboBox>(d, "cboOrder")->setEditText("");
    emit g->horizontalHeader()->sectionClicked(1);
    firsts.push_back(CellText(d, 0, 1));  // by Name
    emit g->horizontalHeader()->sectionClicked(3);
    firsts.push_back(CellText(d, 0, 3));  // by Tax
    Press(d, "Button2");
  });
  f->Call("Show", {});
  EXPECT_EQ(firsts, (std::vector<QString>{"P1", "P1", "abd", "0"}));
}

// The value box's button opens a nested find dialog over the open one; its
// pick's first column becomes the value.
TEST_P(Windows, NestedLookupWritesThePickBack) {
  Watchdog dog;
  ObjectPtr f = Find();
  Args lookup{Variant("Part"), Variant("Select PARTNO, PARTNM From PARTS")};
  f->Call("AddListFieldFindSQL", lookup);
  QString value;
  QWidget* nested_parent = nullptr;
  OnDialog([&](QWidget& d) {
    QWidget* outer = &d;
    auto* button = Child<QToolButton>(d, "txtValue1Button");
    EXPECT_TRUE(button->isVisible());
    OnDialog([&, outer](QWidget& n) {
      nested_parent = n.parentWidget();
      EXPECT_TRUE(outer->isVisible());
      EXPECT_EQ(Child<QTableView>(n, "HFGrid1")->model()->rowCount(), 5);  // searched at once
      EXPECT_FALSE(Child<QWidget>(n, "cboField2")->isVisible());          // one line
      DoubleClick(n, 3, 1);
    });
    button->click();
    value = Child<QLineEdit>(d, "txtValue1Text")->text();
    Press(d, "Button1");
    DoubleClick(d, 0, 0);
    nested_parent = nested_parent == outer ? outer : nullptr;
  });
  f->Call("Show", {});
  EXPECT_EQ(value, "P4");
  EXPECT_NE(nested_parent, nullptr);
  EXPECT_EQ(Texts(f->Get("FindResult")), (std::vector<std::string>{"P4", "bolt", "Screws", "3"}));
}

// No two shown controls overlap: in both layouts of the find dialog, in the
// nested lookup's one-line layout (where the designed hint stands over
// the headings) and in the filter dialog. The nested dialog stands down
// and to the right of the dialog it opens from, inside the screen.
TEST_P(Windows, NothingOverlapsAndANestedDialogCascades) {
  std::map<std::string, std::vector<std::string>> overlaps;
  for (int16_t lines : {2, 1}) {
    Watchdog dog;
    ObjectPtr f = Find(lines);
    f->Let("InitFindValue", Variant("EXECUTE"));
    OnDialog([&](QWidget& d) {
      overlaps["find, lines " + std::to_string(lines)] = Overlaps(d);
      EXPECT_EQ(Child<QWidget>(d, "Label1")->isVisible(), true);
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  QRect outer_at, nested_at, screen;
  {
    Watchdog dog;
    ObjectPtr f = Find();
    Args lookup{Variant("Part"), Variant("Select PARTNO, PARTNM From PARTS")};
    f->Call("AddListFieldFindSQL", lookup);
    OnDialog([&](QWidget& d) {
      outer_at = d.frameGeometry();
      screen = d.screen()->availableGeometry();
      OnDialog([&](QWidget& n) {
        nested_at = n.frameGeometry();
        overlaps["nested lookup"] = Overlaps(n);
        // The hint stands above line 1's headings, which stand above its lists.
        EXPECT_LE(Child<QWidget>(n, "lblTip")->geometry().bottom(), Child<QWidget>(n, "Label1")->y());
        EXPECT_LE(Child<QWidget>(n, "Label1")->geometry().bottom(), Child<QWidget>(n, "cboField1")->y());
        QTest::keyClick(&n, Qt::Key_Escape);
      });
      Child<QToolButton>(d, "txtValue1Button")->click();
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  {
    Watchdog dog;
    ObjectPtr f = Filter();
    OnDialog([&](QWidget& d) {
      overlaps["filter"] = Overlaps(d);
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  ASSERT_EQ(overlaps.size(), 4u);
  for (const auto& [dialog, pairs] : overlaps) EXPECT_EQ(pairs, std::vector<std::string>{}) << dialog;
  EXPECT_GT(nested_at.left(), outer_at.left());
  EXPECT_GT(nested_at.top(), outer_at.top());
  EXPECT_TRUE(screen.contains(nested_at)) << nested_at.x() << "," << nested_at.y();
}

// A double click on the grid before any search picks nothing; a number
// typed with a group separator is refused with the input error of any
// other non-number, and no search runs. The dialog stays open through both.
TEST_P(Windows, NoPickBeforeASearchAndNoGroupSeparator) {
  Watchdog dog;
  ObjectPtr f = Find();
  bool open_after_double_click = false, open_after_find = false;
  int rows = -1;
  QString status, typed;
  OnDialog([&](QWidget& d) {
    auto* g = Child<QTableView>(d, "HFGrid1");
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    open_after_double_click = d.isVisible();
    Choose(d, "cboField1", "Tax");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Child<QComboBox>(d, "cboField1")->lineEdit(), &out);  // the type follows the field
    auto* value = Child<QLineEdit>(d, "txtValue1Text");
    QTest::keyClicks(value, "1,5");
    typed = value->text();
    Press(d, "Button1");
    status = Child<QLabel>(d, "Panel1")->text();
    rows = g->model()->rowCount();
    open_after_find = d.isVisible();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  f->Call("Show", {});
  EXPECT_TRUE(open_after_double_click);
  EXPECT_EQ(typed, "1,5");
  EXPECT_EQ(status, "The value of Tax must be a number: 1,5");
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(open_after_find);
  EXPECT_EQ(Texts(f->Get("FindResult")), (std::vector<std::string>{"", ""}));
}

// Enter in a field or operator list moves the focus on, as Tab does.
TEST_P(Windows, EnterMovesTheFocus) {
  Watchdog dog;
  ObjectPtr f = Find();
  std::vector<std::string> focus;
  OnDialog([&](QWidget& d) {
    QApplication::setActiveWindow(&d);
    Child<QWidget>(d, "cboField1")->setFocus();
    for (int i = 0; i < 2; ++i) {
      QWidget* at = QApplication::focusWidget();
      ASSERT_NE(at, nullptr);
      QTest::keyClick(at, Qt::Key_Return);
      QWidget* w = QApplication::focusWidget();
      while (w && w->objectName().isEmpty()) w = w->parentWidget();
      focus.push_back(w ? w->objectName().toStdString() : "");
    }
    Press(d, "Button2");
  });
  f->Call("Show", {});
  EXPECT_EQ(focus, (std::vector<std::string>{"cboOperation1", "txtValue1Text"}));
}

TEST_P(Windows, FindInputErrorStaysInTheDialog) {
  Watchdog dog;
  ObjectPtr f = Find();
  QString status;
  bool open_after = false;
  OnDialog([&](QWidget& d) {
    Choose(d, "cboField1", "Tax");
    Child<QComboBox>(d, "cboOperation1")->setEditText("=");
    QWidget* field = Child<QWidget>(d, "cboField1");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(static_cast<QComboBox*>(field)->lineEdit(), &out);  // the type follows the field
    Child<QLineEdit>(d, "txtValue1Text")->setValidator(nullptr);
    Type(d, "txtValue1", "1 Or 1=1");
    Press(d, "Button1");
    status = Child<QLabel>(d, "Panel1")->text();
    open_after = d.isVisible();
    Press(d, "Button2");
  });
  f->Call("Show", {});
  EXPECT_TRUE(open_after);
  EXPECT_NE(status.toStdString().find("must be a number"), std::string::npos) << status.toStdString();
}

// The filter's OK raises Notice with the expression and its description and
// closes; Esc, exit and the close box close without one.
TEST_P(Windows, FilterNoticeOnOkOnly) {
  {
    Watchdog dog;
    ObjectPtr f = Filter();
    std::vector<std::string> notices;
    f->Connect("Notice", [&](Args& a) { notices.push_back(a[0].ToString() + "|" + a[1].ToString()); });
    OnDialog([&](QWidget& d) {
      EXPECT_TRUE(Child<QWidget>(d, "Frame1")->isVisible());
      Choose(d, "cboField1", "Customer");
      Type(d, "txtValue1", "abc");
      Choose(d, "cboField2", "Amount");
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(Child<QComboBox>(d, "cboField2")->lineEdit(), &out);
      Child<QComboBox>(d, "cboOperation2")->setEditText(">=");
      Type(d, "txtValue2", "100");
      d.findChildren<QRadioButton*>("Option1")[1]->setChecked(true);
      Press(d, "Button1");
    });
    f->Call("Show", {});
    EXPECT_EQ(notices, (std::vector<std::string>{
                             " (CUSTNAME Like '%abc%' ESCAPE '!' Or AMOUNT>= 100 )|Customer Like (abc) Or Amount >= (100)"}));
  }
  // Esc, the exit button and the close box: no Notice, and the dialog ends.
  const std::function<void(QWidget&)> ends[] = {
      [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](QWidget& d) { Press(d, "Button2"); },
      [](QWidget& d) { d.close(); },
  };
  for (const auto& end : ends) {
    Watchdog dog;
    ObjectPtr f = Filter();
    std::vector<std::string> notices;
    f->Connect("Notice", [&](Args& a) { notices.push_back(a[0].ToString() + "|" + a[1].ToString()); });
    OnDialog([&](QWidget& d) {
      Type(d, "txtValue1", "abc");
      end(d);
    });
    f->Call("Show", {});
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(f->Get("SQLExpression").ToString(), "");
  }
}

// A single click picks the limited choice's one empty row, in the grid's
// empty part or on a heading; Esc is swallowed and the close box gives
// empties.
TEST_P(Windows, LimitedChoice) {
  const std::function<void(QWidget&)> ends[] = {
      [](QWidget& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        auto* g = Child<QTableView>(d, "HFGrid1");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(g->viewport()->width() / 2, g->viewport()->height() - 5));
      },
      [](QWidget& d) { d.close(); },
      [](QWidget& d) {
        auto* h = Child<QTableView>(d, "HFGrid1")->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(1) + 5, h->height() / 2));
      },
  };
  for (const auto& end : ends) {
    Watchdog dog;
    ObjectPtr l = CreateObject("Quiran.CLimitFind");
    l->Let("Caption", Variant("Pick one"));
    QString title;
    OnDialog([&](QWidget& d) {
      title = d.windowTitle();
      end(d);
    });
    l->Call("Show", {});
    EXPECT_EQ(title, "Pick one");
    EXPECT_EQ(Texts(l->Get("FindResult")), (std::vector<std::string>{"", ""}));
  }
}

// A Show of the dialog that is open is refused with 400, and the open
// dialog goes on; a client's Notice handler that fails ends the filter
// dialog, and Show raises its error.
TEST_P(Windows, ShownAgainAndFailingHandler) {
  {
    Watchdog dog;
    ObjectPtr f = Find();
    std::string again;
    bool open_after = false;
    OnDialog([&](QWidget& d) {
      try {
        f->Call("Show", {});
      } catch (const RuntimeError& e) {
        again = std::to_string(e.number()) + " " + e.description();
      }
      open_after = d.isVisible();
      Press(d, "Button2");
    });
    f->Call("Show", {});
    EXPECT_EQ(again, "400 Form already displayed; can't show modally");
    EXPECT_TRUE(open_after);
  }
  {
    Watchdog dog;
    ObjectPtr f = Filter();
    f->Connect("Notice", [](Args&) { Raise(kErrDivByZero, "Division by zero"); });
    OnDialog([](QWidget& d) {
      Type(d, "txtValue1", "abc");
      Press(d, "Button1");
    });
    try {
      f->Call("Show", {});
      ADD_FAILURE() << "Show returned";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrDivByZero);
      EXPECT_EQ(e.description(), "Division by zero");
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// Only a find window wider than 4000 twips is laid out again: then the grid
// takes the whole width from the left edge and the height down to the
// status bar.
TEST_P(Windows, ResizeLaysOutOnlyAWideWindow) {
  Watchdog dog;
  ObjectPtr f = Find();
  QRect narrow, wide, status;
  int px4000 = 0;
  OnDialog([&](QWidget& d) {
    auto* g = Child<QTableView>(d, "HFGrid1");
    px4000 = 4000 * d.logicalDpiX() / 1440;
    const QRect before = g->geometry();
    d.resize(px4000 - 10, 600);
    narrow = g->geometry();
    EXPECT_EQ(narrow, before);
    d.resize(900, 700);
    wide = g->geometry();
    status = Child<QWidget>(d, "sBarStatus")->geometry();
    Press(d, "Button2");
  });
  f->Call("Show", {});
  EXPECT_EQ(wide.left(), 0);
  EXPECT_EQ(wide.width(), 900);
  EXPECT_EQ(wide.bottom() + 1, status.top());
  EXPECT_EQ(status.bottom() + 1, 700);
}

// The hint line shows its whole text, and the separators to its right
// start after the text, in both layouts of the find dialog and in the
// limited choice.
TEST_P(Windows, HintShowsItsWholeText) {
  struct Seen {
    int text_end = 0, label_end = 0, line3 = 0, line4 = 0;
  };
  auto look = [](QWidget& d) {
    auto* tip = Child<QLabel>(d, "lblTip");
    Seen s;
    s.text_end = tip->x() + tip->fontMetrics().horizontalAdvance(tip->text());
    s.label_end = tip->geometry().right() + 1;
    s.line3 = Child<QWidget>(d, "Line3")->x();
    s.line4 = Child<QWidget>(d, "Line4")->x();
    EXPECT_FALSE(tip->text().isEmpty());
    return s;
  };
  std::vector<Seen> seen;
  for (int16_t lines : {2, 1}) {
    Watchdog dog;
    ObjectPtr f = Find(lines);
    OnDialog([&](QWidget& d) {
      seen.push_back(look(d));
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  {
    Watchdog dog;
    ObjectPtr l = CreateObject("Quiran.CLimitFind");
    l->Let("Language", Variant("Unicode"));
    OnDialog([&](QWidget& d) {
      seen.push_back(look(d));
      d.close();
    });
    l->Call("Show", {});
  }
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_GE(s.label_end, s.text_end);
    EXPECT_GE(s.line3, s.text_end);
    EXPECT_GE(s.line4, s.text_end);
  }
}

// The system's back colour (an OLE BGR colour) fills each dialog and its
// And/Or frame; the captions are the catalog's in the language set.
TEST_P(Windows, BackColourAndCaptionsPerLanguage) {
  const QColor back(0xC9, 0xC3, 0xC0);  // 12633033 = 0xC0C3C9 read as blue, green, red
  struct Seen {
    QColor window, frame;
    QString title, label1, label7;
  };
  auto look = [](QWidget& d) {
    Seen s;
    s.window = d.palette().color(QPalette::Window);
    if (auto* f = d.findChild<QWidget*>("Frame1")) s.frame = f->palette().color(QPalette::Window);
    s.title = d.windowTitle();
    if (auto* l = d.findChild<QLabel*>("Label1")) s.label1 = l->text();
    if (auto* l = d.findChild<QLabel*>("Label7")) s.label7 = l->text();
    return s;
  };
  Seen find, filter, limit;
  {
    Watchdog dog;
    ObjectPtr f = Find();
    OnDialog([&](QWidget& d) {
      find = look(d);
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  {
    Watchdog dog;
    ObjectPtr f = CreateObject("Quiran.CFilter");
    f->Let("Language", Variant("GB2312"));
    f->Let("ConnectString", Variant(cs_));
    Register(*f, "Customer", "CUSTNAME", "STR");
    OnDialog([&](QWidget& d) {
      filter = look(d);
      Press(d, "Button2");
    });
    f->Call("Show", {});
  }
  {
    Watchdog dog;
    ObjectPtr l = CreateObject("Quiran.CLimitFind");
    l->Let("Language", Variant("GB2312"));
    OnDialog([&](QWidget& d) {
      limit = look(d);
      d.close();
    });
    l->Call("Show", {});
  }
  EXPECT_EQ(find.window, back);
  EXPECT_EQ(find.frame, back);
  EXPECT_EQ(filter.window, back);
  EXPECT_EQ(filter.frame, back);
  EXPECT_EQ(limit.window, back);
  EXPECT_EQ(find.label1, "Field");
  EXPECT_EQ(find.label7, "Order By");
  EXPECT_EQ(filter.label1, QString::fromUtf8("字段名"));
  EXPECT_EQ(limit.title, QString::fromUtf8("查找"));
}

// A Show from a thread other than the application's is refused clearly.
TEST_P(Windows, ShowFromAnotherThreadIsRefused) {
  std::string error;
  std::thread t([&] {
    try {
      ObjectPtr l = CreateObject("Quiran.CLimitFind");
      l->Call("Show", {});
    } catch (const RuntimeError& e) {
      error = std::to_string(e.number()) + " " + e.description();
    }
  });
  t.join();
  EXPECT_EQ(error, "5 The dialog cannot be shown: the window system runs on another thread");
}

INSTANTIATE_TEST_SUITE_P(Db, Windows, test::Backends(), test::BackendName);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // the client's own application
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
