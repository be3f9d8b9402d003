// The filter and limited-choice dialogs without a display: the filter's
// Notice with the expression and its description on OK, none on Esc, exit or
// the close box, input errors that keep it open, a client handler that
// fails, its caption rule; the limited-choice pick, close and result per
// Show.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs.h"
#include "erp/registry.h"

using namespace erp;
using namespace erp::quiran;

namespace {

// Each test installs a callback that plays the user, sets up a dialog object by name through Let,
// Call and Connect, and then calls Show. Show hands its form to that callback, which fills in
// controls and fires the form's handlers. The test afterwards checks the events raised and the
// properties left behind. The callback is shared state outside the dialog, so it must be installed
// before Show and is cleared when its Runner leaves scope; a Show that needs a window then fails.
template <class Form>
struct Runner {
  explicit Runner(std::function<void(Form&)> act) {
    // The cast is unchecked, so Form must be the form type of the dialog shown while this Runner
    // lives.
    SetModalRunner([act](DialogForm& f) { act(static_cast<Form&>(f)); });
  }
  ~Runner() { SetModalRunner({}); }
};

// Registers two fields in a fixed order: Customer gets index 0 and Amount index 1. The third
// argument decides how a value is written, STR quoted and NUM bare.
std::shared_ptr<CFilter> Filter() {
  auto f = std::make_shared<CFilter>();
  f->Let("Language", Variant("Unicode"));
  f->Let("SystemDatabase", Variant("MSSQLSERVER"));
  for (auto [d, c, t] : {std::tuple{"Customer", "CUSTNAME", "STR"}, std::tuple{"Amount", "AMOUNT", "NUM"}}) {
    Args a{Variant(d), Variant(c), Variant(t)};
    f->Call("AddListFieldName", a);
  }
  return f;
}

// Lines count from 0. The field's events fire before the operation and value are set, so nothing
// those handlers do can overwrite what the test enters.
void Line(StdFilter& f, int line, const char* field, const char* op, Variant value) {
  f.panel.field[line].SetText(field);
  f.OnFieldClick(line);
  f.OnFieldLostFocus(line);
  f.panel.operation[line].SetText(op);
  f.panel.value[line].value = std::move(value);
}

TEST(FilterDialog, NoticeOnOkOnly) {
  auto f = Filter();
  std::vector<std::pair<std::string, std::string>> notices;
  f->Connect("Notice", [&](Args& a) { notices.emplace_back(a[0].ToString(), a[1].ToString()); });
  {
    Runner<StdFilter> run([](StdFilter& form) {
      EXPECT_EQ(form.title, "Filter");
      EXPECT_EQ(form.buttons[0], " Ok ");
      Line(form, 0, "Customer", "Like", Variant("abc"));
      Line(form, 1, "Amount", ">=", Variant("100"));
      form.panel.or_chosen = true;
      form.OnToolbar(1);
      EXPECT_TRUE(form.unloaded);
    });
    f->Show();
  }
  // Display names become columns, Like wraps abc in percent signs, and Or puts both conditions in
  // one pair of parentheses. The description keeps the display names and the values as typed.
  const std::string expr = " (CUSTNAME Like '%abc%' ESCAPE '!' Or AMOUNT>= 100 )";
  const std::string desc = "Customer Like (abc) Or Amount >= (100)";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], std::make_pair(expr, desc));
  EXPECT_EQ(f->Get("SQLExpression").ToString(), expr);
  EXPECT_EQ(f->Get("SQLExpressionDesc").ToString(), desc);
  // Esc, exit and the close box raise nothing and keep the last OK's texts.
  const std::function<void(StdFilter&)> ends[] = {[](StdFilter& form) { form.OnKeyUp(27); },
                                                  [](StdFilter& form) { form.OnToolbar(2); },
                                                  [](StdFilter& form) { form.OnClose(); }};
  // Each ending first enters a different value, so an unchanged expression shows that the entry
  // was dropped.
  for (const auto& end : ends) {
    Runner<StdFilter> run([&](StdFilter& form) {
      Line(form, 0, "Customer", "=", Variant("other"));
      end(form);
      EXPECT_TRUE(form.unloaded);
    });
    f->Show();
  }
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(f->Get("SQLExpression").ToString(), expr);
  // OK with no counting value: Notice with two empty texts.
  {
    Runner<StdFilter> run([](StdFilter& form) {
      form.panel.value[0].value = Variant("");
      form.panel.value[1].value = Variant("");
      form.OnToolbar(1);
    });
    f->Show();
  }
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1], std::make_pair(std::string(), std::string()));
}

