// What the dialog windows share (form_window.h).
#include "windows/form_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "erp/error.h"

namespace erp::quiran::windows {

// --- FormWindow ----------------------------------------------------------------

FormWindow::FormWindow(DialogForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setModal(true);
  setWindowTitle(QString::fromStdString(form.title));
}

// 1440 twips make an inch, so at 96 dpi 450 twips become 450 * 96 / 1440 = 30 pixels. Rounding to
// the nearest pixel turns 7 twips or fewer into 0 there.
int FormWindow::X(int twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }
int FormWindow::Y(int twips) const { return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0)); }

void FormWindow::Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(X(left), Y(top), X(width), Y(height));
}

// The search by name goes through nested children too, and each place counts from the found
// widget's own parent. A spot whose name matches no child is skipped.
void FormWindow::PlaceAll(std::span<const Spot> spots) {
  for (const Spot& s : spots)
    if (QWidget* w = findChild<QWidget*>(s.name)) Place(w, s.left, s.top, s.width, s.height);
}

// A true result makes eventFilter swallow the key, so Enter in a list moves the focus and reaches
// neither the list nor the dialog's own Enter handling.
bool FormWindow::EnterMovesOn(const PanelWidgets& panel, QObject* watched, int key) {
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && panel.IsListEdit(watched)) {
    focusNextChild();
    return true;
  }
  return false;
}

void FormWindow::Size(int width, int height, bool centre) {
  resize(X(width), Y(height));
  if (!centre) return;
  QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect screen_area = screen() ? screen()->availableGeometry() : QRect();
  if (dynamic_cast<FormWindow*>(over)) {
    // A dialog opened from a dialog (a nested lookup) stands down and to
    // the right of it, as a cascade, so that the one below still shows.
    QPoint at = over->frameGeometry().topLeft() + QPoint(X(450), Y(450));
    if (screen_area.isValid()) {
      // right() is the last pixel inside the area, hence the + 1. On a screen from 0 to 1919, a
      // frame 663 wide wanted at 1500 goes to 1920 - 663 = 1257. The outer max wins when the
      // dialog is larger than the screen, so its left and top edges stay in view.
      at.setX(std::max(screen_area.left(), std::min(at.x(), screen_area.right() + 1 - frameGeometry().width())));
      at.setY(std::max(screen_area.top(), std::min(at.y(), screen_area.bottom() + 1 - frameGeometry().height())));
    }
    move(at);
    return;
  }
  // With neither a parent nor a screen the area is invalid, and the position is left to the window
  // system.
  const QRect area = over ? over->frameGeometry() : screen_area;
  if (area.isValid()) move(area.center() - rect().center());
}

// The rows are reduced to their top and bottom edges, sorted, then pushed down in one pass. With
// rows at 0-44, 40-60 and 62-80, the second moves by 4 to 44-64 and the third by 2 to 64-82. A row
// never moves up, so gaps stay as designed.
void FormWindow::StackRows(std::initializer_list<std::initializer_list<QWidget*>> rows) {
  struct Row {
    std::vector<QWidget*> members;
    int top = 0, bottom = 0;
  };
  std::vector<Row> shown;
  for (const auto& r : rows) {
    Row row;
    for (QWidget* w : r) {
      // isHidden is true only for a control hidden explicitly. isVisible would be false for every
      // control until the window itself shows, and the layout also runs before that.
      if (!w || w->isHidden()) continue;
      row.top = row.members.empty() ? w->y() : std::min(row.top, w->y());
      row.bottom = row.members.empty() ? w->y() + w->height() : std::max(row.bottom, w->y() + w->height());
      row.members.push_back(w);
    }
    if (!row.members.empty()) shown.push_back(std::move(row));
  }
  // Rows with equal tops keep the caller's order, so the one listed first ends up above.
  std::stable_sort(shown.begin(), shown.end(), [](const Row& a, const Row& b) { return a.top < b.top; });
  int floor = 0;
  for (Row& row : shown) {
    const int down = std::max(0, floor - row.top);
    if (down > 0)
      for (QWidget* w : row.members) w->move(w->x(), w->y() + down);
    floor = std::max(floor, row.bottom + down);
  }
}

