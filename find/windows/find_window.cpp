// The find form's window: the condition lines, the order list, the toolbar
// with find and exit, the result grid and the status bar.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "forms/std_find.h"
#include "windows/form_window.h"

namespace erp::quiran::windows {
namespace {

// The designed client area and places, in twips, for two lines.
constexpr int kWidth = 9945, kHeight = 7275;
constexpr Spot kSpots[] = {
    {"Label1", 75, 900, 1800, 255},        {"Label2", 1965, 900, 1100, 255},
    {"Label3", 3165, 900, 2100, 255},      {"cboField1", 60, 1185, 1875, 360},
    {"cboOperation1", 1950, 1185, 1095, 360}, {"txtValue1", 3150, 1170, 2190, 375},
    {"Label7", 5655, 855, 1365, 255},      {"cboOrder", 5640, 1170, 1650, 360},
    {"Frame1", 1050, 1590, 3255, 495},     {"Label4", 120, 2115, 1800, 255},
    {"Label5", 1965, 2130, 1100, 255},     {"Label6", 3180, 2130, 2100, 255},
    {"cboField2", 60, 2415, 1875, 360},    {"cboOperation2", 1950, 2415, 1095, 360},
    {"txtValue2", 3120, 2430, 2190, 375},  {"lblTip", 540, 3015, 3990, 255},
    {"HFGrid1", 60, 3375, 9780, 3435},     {"sBarStatus", 0, 6900, 9945, 375},
};

class FindWindow : public ConditionWindow<StdFind> {
 public:
  FindWindow(StdFind& form, QWidget* parent)
      : ConditionWindow(form, parent, QStyle::SP_FileDialogContentsView, [this](int b) {
          grid_dirty_ = b == 0;
          Act([this, b] { f_.OnToolbar(b + 1); });
        }) {
    label7_ = new QLabel(this);
    label7_->setObjectName("Label7");
    order_ = NewCombo(this, "cboOrder", true);
    order_direction_ = NewCombo(this, "cboOrderDirection", false, false);
    tip_ = new QLabel(this);
    tip_->setObjectName("lblTip");
    tip_->setAutoFillBackground(true);
    // Line1 and Line3 run one step below Line2 and Line4.
    for (int i = 0; i < 4; ++i) lines_[i] = NewLine(this, ("Line" + std::to_string(i + 1)).c_str(), i % 2 == 0);
    grid_ = NewGridView(this, &model_);
    status_ = new QStatusBar(this);
    status_->setObjectName("sBarStatus");
    status_->setSizeGripEnabled(false);
    panel1_ = new QLabel(status_);
    panel1_->setObjectName("Panel1");
    status_->addWidget(panel1_, 1);

    Size(kWidth, kHeight, true);
    Place(toolbar_, 0, 0, kWidth, 660);
    AttachPanel();
    connect(order_, &QComboBox::activated, this, [this](int) {
      grid_dirty_ = true;
      Act([this] { f_.OnOrderClick(); });
    });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
      Act([this, at] {
        f_.grid.row = at.row() + 1;
        f_.grid.col = at.column();
        f_.OnGridDblClick();
      });
    });
    // A click on a column heading selects the whole column: the grid's
    // row goes to the first data row and the selection to the last one.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
      grid_dirty_ = true;
      Act([this, c] {
        f_.grid.SelectColumn(c);
        f_.OnGridSelChange();
      });
    });
    Sync();
    WatchKeys();
  }

  void Sync() override {
    ShowCaptions();
    label7_->setText(QString::fromStdString(f_.labels[6]));
    tip_->setText(QString::fromStdString(f_.tip));
    panel_.Show(f_.panel, f_.line2_labels_visible);
    ShowCombo(order_, f_.order);
    ShowCombo(order_direction_, f_.order_direction);
    panel1_->setText(QString::fromStdString(f_.status));
    const LayoutKey key{f_.tip_top, f_.grid.top, f_.tip};
    if (!(key == layout_)) {
      layout_ = key;
      Layout();
    }
    // The grid changes only by a search; showing it again would lose the
    // user's place.
    if (grid_dirty_) {
      ShowGrid(*this, grid_, &model_, f_.grid);
      grid_dirty_ = false;
    }
  }

 protected:
  void Collect() override {
    panel_.Take(f_.panel);
    TakeCombo(order_, f_.order);
  }
  void OnFocus(QObject* watched, bool in) override {
    const int line = panel_.FieldLine(watched);
    if (line < 0 || !isVisible()) return;
    if (in && line == 0) Act([this] { f_.OnField1GotFocus(); });
    if (!in) Act([this, line] { f_.OnFieldLostFocus(line); });
  }
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    Relayout();
  }

 private:
  // What the places of the controls depend on: the layout's hint and grid
  // tops, and the hint's text (its lines start after it).
  struct LayoutKey {
    int tip_top = -1, grid_top = -1;
    std::string tip;
    bool operator==(const LayoutKey&) const = default;
  };

  // The controls at their designed places in the layout in force (the
  // one-line layout moves the hint, its lines and the grid up), then every
  // row that those places leave overlapping the row above moved down just
  // below it: in the one-line layout the hint stands where the headings
  // of line 1 begin.
  void Layout() {
    PlaceAll(kSpots);
    const bool one_line = !f_.line2_labels_visible;
    tip_->move(tip_->x(), Y(f_.tip_top));
    PlaceLine(*this, lines_[0], 0, 440, one_line ? 800 : 3150);
    PlaceLine(*this, lines_[1], 0, 440, one_line ? 785 : 3135);
    PlaceTip(*this, tip_, 3990, lines_ + 2, 3915, 10855, one_line ? 800 : 3135, one_line ? 785 : 3120);
    grid_->move(grid_->x(), Y(f_.grid.top ? f_.grid.top : 3375));
    const PanelWidgets& p = panel_;
    StackRows({{toolbar_},
               {tip_, lines_[0], lines_[1], lines_[2], lines_[3]},
               {p.labels[0], p.labels[1], p.labels[2], label7_},
               {p.field[0], p.operation[0], p.value[0], order_},
               {p.frame},
               {p.labels[3], p.labels[4], p.labels[5]},
               {p.field[1], p.operation[1], p.value[1]},
               {grid_}});
    Relayout();
  }

  // Only a form wider than 4000 twips is laid out again: the toolbar and
  // the status bar take the width, the grid the rest of the height.
  void Relayout() {
    if (width() <= X(4000)) return;
    const int inner_w = width(), inner_h = height(), status_h = Y(375);
    toolbar_->setGeometry(0, 0, inner_w, Y(660));
    status_->setGeometry(0, inner_h - status_h, inner_w, status_h);
    int grid_h = grid_->height();
    const int top = grid_->y();
    if (inner_h - top - status_h - Y(660) > Y(1000)) grid_h = inner_h - top - status_h;
    grid_->setGeometry(0, top, inner_w > 0 ? inner_w : grid_->width(), grid_h);
  }

  QLabel *label7_, *tip_, *panel1_;
  QComboBox *order_, *order_direction_;
  QWidget* lines_[4];
  QTableView* grid_;
  GridModel model_;
  QStatusBar* status_;
  LayoutKey layout_;
  bool grid_dirty_ = true;
};

}  // namespace

std::unique_ptr<FormWindow> NewFindWindow(StdFind& form, QWidget* parent) {
  return std::make_unique<FindWindow>(form, parent);
}

}  // namespace erp::quiran::windows
