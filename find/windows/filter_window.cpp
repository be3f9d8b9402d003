// The filter form's window: the condition lines under a toolbar with OK
// and exit, and a line that shows an input error.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "forms/std_filter.h"
#include "windows/form_window.h"

namespace erp::quiran::windows {
namespace {

// Shows the filter form as a window and passes toolbar, focus and resize events to it. State
// travels both ways: Sync copies captions, condition lines and the error text from the form to the
// widgets, and Collect takes the entered conditions back into the form's panel.
constexpr int kWidth = 8385, kHeight = 3945;
// Each entry is a name, then left, top, width and height in the form's own units. cboField1 starts
// at 1365 and is 1875 wide, so it ends at 3240, just before cboOperation1 at 3255.
constexpr Spot kSpots[] = {
    {"Label1", 1380, 945, 1800, 255},         {"Label2", 3270, 945, 1100, 255},
    {"Label3", 4470, 945, 2100, 255},         {"cboField1", 1365, 1230, 1875, 360},
    {"cboOperation1", 3255, 1230, 1095, 360}, {"txtValue1", 4410, 1230, 2190, 375},
    {"Frame1", 2310, 1680, 3255, 495},        {"Label4", 1425, 2220, 1800, 255},
    {"Label5", 3270, 2235, 1100, 255},        {"Label6", 4485, 2235, 2100, 255},
    {"cboField2", 1365, 2520, 1875, 360},     {"cboOperation2", 3255, 2520, 1095, 360},
    {"txtValue2", 4380, 2550, 2190, 375},     {"lblError", 1365, 3120, 6600, 600},
};

class FilterWindow : public ConditionWindow<StdFilter> {
 public:
  // The toolbar callback counts buttons from 0 while OnToolbar knows OK as 1, hence b + 1.
  FilterWindow(StdFilter& form, QWidget* parent)
      : ConditionWindow(form, parent, QStyle::SP_DialogOkButton,
                        [this](int b) { Act([this, b] { f_.OnToolbar(b + 1); }); }) {
    error_ = new QLabel(this);
    // The same name as the label's entry in kSpots, set before PlaceAll runs.
    error_->setObjectName("lblError");
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #a00000");
    Size(kWidth, kHeight, true);
    Place(toolbar_, 0, 0, kWidth, 660);
    PlaceAll(kSpots);
    AttachPanel();
    Sync();
    WatchKeys();
  }

  void Sync() override {
    ShowCaptions();
    panel_.Show(f_.panel, f_.panel.field[1].visible);
    error_->setText(QString::fromStdString(f_.error_text));
  }

 protected:
  void Collect() override { panel_.Take(f_.panel); }
  void OnFocus(QObject* watched, bool in) override {
    const int line = panel_.FieldLine(watched);
    // A negative line means the widget is no field box. Focus lost while the window is not visible
    // is ignored too, so hiding it starts no handler.
    if (line >= 0 && !in && isVisible()) Act([this, line] { f_.OnFieldLostFocus(line); });
  }
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    // Sets toolbar_height back to 660 before the next line reads it: the toolbar follows the
    // window's width but keeps its height.
    f_.OnResize();
    toolbar_->setGeometry(0, 0, width(), Y(f_.toolbar_height));
  }

 private:
  QLabel* error_;
};

}  // namespace

std::unique_ptr<FormWindow> NewFilterWindow(StdFilter& form, QWidget* parent) {
  return std::make_unique<FilterWindow>(form, parent);
}

}  // namespace erp::quiran::windows