// Collect, the handler and Sync run as one step. If one of them throws, the rest are skipped and
// the first failure stays in the form. The window is closed at the end on both paths, once the
// form has unloaded or failed.
void FormWindow::Act(const std::function<void()>& handler) {
  // Handlers and Sync can move the focus or hide a focused control, and that comes back here
  // through OnFocus. Such nested calls are dropped, not queued; otherwise Collect would read
  // controls that are only half updated.
  if (form_.unloaded || acting_) return;
  acting_ = true;
  try {
    Collect();
    handler();
    Sync();
  } catch (...) {
    ErrState e;
    e.SetFromCurrentException();
    if (!form_.failure) form_.failure = e;
    try {
      if (!form_.unloaded) form_.EndWithoutPick();
    } catch (...) {
      // Ending a dialog that already failed has nobody else to report to.
    }
  }
  acting_ = false;
  if (form_.unloaded || form_.failure) done(0);
}

// Only the children that exist now are watched, so this must run after the last control is made.
// The search is recursive and so takes in the line edits inside the combo boxes.
void FormWindow::WatchKeys() {
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The handler decides: the window closes only if the form has unloaded by the time it returns.
// While another handler is running Act does nothing, and the close is refused.
void FormWindow::closeEvent(QCloseEvent* e) {
  if (!form_.unloaded) Act([&] { OnCloseBox(); });
  if (form_.unloaded) e->accept();
  else e->ignore();
}

// Esc is the form's own key: the dialog must not end itself on it.
void FormWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void FormWindow::keyReleaseEvent(QKeyEvent* e) {
  // A held key sends repeated releases; only the real one counts. Acting on the press instead
  // could leave its release to the dialog below, which also acts on Esc.
  if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
    Act([&] { OnEscape(); });
    return;
  }
  QDialog::keyReleaseEvent(e);
}

// Events of the watched children pass here before the child sees them. Returning true stops them;
// the rest go on to the child as usual.
bool FormWindow::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) {
        Act([&] { OnEscape(); });
        // Stopping the release here keeps it from travelling up to keyReleaseEvent, which would
        // run OnEscape a second time.
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Escape) return true;  // the release is the form's
      if (OnKeyPress(watched, k->key())) return true;
      break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      auto* f = static_cast<QFocusEvent*>(e);
      // Opening a combo box's list takes the focus with the popup reason. That is not leaving the
      // field, so the form is not told.
      if (f->reason() != Qt::PopupFocusReason) OnFocus(watched, e->type() == QEvent::FocusIn);
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, e);
}

void FormWindow::SetBackColor(int32_t ole_color) {
  if (ole_color < 0) return;  // a system colour: the style's own
  QPalette p = palette();
  // The red byte is the lowest, then green, then blue: 0xC0FFFF gives red 255, green 255, blue
  // 192.
  p.setColor(QPalette::Window, QColor(ole_color & 0xFF, (ole_color >> 8) & 0xFF, (ole_color >> 16) & 0xFF));
  setPalette(p);
  setAutoFillBackground(true);
}

// --- GridModel -------------------------------------------------------------------

void GridModel::Show(std::shared_ptr<ui::MemoryGrid> cells) {
  // The swap stands between the two reset calls so that attached views drop their old indexes and
  // counts. A reset also clears the selection.
  beginResetModel();
  cells_ = std::move(cells);
  endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // The heading row is not counted: 11 stored rows give 10. A grid with no rows at all gives 0
  // rather than -1, and a valid parent gives 0 because table cells have no children.
  return parent.isValid() || !cells_ || cells_->rows() == 0 ? 0 : cells_->rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !cells_ ? 0 : cells_->cols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !cells_ || !index.isValid()) return {};
  // Model row 0 is stored row 1, the first below the headings.
  return QString::fromStdString(cells_->text(index.row() + 1, index.column()));
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || o != Qt::Horizontal || !cells_ || cells_->rows() == 0) return {};
  return QString::fromStdString(cells_->text(0, section));
}

// --- ValueBoxWidget ----------------------------------------------------------------

