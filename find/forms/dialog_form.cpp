// The shared parts of the dialog forms (dialog_form.h).
#include "forms/dialog_form.h"

#include <mutex>

#include "erp/registry.h"

namespace erp::quiran {
namespace {

std::mutex runner_mu;
ModalRunner& Runner() {
  static ModalRunner r;
  return r;
}

}  // namespace

#ifdef QUIRAN_WINDOWS
void RunWindow(DialogForm& form);  // windows/runner.cpp
#endif

void DialogForm::InitObjects() {
  ObjectPtr msg = CreateObject("Tessaly.ErrMsg");
  ObjectPtr sys = CreateObject("Kernwal.CSystem");
  msg->Let("Language", Variant(language));
  sys->Let("ConnectionString", Variant(connect_string));
  sys->Let("DatabaseName", Variant(database_kind));
  sys->Let("Language", Variant(language));
  errmsg = std::move(msg);
  system = std::move(sys);
}

std::string DialogForm::CatalogText(const char* member) const { return errmsg->Get(member).ToString(); }

void DialogForm::Handle(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ErrState e;
    e.SetFromCurrentException();
    failure = e;
    try {
      EndWithoutPick();
    } catch (...) {
      // Ending a dialog that already failed has nobody else to report to.
    }
  }
}

void DialogForm::RaiseFailure() {
  if (!failure) return;
  ErrState e = *failure;
  failure.reset();
  Raise(static_cast<int32_t>(e.number), e.description);
}

void SetModalRunner(ModalRunner runner) {
  std::lock_guard<std::mutex> lock(runner_mu);
  Runner() = std::move(runner);
}

void RunModal(DialogForm& form) {
  ModalRunner runner;
  {
    std::lock_guard<std::mutex> lock(runner_mu);
    runner = Runner();
  }
#ifdef QUIRAN_WINDOWS
  if (!runner) runner = RunWindow;
#endif
  if (form.shown) Raise(400, "Form already displayed; can't show modally");
  if (!runner)
    Raise(kErrInvalidCall,
          "The dialog cannot be shown: no display is available");
  form.unloaded = false;
  form.shown = true;
  try {
    runner(form);
  } catch (...) {
    form.shown = false;  // a window that could not open leaves the form free to be shown again
    throw;
  }
  form.shown = false;
  form.RaiseFailure();
}

}  // namespace erp::quiran
