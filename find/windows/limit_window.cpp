// The limited-choice form's window: a hint line and the grid, in which a
// single click picks a row.
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTableView>

#include "forms/std_limit_find.h"
#include "windows/form_window.h"

namespace erp::quiran::windows {
namespace {

class LimitWindow : public FormWindow {
 public:
  LimitWindow(StdLimitFind& form, QWidget* parent) : FormWindow(form, parent), f_(form) {
    tip_ = new QLabel(this);
    tip_->setObjectName("lblTip");
    tip_->setAutoFillBackground(true);
    // Line1 and Line3 run one step below Line2 and Line4.
    for (int i = 0; i < 4; ++i) lines_[i] = NewLine(this, ("Line" + std::to_string(i + 1)).c_str(), i % 2 == 0);
    grid_ = NewGridView(this, &model_);
    Size(9870, 6150, false);  // placed where the window system puts new windows
    Place(tip_, 540, 90, 3990, 255);
    PlaceLine(*this, lines_[0], 0, 440, 225);
    PlaceLine(*this, lines_[1], 0, 440, 210);
    Place(grid_, 60, 450, 9780, 5550);
    // A click anywhere in the grid picks: on a cell, that cell's row; in
    // the empty part, the current one.
    grid_->viewport()->installEventFilter(this);
    // A click on a heading is a click in the grid too: it selects the
    // whole column, from the first row, and picks that row.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
      Act([this, c] {
        f_.grid.SelectColumn(c);
        f_.OnGridClick();
      });
    });
    Sync();
    ShowGrid(*this, grid_, &model_, f_.grid);
    WatchKeys();
  }

  void Sync() override {
    setWindowTitle(QString::fromStdString(f_.title));
    SetBackColor(f_.back_color);
    tip_->setText(QString::fromStdString(f_.tip));
    PlaceTip(*this, tip_, 3990, lines_ + 2, 3915, 10855, 210, 195);
  }

 protected:
  void OnCloseBox() override { f_.OnClose(); }  // no Esc: the key is swallowed
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == grid_->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      const QModelIndex at = grid_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
      Act([this, at] {
        if (at.isValid()) {
          f_.grid.row = at.row() + 1;
          f_.grid.col = at.column();
        }
        f_.OnGridClick();
      });
      return true;
    }
    return FormWindow::eventFilter(watched, e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QDialog::resizeEvent(e);
    if (width() <= X(4000)) return;
    const int top = grid_->y();
    const int h = height() - top > Y(1000) ? height() - top : grid_->height();
    grid_->setGeometry(0, top, width() > 0 ? width() : grid_->width(), h);
  }

 private:
  StdLimitFind& f_;
  QLabel* tip_;
  QWidget* lines_[4];
  QTableView* grid_;
  GridModel model_;
};

}  // namespace

std::unique_ptr<FormWindow> NewLimitWindow(StdLimitFind& form, QWidget* parent) {
  return std::make_unique<LimitWindow>(form, parent);
}

}  // namespace erp::quiran::windows