ValueBoxWidget::ValueBoxWidget(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  edit = new QLineEdit(this);
  edit->setObjectName(QString(name) + "Text");
  button = new QToolButton(this);
  button->setObjectName(QString(name) + "Button");
  button->setText("...");
  button->hide();
  setFocusProxy(edit);
}

void ValueBoxWidget::resizeEvent(QResizeEvent*) {
  // Visibility is asked relative to this box, so the answer holds even before the window is shown.
  // A shown button is a square as wide as the box is high; otherwise the edit takes the full
  // width.
  const int b = button->isVisibleTo(this) ? height() : 0;
  edit->setGeometry(0, 0, width() - b, height());
  button->setGeometry(width() - b, 0, b, height());
}

// The text a box shows for its value: nothing for no value (a date box
// that reads "1900/01/01" shows empty).
static QString Shown(const ValueBox& box) {
  // Show and Take both use this text, which is how Take can tell an edited box from an untouched
  // one.
  if (box.value.IsEmpty() || box.value.IsNull()) return {};
  if (box.value.IsDate()) return QString::fromStdString(box.Text());
  return QString::fromStdString(box.value.ToString());
}

void ValueBoxWidget::Show(const ValueBox& box) {
  const QString text = Shown(box);
  // Setting equal text again would lose the user's cursor position, selection and undo steps at
  // every Sync.
  if (edit->text() != text) edit->setText(text);
  // The kind starts at -1, so the first Show of any other kind sets up the prompt and the
  // validator; later ones do so only on a change.
  if (kind_ != box.input_kind) {
    kind_ = box.input_kind;
    edit->setPlaceholderText(kind_ == 2 ? "YYYY/MM/DD" : "");
    edit->setValidator(nullptr);
    if (kind_ == 4) {
      // Group separators pass the keystroke check; the builder refuses a
      // value holding one with its input error, as any other non-number.
      auto* v = new QDoubleValidator(edit);
      // The C locale makes the decimal sign a point whatever the user's settings are.
      v->setLocale(QLocale::c());
      edit->setValidator(v);
    }
  }
  button->setVisible(box.lookup_button);
  setEnabled(box.enabled);
  setVisible(box.visible);
  // Showing or hiding the button does not resize the box, so the inner layout is redone by hand.
  // The override ignores its argument, which is why null will do.
  resizeEvent(nullptr);
}

void ValueBoxWidget::Take(ValueBox& box) const {
  // A box the user left as it was keeps its value (a date stays a date).
  const QString t = edit->text();
  // Edited text is stored as a string whatever the input kind, and a cleared box as an empty
  // string.
  if (t != Shown(box)) box.value = Variant(t.toStdString());
}

// --- PanelWidgets ------------------------------------------------------------------

QComboBox* NewCombo(QWidget* parent, const char* name, bool editable, bool visible) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(editable);
  // By default Enter in an editable combo box adds the typed text to its list, which would then no
  // longer match the model's items.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setVisible(visible);
  return c;
}

void ShowCombo(QComboBox* c, const ComboList& l) {
  // The items are rebuilt only when their count or a text differs from the model's.
  bool same = c->count() == l.count();
  for (int i = 0; same && i < l.count(); ++i) same = c->itemText(i).toStdString() == l.items[i];
  if (!same) {
    c->clear();
    for (const std::string& item : l.items) c->addItem(QString::fromStdString(item));
  }
  // The index goes first because it writes its item's text into the edit; set afterwards, it would
  // overwrite text the user typed.
  c->setCurrentIndex(l.index);
  if (c->isEditable()) c->setEditText(QString::fromStdString(l.text));
  c->setEnabled(l.enabled);
  // A visible list is not shown here, so the combo boxes created hidden stay hidden whatever the
  // model says.
  if (!l.visible) c->hide();
}

void TakeCombo(const QComboBox* c, ComboList& l) {
  const std::string text = c->currentText().toStdString();
  const int i = c->currentIndex();
  // The current index can outlive an edit: pick "Name", shorten it to "Nam", and the index still
  // points at "Name". Only matching text counts as a choice; anything else is taken as typed.
  if (i >= 0 && c->itemText(i).toStdString() == text) l.Choose(i);
  else l.SetText(text);
}

