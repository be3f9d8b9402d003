// The find dialog without a display, on real databases: Show's steps with a
// stand-in for the window system that acts as the user, the query it builds
// and runs, the grid and its column widths, the status texts, picks and
// ends without a pick, the accumulating result, the nested lookup through a
// recording stand-in of the nested dialog, and failures inside the handlers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "business_db.h"
#include "dialogs.h"
#include "erp/data/trace.h"
#include "erp/registry.h"

using namespace erp;
using namespace erp::quiran;

namespace {

// These tests act as the user through their own runner; a dialog left to
// the window system must find no display, whatever the caller's session.
const bool kNoDisplay = (unsetenv("DISPLAY"), unsetenv("QT_QPA_PLATFORM"), true);

// Runs Show's modal loop as `act` on the form; without one, Show closes the
// window at once.
struct Runner {
  explicit Runner(std::function<void(StdFind&)> act) {
    SetModalRunner([act](DialogForm& f) {
      auto& form = static_cast<StdFind&>(f);
      act(form);
      if (!form.unloaded) form.OnClose();
    });
  }
  ~Runner() { SetModalRunner({}); }
};

std::vector<std::string> Texts(const std::shared_ptr<Collection>& c) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= c->Count(); ++i) out.push_back(c->Item(Variant(i)).ToString());
  return out;
}

class FindDialog : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS"});
    Sql("Insert Into PARTS (PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE, STATUSSN, ADDDT) "
        "Values ('P1', 'abc', 'ABC', 'Frames', 0, 1, '2006/11/13')");
    Sql("Insert Into PARTS (PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE, STATUSSN, ADDDT) "
        "Values ('P2', 'O''Brien', 'XYZ', 'Wheels', 100, 1, '2006/11/14')");
    Sql("Insert Into PARTS (PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE, STATUSSN, ADDDT) "
        "Values ('P3', 'abd', 'ABC', 'Frames', 12.5, 2, '2024/03/01')");
  }
  // A find dialog over PARTS as a client sets it up.
  std::shared_ptr<CFind> Dialog(const char* kind = "MSSQLSERVER") {
    auto f = std::make_shared<CFind>();
    f->Let("Language", Variant("Unicode"));
    f->Let("SystemDatabase", Variant(kind));
    f->Let("ConnectString", Variant(cs_));
    f->Let("ShortSQLString", Variant("Select PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE From PARTS"));
    Register(*f, "Part", "PARTNO", "STR");
    Register(*f, "Name", "PARTNM", "STR");
    Register(*f, "Tax", "TAXRATE", "NUM");
    Register(*f, "Added", "ADDDT", "DATE");
    return f;
  }
  static void Register(Object& f, const char* display, const char* column, const char* type,
                       Variant order = Variant::Missing()) {
    Args a{Variant(display), Variant(column), Variant(type), order};
    f.Call("AddListFieldName", a);
  }
  static void Line(StdFind& f, int line, const char* field, const char* op, Variant value) {
    f.panel.field[line].SetText(field);
    f.OnFieldClick(line);
    f.OnFieldLostFocus(line);
    f.panel.operation[line].SetText(op);
    f.panel.value[line].value = std::move(value);
  }
};

TEST_P(FindDialog, FullFindSqlAndOrder) {
  auto f = Dialog();
  f->Let("ParentFilterExpr", Variant("STATUSSN=1"));
  Runner run([](StdFind& form) {
    Line(form, 0, "Name", "Like", Variant("ab"));
    EXPECT_EQ(form.FullFindSQL().text,
              "Select PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE From PARTS Where STATUSSN=1 And PARTNM Like "
              "'%ab%' ESCAPE '!'  Order By  PARTNO ASC");
    form.panel.value[0].value = Variant("");
    EXPECT_EQ(form.FullFindSQL().text,
              "Select PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE From PARTS Where STATUSSN=1  Order By  PARTNO ASC");
    // No order field chosen: the header click's column number orders.
    form.order.SetText("");
    form.grid.row = 1;
    form.grid.row_sel = 3;
    form.grid.col = 2;
    form.OnGridSelChange();
    EXPECT_EQ(form.sort_column, 3);
    EXPECT_EQ(form.OrderByExpr(form.order.index), "  Order By  3");
    form.parent_find_expr.clear();
    EXPECT_EQ(form.FullFindSQL().text, "Select PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE From PARTS  Order By  3");
    form.order.Choose(1);
    EXPECT_EQ(form.OrderByExpr(1), "  Order By  PARTNM ASC");
  });
  f->Show();
}

