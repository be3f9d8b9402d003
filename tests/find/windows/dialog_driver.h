// Driving the dialogs' windows as a user does, for the tests under the
// offscreen platform: a watchdog against a dialog left open, an act run on
// the modal dialog once it is open, and the controls found by their
// control names and pressed, chosen, typed into and double-clicked.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "erp/collection.h"
#include "erp/variant.h"

namespace dialog_driver {

using erp::Collection;
using erp::Variant;

// Closes every dialog still open when a test has waited far too long: a
// test that hangs fails instead.
struct Watchdog {
  bool fired = false;
  QTimer timer;
  Watchdog() {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      fired = true;
      while (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    timer.start(30000);
  }
  ~Watchdog() { EXPECT_FALSE(fired) << "a dialog was left open"; }
};

// Runs `act` on the modal dialog once it is open.
inline void OnDialog(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

template <class W>
W* Child(QWidget& d, const char* name) {
  W* w = d.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

inline void Press(QWidget& d, const char* button) {
  auto* bar = Child<QToolBar>(d, "Toolbar1");
  for (QAction* a : bar->actions())
    if (a->objectName() == button) a->trigger();
}

inline void Choose(QWidget& d, const char* combo, const char* text) {
  auto* c = Child<QComboBox>(d, combo);
  const int i = c->findText(text);
  ASSERT_GE(i, 0) << text;
  c->setCurrentIndex(i);
  emit c->activated(i);
}

inline void Type(QWidget& d, const char* box, const char* text) {
  Child<QLineEdit>(d, (std::string(box) + "Text").c_str())->setText(text);
}

inline QString CellText(QWidget& d, int row, int col) {
  auto* g = Child<QTableView>(d, "HFGrid1");
  return g->model()->index(row, col).data().toString();
}

inline void DoubleClick(QWidget& d, int row, int col) {
  auto* g = Child<QTableView>(d, "HFGrid1");
  const QRect r = g->visualRect(g->model()->index(row, col));
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// The pairs of a dialog's shown controls that overlap, by object name.
inline std::vector<std::string> Overlaps(QWidget& d) {
  std::vector<QWidget*> shown;
  for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  std::vector<std::string> out;
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (shown[i]->geometry().intersects(shown[j]->geometry()))
        out.push_back(shown[i]->objectName().toStdString() + "/" + shown[j]->objectName().toStdString());
  return out;
}

inline std::vector<std::string> Texts(const Variant& v) {
  auto c = std::dynamic_pointer_cast<Collection>(v.ToObject());
  std::vector<std::string> out;
  for (int32_t i = 1; c && i <= c->Count(); ++i) out.push_back(c->Item(Variant(i)).ToString());
  return out;
}

}  // namespace dialog_driver