void PanelWidgets::Build(QWidget* parent) {
  static const char* kField[] = {"cboField1", "cboField2"};
  static const char* kOperation[] = {"cboOperation1", "cboOperation2"};
  static const char* kValue[] = {"txtValue1", "txtValue2"};
  static const char* kType[] = {"cboFieldType1", "cboFieldType2"};
  static const char* kLabel[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
  for (int i = 0; i < 6; ++i) {
    labels[i] = new QLabel(parent);
    labels[i]->setObjectName(kLabel[i]);
  }
  for (int i = 0; i < 2; ++i) {
    field[i] = NewCombo(parent, kField[i], true);
    operation[i] = NewCombo(parent, kOperation[i], true);
    value[i] = new ValueBoxWidget(parent, kValue[i]);
  }
  frame = new QGroupBox(parent);
  frame->setObjectName("Frame1");
  frame->setFlat(true);
  frame->setAutoFillBackground(false);
  static const char* kOption[] = {"And", "Or"};
  for (int i = 0; i < 2; ++i) {
    option[i] = new QRadioButton(kOption[i], frame);
    option[i]->setObjectName("Option1");
    // Both options share one object name, so this property tells them apart.
    option[i]->setProperty("index", i);
  }
  field_name = NewCombo(parent, "cboFieldName", false, false);
  for (int i = 0; i < 2; ++i) type[i] = NewCombo(parent, kType[i], false, false);
  sql_list_index = NewCombo(parent, "cboSQLListIndex", false, false);
  sql_string = NewCombo(parent, "cboSQLString", false, false);
}

void PanelWidgets::Show(const ConditionPanel& p, bool line2_labels) {
  for (int i = 0; i < 2; ++i) {
    ShowCombo(field[i], p.field[i]);
    ShowCombo(operation[i], p.operation[i]);
    ShowCombo(type[i], p.type[i]);
    value[i]->Show(p.value[i]);
  }
  for (int i = 3; i < 6; ++i) labels[i]->setVisible(line2_labels);
  ShowCombo(field_name, p.field_name);
  ShowCombo(sql_list_index, p.sql_list_index);
  ShowCombo(sql_string, p.sql_string);
  // The options share a parent and exclude each other, so checking one clears the other.
  option[p.or_chosen ? 1 : 0]->setChecked(true);
  for (QRadioButton* o : option) o->setEnabled(p.options_enabled);
  frame->setVisible(p.frame_visible);
}

// The hidden lists are not read back, since the user cannot change them.
void PanelWidgets::Take(ConditionPanel& p) const {
  for (int i = 0; i < 2; ++i) {
    TakeCombo(field[i], p.field[i]);
    TakeCombo(operation[i], p.operation[i]);
    value[i]->Take(p.value[i]);
  }
  p.or_chosen = option[1]->isChecked();
}

int PanelWidgets::FieldLine(const QObject* o) const {
  // Events may come from the combo box or from the line edit inside it, so both are compared. An
  // operator list gives -1.
  for (int i = 0; i < 2; ++i)
    if (o == field[i] || o == field[i]->lineEdit()) return i;
  return -1;
}

bool PanelWidgets::IsListEdit(const QObject* o) const {
  for (int i = 0; i < 2; ++i)
    if (o == field[i] || o == field[i]->lineEdit() || o == operation[i] || o == operation[i]->lineEdit()) return true;
  return false;
}

void PanelWidgets::Attach(FormWindow& w, std::function<void(int)> field_click,
                          std::function<void(int)> value_button) {
  // These places count from the frame's corner, not the window's.
  option[0]->setGeometry(w.X(120), w.Y(150), w.X(1300), w.Y(300));
  option[1]->setGeometry(w.X(1700), w.Y(150), w.X(1300), w.Y(300));
  for (int i = 0; i < 2; ++i) {
    // The activated signal comes only from a pick by the user, so ShowCombo can set the index
    // without starting a handler. The callback and line number are captured by copy because they
    // must outlive this call.
    QObject::connect(field[i], &QComboBox::activated, &w,
                     [&w, field_click, i](int) { w.Act([&] { field_click(i); }); });
    QObject::connect(value[i]->button, &QToolButton::clicked, &w,
                     [&w, value_button, i] { w.Act([&] { value_button(i); }); });
  }
}

// --- the toolbar ---

QToolBar* NewToolbar(FormWindow& w, QStyle::StandardPixmap first_icon, const std::string (&captions)[2],
                     std::function<void(int)> pressed) {
  auto* toolbar = new QToolBar(&w);
  toolbar->setObjectName("Toolbar1");
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (int b = 0; b < 2; ++b) {
    QAction* a = toolbar->addAction(w.style()->standardIcon(b == 0 ? first_icon : QStyle::SP_DialogCloseButton),
                                    QString::fromStdString(captions[b]));
    a->setObjectName(b == 0 ? "Button1" : "Button2");
    // The press is passed on as it is, so `pressed` must itself go through Act to get the input
    // taken and failures caught.
    QObject::connect(a, &QAction::triggered, &w, [pressed, b] { pressed(b); });
  }
  return toolbar;
}

void ShowToolbar(QToolBar* toolbar, const std::string (&captions)[2]) {
  const QList<QAction*> actions = toolbar->actions();
  for (int b = 0; b < 2 && b < actions.size(); ++b) actions[b]->setText(QString::fromStdString(captions[b]));
}

// --- lines and grids ------------------------------------------------------------------

QWidget* NewLine(QWidget* parent, const char* name, bool light) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Plain);
  f->setLineWidth(1);
  QPalette p = f->palette();
  p.setColor(QPalette::WindowText, p.color(light ? QPalette::Light : QPalette::Dark));
  f->setPalette(p);
  f->lower();  // under the hint line that it runs beside
  return f;
}