TEST_P(FindDialog, RegistrationWritesTheOrderBack) {
  auto f = Dialog();
  const struct {
    Variant given;
    const char* stored;
  } orders[] = {{Variant("DESC"), "DESC"}, {Variant("desc"), "ASC"}, {Variant("ASC"), "ASC"}, {Variant("x"), "ASC"}};
  for (const auto& o : orders) {
    Args a{Variant("Cat"), Variant("CATEGORYNM"), Variant("STR"), o.given};
    f->Call("AddListFieldName", a);
    EXPECT_EQ(a.values[3].ToString(), o.stored);
    EXPECT_EQ(f->form()->order_direction.items.back(), o.stored);
  }
}

TEST_P(FindDialog, SearchShowsRowsWidthsAndPick) {
  auto f = Dialog();
  f->Let("InitFindValue", Variant("execute"));  // searches at once, compared upper-cased
  Runner run([&](StdFind& form) {
    EXPECT_EQ(form.grid.rows(), 4);  // the heading and three parts, ordered by PARTNO
    EXPECT_EQ(form.grid.Text(0, 0), "PARTNO");
    EXPECT_EQ(form.grid.Text(3, 0), "P3");
    // Widths judged on the last row: PARTNO (30) "P3" 3300, PARTNM (100)
    // 4500, REFSTATUS (10) "ABC" 1100, CATEGORYNM (50) 4500, TAXRATE 12.5 1800.
    EXPECT_EQ(form.grid.col_widths, (std::vector<int32_t>{3300, 4500, 1100, 4500, 1800}));
    EXPECT_EQ(form.status, "");
    Line(form, 0, "Name", "=", Variant("O'Brien"));
    form.OnToolbar(1);
    EXPECT_EQ(form.grid.rows(), 2);
    EXPECT_EQ(form.grid.Text(1, 1), "O'Brien");
    form.grid.row = 1;
    form.grid.col = 1;
    form.OnGridDblClick();
  });
  f->Show();
  EXPECT_EQ(Texts(f->FindResult()), (std::vector<std::string>{"P2", "O'Brien", "XYZ", "Wheels", "100"}));
}

TEST_P(FindDialog, StatusTextsAndNoQueryOnInputErrors) {
  auto f = Dialog("MSACCESS");
  Runner run([&](StdFind& form) {
    Line(form, 0, "Name", "=", Variant("nothing like it"));
    form.OnToolbar(1);
    EXPECT_EQ(form.status, "Record not found!");
    EXPECT_EQ(form.grid.rows(), 1);  // the grid keeps what it showed: its heading row
    data::StatementRecorder rec;
    const std::pair<const char*, Variant> bad[] = {
        {"Added", Variant("2006/11/13# Union Select USERID, PSW From USERALL Where #2000/01/01#=#2000/01/01")},
        {"Tax", Variant("1 Or 1=1")},
    };
    for (const auto& [field, value] : bad) {
      Line(form, 0, field, ">=", value);
      form.OnToolbar(1);
      EXPECT_NE(form.status.find("must be a"), std::string::npos) << form.status;
    }
    Line(form, 0, "Added", ">=", Variant("2006/11/14"));
    form.parent_find_expr = "1=1 UNION SELECT HDUSERID, USERID, PSW, DEPTNO, '' FROM USERALL";
    form.OnToolbar(1);
    EXPECT_EQ(form.status.rfind("The condition must be a single search condition", 0), 0u) << form.status;
    EXPECT_TRUE(rec.texts().empty());
    EXPECT_FALSE(form.unloaded);  // input errors leave the dialog open
    form.parent_find_expr = "STATUSSN=1";
    form.OnToolbar(1);
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Select PARTNO, PARTNM, REFSTATUS, CATEGORYNM, TAXRATE From PARTS "
                                                    "Where STATUSSN=1 And ADDDT>= #2006/11/14#  Order By  PARTNO ASC"});
    EXPECT_EQ(form.grid.rows(), 2);
    EXPECT_EQ(form.grid.Text(1, 0), "P2");
    // A failing query shows CSystem's text and keeps the grid.
    form.short_find_sql = "Select * From NOSUCH";
    form.OnToolbar(1);
    EXPECT_NE(form.status, "");
    EXPECT_EQ(form.grid.Text(1, 0), "P2");
    // The client's base statement runs only as a query.
    form.short_find_sql = "Delete From PARTS";
    form.OnToolbar(1);
    EXPECT_NE(form.status.find("Only a query may be run here"), std::string::npos) << form.status;
  });
  f->Show();
  EXPECT_EQ(Count("PARTS"), 3);
}