TEST(FilterDialog, InputErrorKeepsTheDialogOpenWithoutNotice) {
  auto f = Filter();
  int notices = 0;
  f->Connect("Notice", [&](Args&) { ++notices; });
  // One Show covers two presses of OK: the first is refused, the second accepted, hence a single
  // Notice. A NUM value enters the expression unquoted, so only a number may pass.
  Runner<StdFilter> run([](StdFilter& form) {
    Line(form, 0, "Amount", ">=", Variant("100 Or 1=1"));
    form.OnToolbar(1);
    EXPECT_FALSE(form.unloaded);
    EXPECT_EQ(form.error_text, "The value of Amount must be a number: 100 Or 1=1");
    form.panel.value[0].value = Variant("100");
    form.OnToolbar(1);
    EXPECT_TRUE(form.unloaded);
    EXPECT_EQ(form.error_text, "");
  });
  f->Show();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(f->Get("SQLExpression").ToString(), "AMOUNT>= 100");
}

TEST(FilterDialog, ClientHandlerFailureIsTheErrorOfShow) {
  auto f = Filter();
  f->Connect("Notice", [](Args&) { Raise(kErrDivByZero, "Division by zero"); });
  Runner<StdFilter> run([](StdFilter& form) {
    Line(form, 0, "Customer", "=", Variant("a"));
    form.OnToolbar(1);
    EXPECT_TRUE(form.unloaded);
  });
  // The handler's error must come out of Show with its number intact, although the form has
  // already unloaded.
  try {
    f->Show();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrDivByZero);
  }
}

TEST(FilterDialog, ShowWithoutAFieldAndCaptions) {
  auto empty = std::make_shared<CFilter>();
  int notices = 0;
  empty->Connect("Notice", [&](Args&) { ++notices; });
  empty->Call("Show", {});  // returns at once, even without a display
  EXPECT_EQ(notices, 0);

  auto f = Filter();
  EXPECT_THROW(f->Call("Show", {}), RuntimeError);  // no display
  f->Let("Caption", Variant("Orders"));
  // A blank caption is ignored, so the title stays Orders.
  f->Let("Caption", Variant("   "));
  f->Let("DialogLines", Variant(int16_t{1}));
  Runner<StdFilter> run([](StdFilter& form) {
    EXPECT_EQ(form.title, "Orders");
    EXPECT_FALSE(form.panel.field[1].visible);
    EXPECT_FALSE(form.panel.frame_visible);
    // The first registered field is already selected without any user action.
    EXPECT_EQ(form.panel.field[0].index, 0);
    EXPECT_EQ(form.panel.type[0].text, "STR");
    form.OnClose();
  });
  f->Show();
}

TEST(LimitedChoice, PickCloseAndResultPerShow) {
  auto lf = std::make_shared<CLimitFind>();
  EXPECT_EQ(std::dynamic_pointer_cast<Collection>(lf->Get("FindResult").ToObject())->Count(), 0);
  lf->Let("Language", Variant("Unicode"));
  {
    // No rows handed over: a click picks the grid's single empty data row.
    Runner<StdLimitFind> run([](StdLimitFind& form) {
      EXPECT_EQ(form.title, "Find");
      EXPECT_EQ(form.tip, "Prompt: Double click list value to return needed");
      form.OnGridClick();
    });
    lf->Call("Show", {});
  }
  auto first = std::dynamic_pointer_cast<Collection>(lf->Get("FindResult").ToObject());
  EXPECT_EQ(first->Count(), 2);
  lf->Let("Caption", Variant("Choose"));
  {
    Runner<StdLimitFind> run([](StdLimitFind& form) {
      EXPECT_EQ(form.title, "Choose");
      form.OnClose();
    });
    lf->Call("Show", {});
  }
  auto second = std::dynamic_pointer_cast<Collection>(lf->Get("FindResult").ToObject());
  // Holding first keeps that collection alive, so the pointers can differ only if Show made a new
  // one.
  EXPECT_NE(second, first);  // a new collection per Show
  EXPECT_EQ(second->Count(), 2);
  EXPECT_EQ(first->Count(), 2);
  try {
    lf->Call("Show", {});
    ADD_FAILURE() << "shown";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInvalidCall);
  }
}

}  // namespace
