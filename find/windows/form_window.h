// The Qt windows of the dialog forms. Each window shows its form's model
// (forms/), hands the user's input to the model before every handler and
// shows the model again after it, and closes when the model has unloaded.
// Controls carry the forms' control names as object names, so that tests
// and a client's automation find them; positions are the designed ones in
// twips, turned into pixels by the screen's logical resolution.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QStyle>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "erp/grid.h"
#include "forms/condition_panel.h"
#include "forms/dialog_form.h"
#include "forms/controls.h"

namespace erp::quiran {
class StdFind;
class StdFilter;
class StdLimitFind;
}  // namespace erp::quiran

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace erp::quiran::windows {

struct PanelWidgets;

// A control's designed place in twips, found by its object name.
struct Spot {
  const char* name;
  int left, top, width, height;
};

// The base of the three windows: twips, the handler trap, key preview and
// the close box.
class FormWindow : public QDialog {
 public:
  FormWindow(DialogForm& form, QWidget* parent);

  int X(int twips) const;  // horizontal twips in pixels
  int Y(int twips) const;  // vertical twips in pixels
  void Place(QWidget* w, int left, int top, int width, int height);
  // The client area as designed, when `centre` centred on the screen (or
  // over the window it opens from); a dialog opened from one of these
  // dialogs stands offset from it, as a cascade.
  void Size(int width, int height, bool centre);
  // Every named child of `spots` that the window has, at its place.
  void PlaceAll(std::span<const Spot> spots);
  // Rows of controls, each kept at its place unless it would overlap a row
  // above it: then the row moves down, as a whole, just below that one.
  // Hidden controls take no room; rows are taken in the order of their tops.
  void StackRows(std::initializer_list<std::initializer_list<QWidget*>> rows);

  // Runs a handler of the model between taking the user's input and
  // showing the model again. Nothing leaves it: a failure the model's own
  // trap did not take ends the dialog as without a pick, kept for Show.
  void Act(const std::function<void()>& handler);
  // Shows the model; the window closes when the form has unloaded.
  virtual void Sync() = 0;
  // Watches every child for the keys the form sees first.
  void WatchKeys();

 protected:
  virtual void Collect() {}
  virtual void OnEscape() {}
  virtual void OnCloseBox() = 0;
  // A key pressed in a watched child; true when the form took it.
  virtual bool OnKeyPress(QObject* watched, int key) { return false; }
  virtual void OnFocus(QObject* watched, bool in) {}
  // Enter in a field or operator list of `panel` moves on, as Tab does;
  // true when it did.
  bool EnterMovesOn(const PanelWidgets& panel, QObject* watched, int key);

  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void SetBackColor(int32_t ole_color);

  DialogForm& form_;
  bool acting_ = false;
};

// The cells of a result grid for a table view: row 0 is the heading row,
// the rows below it are the view's rows. Nothing is copied, so a view of
// many rows costs what it paints.
class GridModel : public QAbstractTableModel {
 public:
  void Show(std::shared_ptr<ui::MemoryGrid> cells);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  std::shared_ptr<ui::MemoryGrid> cells_;
};

// The value box: the value, a lookup button shown on demand, and an input
// kind (a date box prompts for the fixed date form; a number box takes
// only what may become a number).
class ValueBoxWidget : public QWidget {
 public:
  ValueBoxWidget(QWidget* parent, const char* name);
  QLineEdit* edit;
  QToolButton* button;
  void Show(const ValueBox& box);
  void Take(ValueBox& box) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  int16_t kind_ = -1;
};

// The condition panel's controls on a window, with the hidden lists.
struct PanelWidgets {
  QComboBox* field[2];
  QComboBox* operation[2];
  ValueBoxWidget* value[2];
  QGroupBox* frame;
  QRadioButton* option[2];
  QComboBox* field_name;
  QComboBox* type[2];
  QComboBox* sql_list_index;
  QComboBox* sql_string;
  QLabel* labels[6];

  void Build(QWidget* parent);
  void Show(const ConditionPanel& p, bool line2_labels);
  void Take(ConditionPanel& p) const;
  // The line (0, 1) whose field or operator list `o` is, or -1.
  int FieldLine(const QObject* o) const;
  bool IsListEdit(const QObject* o) const;
  // Places the and/or options in the frame and hands a pick in a field
  // list and a press of a value's lookup button, with the line (0, 1), to
  // the window's handlers.
  void Attach(FormWindow& w, std::function<void(int)> field_click, std::function<void(int)> value_button);
};

// The toolbar of two buttons, Button1 with `first_icon` and Button2 the
// exit, with `captions`; a press calls `pressed` with the button (0, 1).
QToolBar* NewToolbar(FormWindow& w, QStyle::StandardPixmap first_icon, const std::string (&captions)[2],
                     std::function<void(int)> pressed);
void ShowToolbar(QToolBar* toolbar, const std::string (&captions)[2]);

// A combo box showing a list model; editable ones take typed text.
QComboBox* NewCombo(QWidget* parent, const char* name, bool editable, bool visible = true);
void ShowCombo(QComboBox* c, const ComboList& l);
void TakeCombo(const QComboBox* c, ComboList& l);

// The window of each form (find_window.cpp, filter_window.cpp,
// limit_window.cpp), and of whichever form `form` is.
std::unique_ptr<FormWindow> NewFindWindow(StdFind& form, QWidget* parent);
std::unique_ptr<FormWindow> NewFilterWindow(StdFilter& form, QWidget* parent);
std::unique_ptr<FormWindow> NewLimitWindow(StdLimitFind& form, QWidget* parent);
std::unique_ptr<FormWindow> NewWindow(DialogForm& form, QWidget* parent);

// The base of the find and filter windows: the toolbar of two buttons over
// the form's condition panel, made first and in that order (the order the
// focus takes), and the handlers the two forms share. Form is StdFind or
// StdFilter.
template <class Form>
class ConditionWindow : public FormWindow {
 public:
  // Button1 shows `first_icon`; a press calls `pressed` with the button (0, 1).
  ConditionWindow(Form& form, QWidget* parent, QStyle::StandardPixmap first_icon, std::function<void(int)> pressed)
      : FormWindow(form, parent), f_(form) {
    toolbar_ = NewToolbar(*this, first_icon, form.buttons, std::move(pressed));
    panel_.Build(this);
  }

 protected:
  // A pick in a field list and a press of a value's lookup button go to the
  // form's handlers.
  void AttachPanel() {
    panel_.Attach(*this, [this](int i) { f_.OnFieldClick(i); }, [this](int i) { f_.OnValueButton(i); });
  }
  // The title, back colour, toolbar captions and the panel's six headings.
  void ShowCaptions() {
    setWindowTitle(QString::fromStdString(f_.title));
    SetBackColor(f_.back_color);
    ShowToolbar(toolbar_, f_.buttons);
    for (int i = 0; i < 6; ++i) panel_.labels[i]->setText(QString::fromStdString(f_.labels[i]));
  }
  void OnEscape() override { f_.OnKeyUp(27); }
  void OnCloseBox() override { f_.OnClose(); }
  bool OnKeyPress(QObject* watched, int key) override { return EnterMovesOn(panel_, watched, key); }

  Form& f_;
  PanelWidgets panel_;
  QToolBar* toolbar_;
};

// A separator line from x1 to x2 at y (twips).
void PlaceLine(FormWindow& w, QWidget* line, int x1, int x2, int y);
// The hint line made as wide as its text needs (a catalog text may be
// longer than the designed box in the window's font) and the two lines to
// its right placed from x1 to x2 at y1 and y2 (twips), but never under
// the text: they start after it.
void PlaceTip(FormWindow& w, QLabel* tip, int width, QWidget* right[2], int x1, int x2, int y1, int y2);
// A separator line one pixel high, in the style's light or dark shade: a
// light line drawn one step below a dark one reads as one etched line.
QWidget* NewLine(QWidget* parent, const char* name, bool light);
// A result grid's view: no fixed column, fixed row heights (so that many
// rows cost nothing until painted), the model's selection mode.
QTableView* NewGridView(QWidget* parent, GridModel* model);
void ShowGrid(FormWindow& w, QTableView* view, GridModel* model, const ResultGrid& grid);

}  // namespace erp::quiran::windows