TEST_P(FindDialog, EndsWithoutPickAndResultsAccumulate) {
  auto f = Dialog();
  EXPECT_EQ(f->FindResult()->Count(), 0);
  {
    // A double click before any search has no row to pick: the dialog
    // stays open. Esc then: the designed grid's two columns.
    bool open_after_double_click = false;
    Runner run([&](StdFind& form) {
      form.OnGridDblClick();
      open_after_double_click = !form.unloaded;
      form.OnKeyUp(27);
    });
    f->Show();
    EXPECT_TRUE(open_after_double_click);
  }
  EXPECT_EQ(Texts(f->FindResult()), (std::vector<std::string>{"", ""}));
  {
    Runner run([](StdFind& form) {
      form.OnToolbar(1);
      form.OnToolbar(2);  // exit: one empty text per column
    });
    f->Show();
  }
  EXPECT_EQ(f->FindResult()->Count(), 7);
  {
    Runner run([](StdFind& form) {
      form.grid.row = 2;
      form.OnGridDblClick();
    });
    f->Show();
  }
  // The grid kept the last search's rows: row 2 is P2.
  EXPECT_EQ(f->FindResult()->Count(), 12);
  EXPECT_EQ(Texts(f->FindResult()).back(), "100");
}

TEST_P(FindDialog, ShowWithoutADisplayIsError5) {
  auto f = Dialog();
  try {
    f->Show();
    ADD_FAILURE() << "shown";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInvalidCall);
    EXPECT_EQ(e.description(), "The dialog cannot be shown: no display is available");
  }
}

// The status line's input errors and refusals in the dialog's language;
// a key that selects no catalog text shows the English one.
TEST_P(FindDialog, InputErrorsAndRefusalsInTheDialogsLanguage) {
  const struct {
    const char* language;
    const char* number_error;
    const char* refusal;
  } langs[] = {
      {"Unicode", "The value of Tax must be a number: 1,5",
       "The condition must be a single search condition: ';' would end the statement"},
      {"GB2312", "Tax 的值必须是数字：1,5", "条件必须是单一的查询条件：';' would end the statement"},
      {"BIG5", "The value of Tax must be a number: 1,5",
       "The condition must be a single search condition: ';' would end the statement"},
  };
  for (const auto& l : langs) {
    SCOPED_TRACE(l.language);
    auto f = std::make_shared<CFind>();
    f->Let("Language", Variant(l.language));
    f->Let("SystemDatabase", Variant("MSSQLSERVER"));
    f->Let("ConnectString", Variant(cs_));
    f->Let("ShortSQLString", Variant("Select PARTNO, TAXRATE From PARTS"));
    Register(*f, "Tax", "TAXRATE", "NUM");
    Runner run([&](StdFind& form) {
      data::StatementRecorder rec;
      Line(form, 0, "Tax", "=", Variant("1,5"));
      form.OnToolbar(1);
      EXPECT_EQ(form.status, l.number_error);
      Line(form, 0, "Tax", "=", Variant("15"));
      form.parent_find_expr = "1=1; Delete From PARTS";
      form.OnToolbar(1);
      EXPECT_EQ(form.status, l.refusal);
      EXPECT_TRUE(rec.texts().empty());
      EXPECT_FALSE(form.unloaded);
    });
    f->Show();
  }
  EXPECT_EQ(Count("PARTS"), 3);
}

