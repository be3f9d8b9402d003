// The window system's modal runner: the form's window, modal over the
// dialog it opens from, on the dialogs' application (application.h).
#include <QApplication>

#include "erp/error.h"
#include "forms/std_filter.h"
#include "forms/std_find.h"
#include "forms/std_limit_find.h"
#include "windows/application.h"
#include "windows/form_window.h"

namespace erp::quiran {

std::unique_ptr<windows::FormWindow> windows::NewWindow(DialogForm& form, QWidget* parent) {
  if (auto* f = dynamic_cast<StdFind*>(&form)) return NewFindWindow(*f, parent);
  if (auto* f = dynamic_cast<StdFilter*>(&form)) return NewFilterWindow(*f, parent);
  if (auto* f = dynamic_cast<StdLimitFind*>(&form)) return NewLimitWindow(*f, parent);
  Raise(kErrInvalidCall, "The dialog cannot be shown: the form has no window");
}

// Used by RunModal when no other runner is installed.
void RunWindow(DialogForm& form) {
  windows::DialogApplication();
  std::unique_ptr<windows::FormWindow> w = windows::NewWindow(form, QApplication::activeModalWidget());
  if (!form.unloaded) w->exec();
}

}  // namespace erp::quiran
