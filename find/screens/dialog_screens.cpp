// Pictures of the dialogs on a demo database, as a client shows them: the
// find dialog with its rows, the filter dialog with two condition lines, a
// nested lookup over the find dialog, and the limited choice. Each dialog
// is driven from a timer once it is open, drawn into a PNG and closed.
//   dialog_screens <connection string> <output folder>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "erp/error.h"
#include "erp/registry.h"

using namespace erp;

namespace {

std::string out_dir;
int saved = 0;

// The dialog and every dialog open over it, drawn where they stand.
void Save(QWidget& d, const char* name) {
  std::vector<QWidget*> shown{&d};
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &d && w->isVisible() && w->parentWidget() == &d) shown.push_back(w);
  QRect area;
  for (QWidget* w : shown) area |= w->geometry();
  QPixmap canvas(area.size());
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  p.setPen(Qt::darkGray);
  for (QWidget* w : shown) {
    const QPoint at = w->geometry().topLeft() - area.topLeft();
    p.drawPixmap(at, w->grab());
    p.drawRect(QRect(at, w->size()).adjusted(0, 0, -1, -1));
  }
  p.end();
  const std::string path = out_dir + "/" + name + ".png";
  if (canvas.save(QString::fromStdString(path))) {
    ++saved;
    std::printf("%s\n", path.c_str());
  } else {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

void OnDialog(std::function<void(QWidget&)> act) {
  QTimer::singleShot(50, [act] {
    if (QWidget* d = QApplication::activeModalWidget()) act(*d);
  });
}

void Choose(QWidget& d, const char* combo, const char* text) {
  auto* c = d.findChild<QComboBox*>(combo);
  const int i = c->findText(text);
  c->setCurrentIndex(i);
  emit c->activated(i);
}

void Type(QWidget& d, const char* box, const char* text) {
  d.findChild<QLineEdit*>(QString(box) + "Text")->setText(text);
}

ObjectPtr PartsFind(const std::string& cs) {
  ObjectPtr f = CreateObject("Quiran.CFind");
  f->Let("Language", Variant("Unicode"));
  f->Let("SystemDatabase", Variant("MSSQLSERVER"));
  f->Let("ConnectString", Variant(cs));
  f->Let("ShortSQLString", Variant("Select PARTNO, PARTNM, UNITNM, MTYPESN From PARTS"));
  for (auto [display, column, type] : {std::tuple{"Part", "PARTNO", "STR"}, {"Name", "PARTNM", "STR"},
                                       {"Unit", "UNITNM", "STR"}, {"Type", "MTYPESN", "NUM"}}) {
    Args a{Variant(display), Variant(column), Variant(type)};
    f->Call("AddListFieldName", a);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dialog_screens <connection string> <output folder>\n");
    return 2;
  }
  const std::string cs = argv[1];
  out_dir = argv[2];
  QApplication app(argc, argv);
  try {
    {  // the find dialog with every part
      ObjectPtr f = PartsFind(cs);
      f->Let("InitFindValue", Variant("EXECUTE"));
      OnDialog([](QWidget& d) {
        Save(d, "find");
        d.close();
      });
      f->Call("Show", {});
    }
    {  // the filter dialog with two lines joined by Or
      ObjectPtr f = CreateObject("Quiran.CFilter");
      f->Let("Language", Variant("Unicode"));
      f->Let("SystemDatabase", Variant("MSSQLSERVER"));
      f->Let("ConnectString", Variant(cs));
      for (auto [display, column, type] : {std::tuple{"Name", "PARTNM", "STR"}, {"Type", "MTYPESN", "NUM"}}) {
        Args a{Variant(display), Variant(column), Variant(type)};
        f->Call("AddListFieldName", a);
      }
      OnDialog([](QWidget& d) {
        Type(d, "txtValue1", "bike");
        Choose(d, "cboField2", "Type");
        d.findChild<QComboBox*>("cboOperation2")->setEditText(">=");
        Type(d, "txtValue2", "2");
        d.findChildren<QRadioButton*>("Option1")[1]->setChecked(true);
        Save(d, "filter");
        d.close();
      });
      f->Call("Show", {});
    }
    {  // a lookup from the part line, open over the find dialog
      ObjectPtr f = PartsFind(cs);
      Args lookup{Variant("Part"), Variant("Select PARTNO, PARTNM From PARTS")};
      f->Call("AddListFieldFindSQL", lookup);
      OnDialog([](QWidget& d) {
        OnDialog([&d](QWidget& nested) {
          Save(d, "lookup");
          nested.close();
        });
        d.findChild<QToolButton*>("txtValue1Button")->click();
        d.close();
      });
      f->Call("Show", {});
    }
    {  // the limited choice
      ObjectPtr l = CreateObject("Quiran.CLimitFind");
      l->Let("Language", Variant("Unicode"));
      OnDialog([](QWidget& d) {
        Save(d, "limit");
        d.close();
      });
      l->Call("Show", {});
    }
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "error %d: %s\n", static_cast<int>(e.number()), e.description().c_str());
    return 1;
  }
  return saved == 4 ? 0 : 1;
}