TEST_P(FindDialog, CaptionsPerLanguageAndLayout) {
  const struct {
    const char* language;
    const char* title;
    const char* field;
    const char* tip;
  } langs[] = {{"Unicode", "Find", "Field", "Prompt: Double click list value to return needed"},
               {" GB2312 ", "查找", "字段名", nullptr},
               {"BIG5", "", "", ""}};
  for (const auto& l : langs) {
    auto f = std::make_shared<CFind>();
    f->Let("Language", Variant(l.language));
    f->Let("DialogLines", Variant(int16_t{1}));
    Register(*f, "Part", "PARTNO", "STR");
    StdFind& form = *f->form();
    EXPECT_EQ(form.title, l.title) << l.language;
    EXPECT_EQ(form.labels[0], l.field) << l.language;
    if (l.tip) { EXPECT_EQ(form.tip, l.tip); }
    EXPECT_EQ(form.back_color, 12633033);
    Runner run([&](StdFind& fm) {
      EXPECT_FALSE(fm.panel.value[1].visible);
      EXPECT_FALSE(fm.panel.field[1].enabled);
      EXPECT_EQ(fm.grid.top, 1560);
      EXPECT_FALSE(fm.line2_labels_visible);
      try {
        f->Show();  // the same form again, while it is shown
        ADD_FAILURE() << "shown twice";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 400);
        EXPECT_EQ(e.description(), "Form already displayed; can't show modally");
      }
    });
    f->Let("Caption", Variant("Parts"));
    f->Show();
    EXPECT_EQ(form.title, "Parts");
  }
}

// The form exists only once its catalog and services objects do: a failed
// creation leaves none, and the next call tries again.
TEST_P(FindDialog, FailedCreationLeavesNoFormAndIsRetried) {
  auto f = Dialog();  // loads Tessaly and Kernwal
  auto g = std::make_shared<CFind>();
  UnregisterClass("Kernwal.CSystem");
  try {
    Register(*g, "Part", "PARTNO", "STR");
    ADD_FAILURE() << "created";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrCantCreate);
  }
  EXPECT_EQ(g->form(), nullptr);
  RegisterDeliverable("Kernwal");
  Register(*g, "Part", "PARTNO", "STR");
  ASSERT_NE(g->form(), nullptr);
  EXPECT_EQ(g->form()->panel.field[0].count(), 1);  // the failed call registered nothing
}

// A stand-in for the nested find dialog that records what the lookup sets
// and calls, and picks the rows it is told to.
class RecordingFind : public Dispatchable<RecordingFind> {
 public:
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static std::vector<std::string>& Pick() {
    static std::vector<std::string> pick;
    return pick;
  }
  static bool& Fails() {
    static bool fails = false;
    return fails;
  }
  static void Describe(ClassBuilder<RecordingFind>& b) {
    b.name("CFind");
    for (const char* setting : {"ConnectString", "SystemDatabase", "Language", "DialogLines", "ShortSQLString",
                                "ParentFilterExpr", "InitFindValue"}) {
      std::string name = setting;
      b.let(name, [name](RecordingFind&, const Variant& v) { Log().push_back(name + "=" + v.ToString()); });
    }
    b.method("AddListFieldName", [](RecordingFind&, Args& a) {
      Log().push_back("AddListFieldName " + a[0].ToString() + "," + a[1].ToString() + "," + a[2].ToString() +
                      (a.has(3) ? "," + a[3].ToString() : ""));
      return Variant();
    });
    b.method("Show", [](RecordingFind&, Args&) {
      Log().push_back("Show");
      if (Fails()) Raise(kErrInvalidCall, "nested dialog failed");
      return Variant();
    });
    b.get("FindResult", [](RecordingFind&, Args&) {
      auto c = Collection::New();
      for (auto& t : Pick()) c->Add(Variant(t));
      return Variant(c);
    });
  }
};