void PlaceLine(FormWindow& w, QWidget* line, int x1, int x2, int y) {
  // The height is one real pixel at any resolution.
  line->setGeometry(w.X(x1), w.Y(y), w.X(x2 - x1), 1);
}

// The tip must already be at its final x. At 96 dpi, with the tip at pixel 36, a designed width of
// 266 and text 300 wide, the text ends at 36 + 300 + 4 = 340. The tip grows to 304, and lines
// designed from 261 to 724 run from 340 to 724.
void PlaceTip(FormWindow& w, QLabel* tip, int width, QWidget* right[2], int x1, int x2, int y1, int y2) {
  const int text_end = tip->x() + tip->fontMetrics().horizontalAdvance(tip->text()) + w.X(60);
  tip->resize(std::max(w.X(width), text_end - tip->x()), tip->height());
  const int from = std::max(w.X(x1), text_end);
  // Text reaching past x2 leaves lines of zero width, not negative ones.
  const int to = std::max(w.X(x2), from);
  right[0]->setGeometry(from, w.Y(y1), to - from, 1);
  right[1]->setGeometry(from, w.Y(y2), to - from, 1);
}

QTableView* NewGridView(QWidget* parent, GridModel* model) {
  auto* v = new QTableView(parent);
  v->setObjectName("HFGrid1");
  // The view does not take ownership of the model, so the caller keeps it alive.
  v->setModel(model);
  v->verticalHeader()->hide();
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
  v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setWordWrap(false);
  return v;
}

void ShowGrid(FormWindow& w, QTableView* view, GridModel* model, const ResultGrid& grid) {
  // The model comes first because a width can only be set on a column the view already has.
  // Columns with no stored width, or one of 0 or less, keep the view's own.
  model->Show(grid.cells);
  for (int c = 0; c < grid.cols() && c < static_cast<int>(grid.col_widths.size()); ++c)
    if (grid.col_widths[c] > 0) view->setColumnWidth(c, w.X(grid.col_widths[c]));
  view->setSelectionBehavior(grid.selection_mode == 1   ? QAbstractItemView::SelectRows
                             : grid.selection_mode == 2 ? QAbstractItemView::SelectColumns
                                                        : QAbstractItemView::SelectItems);
}

}  // namespace erp::quiran::windows
