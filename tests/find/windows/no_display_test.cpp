// Show where no window can be opened: with no display named, with a
// platform that is not installed, and with an X display that cannot be
// opened, Show raises 5 with the reason and the process goes on; the
// registration members work all the same. Last, with the offscreen
// platform named, Show makes the application itself and the dialog opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "erp/collection.h"
#include "erp/registry.h"

using namespace erp;

namespace {

struct Case {
  const char* display;   // nullptr: unset
  const char* platform;  // nullptr: unset
  const char* error;
};

const Case kCases[] = {
    {nullptr, nullptr, "The dialog cannot be shown: no display is available"},
    {"", "", "The dialog cannot be shown: no display is available"},
    {nullptr, "nosuchplatform", "The dialog cannot be shown: the window platform 'nosuchplatform' is not installed"},
    {":97", nullptr, "The dialog cannot be shown: the X display :97 cannot be opened"},
    {":97", "xcb", "The dialog cannot be shown: the X display :97 cannot be opened"},
    {nullptr, "nosuch;xcb:opt",
     "The dialog cannot be shown: the window platform 'nosuch' is not installed; DISPLAY is not set"},
};

void SetEnv(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ObjectPtr Registered() {
  ObjectPtr f = CreateObject("Quiran.CFind");
  f->Let("Language", Variant("Unicode"));
  Variant order("desc");
  Args a{Variant("Customer"), Variant("CUSTNAME"), Variant("STR"), order};
  f->Call("AddListFieldName", a);
  EXPECT_EQ(a[3].ToString(), "ASC");
  Args l{Variant("Customer"), Variant("Select CUSTNAME From CUSTOMERS")};
  f->Call("AddListFieldFindSQL", l);
  return f;
}

TEST(NoDisplay, ShowRaisesTheReasonAndTheProcessGoesOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "-") + " / " + (c.platform ? c.platform : "-"));
    SetEnv("DISPLAY", c.display);
    SetEnv("QT_QPA_PLATFORM", c.platform);
    for (const char* progid : {"Quiran.CFind", "Quiran.CLimitFind"}) {
      ObjectPtr f = std::string(progid) == "Quiran.CFind" ? Registered() : CreateObject(progid);
      for (int again = 0; again < 2; ++again) {  // the failed Show leaves the form free: 5 again, not 400
        try {
          f->Call("Show", {});
          ADD_FAILURE() << "Show returned";
        } catch (const RuntimeError& e) {
          EXPECT_EQ(e.number(), 5);
          EXPECT_EQ(e.description(), c.error);
        }
      }
    }
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
  }
  // The filter with no field returns at once, display or none.
  ObjectPtr filter = CreateObject("Quiran.CFilter");
  EXPECT_NO_THROW(filter->Call("Show", {}));
}

// Closes the first dialog as soon as the application that Show made runs.
void CloseTheDialog() {
  QTimer::singleShot(0, [] {
    if (QWidget* d = QApplication::activeModalWidget()) d->close();
  });
}
Q_COREAPP_STARTUP_FUNCTION(CloseTheDialog)

TEST(NoDisplay, ZOffscreenNamedMakesTheApplication) {
  SetEnv("DISPLAY", nullptr);
  SetEnv("QT_QPA_PLATFORM", "offscreen");
  ObjectPtr l = CreateObject("Quiran.CLimitFind");
  l->Call("Show", {});
  ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
  auto c = std::dynamic_pointer_cast<Collection>(l->Get("FindResult").ToObject());
  EXPECT_EQ(c->Count(), 2);  // closed: one empty text per grid column
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::GTEST_FLAG(shuffle) = false;
  return RUN_ALL_TESTS();
}