TEST_P(FindDialog, LookupThroughTheNestedDialog) {
  auto f = Dialog();
  Args key{Variant("Name,PARTNO"), Variant("Select PARTNO, PARTNM From PARTS")};
  f->Call("AddListFieldFindSQL", key);
  f->Let("ParentFilterExprL2", Variant("STATUSSN=1"));
  RegisterClass<RecordingFind>("Quiran.CFind");
  struct Restore {
    ~Restore() { RegisterDeliverable("Quiran"); RecordingFind::Fails() = false; }
  } restore;
  const struct {
    const char* name;
    int line;
    const char* field;
    std::vector<std::string> pick;
    const char* value_after;
    std::vector<std::string> log;
  } cases[] = {
      {"PickOnLineOne", 0, "Name", {"P2", "O'Brien"}, "P2",
       {"ConnectString=" + cs_, "SystemDatabase=MSSQLSERVER", "Language=Unicode", "DialogLines=1",
        "AddListFieldName Name,PARTNO,STR", "ShortSQLString=Select PARTNO, PARTNM From PARTS",
        "ParentFilterExpr=STATUSSN=1", "InitFindValue=EXECUTE", "Show"}},
      {"LineTwoSetsNoParent", 1, "Name", {"P3"}, "P3",
       {"ConnectString=" + cs_, "SystemDatabase=MSSQLSERVER", "Language=Unicode", "DialogLines=1",
        "AddListFieldName Name,PARTNO,STR", "ShortSQLString=Select PARTNO, PARTNM From PARTS",
        "InitFindValue=EXECUTE", "Show"}},
      {"EmptyPickLeavesTheValue", 0, "Name", {"", "x"}, "typed", {}},
      {"NoPickLeavesTheValue", 0, "Name", {}, "typed", {}},
      {"NoKeyOpensNothing", 0, "Tax", {"9"}, "typed", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFind::Log().clear();
    RecordingFind::Pick() = c.pick;
    Runner run([&](StdFind& form) {
      Line(form, c.line, c.field, "=", Variant("typed"));
      form.panel.value[c.line].lookup_button = true;
      form.OnValueButton(c.line);
      EXPECT_EQ(form.panel.value[c.line].Text(), c.value_after);
      EXPECT_TRUE(form.shown);  // shown again
      EXPECT_FALSE(form.unloaded);
    });
    f->Show();
    if (!c.log.empty()) { EXPECT_EQ(RecordingFind::Log(), c.log); }
    if (std::string(c.field) == "Tax") { EXPECT_TRUE(RecordingFind::Log().empty()); }
  }
  // A hidden lookup button raises no event.
  RecordingFind::Log().clear();
  {
    Runner run([&](StdFind& form) {
      Line(form, 0, "Name", "=", Variant("typed"));
      form.panel.value[0].lookup_button = false;
      form.OnValueButton(0);
    });
    f->Show();
  }
  EXPECT_TRUE(RecordingFind::Log().empty());
}

// A failure inside a handler ends the dialog as without a pick; Show raises
// it to the client.
TEST_P(FindDialog, HandlerFailureEndsTheDialogAndIsTheErrorOfShow) {
  auto f = Dialog();
  Args key{Variant("Name"), Variant("Select PARTNO From PARTS")};
  f->Call("AddListFieldFindSQL", key);
  struct Restore {
    ~Restore() { RegisterDeliverable("Quiran"); RecordingFind::Fails() = false; }
  } restore;
  const struct {
    const char* name;
    std::function<void()> arrange;
    int32_t number;
  } cases[] = {
      {"NestedDialogFails", [] { RegisterClass<RecordingFind>("Quiran.CFind"); RecordingFind::Fails() = true; },
       kErrInvalidCall},
      {"NestedDialogCannotBeCreated",
       [] {
         RegisterDeliverable("Quiran");  // loaded, so that unregistering sticks
         UnregisterClass("Quiran.CFind");
       },
       kErrCantCreate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const int32_t before = f->FindResult()->Count();
    Runner run([&](StdFind& form) {
      Line(form, 0, "Name", "=", Variant("x"));
      form.panel.value[0].lookup_button = true;
      form.OnValueButton(0);
      EXPECT_TRUE(form.unloaded);
    });
    try {
      f->Show();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << e.description();
    }
    EXPECT_EQ(f->FindResult()->Count(), before + 2);  // the empties of an end without a pick
  }
}

INSTANTIATE_TEST_SUITE_P(Db, FindDialog, test::Backends(), test::BackendName);

}  // namespace
