// What the three dialog forms share: their settings, their own catalog and
// services objects, the title and back colour, and the trap of their event
// handlers. A handler never lets a failure out (it would leave the window
// system's event loop): an input error shows in the dialog, which stays
// open; any other failure ends the dialog as without a pick and is kept,
// and Show raises it to the client when the modal loop returns.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "erp/error.h"
#include "erp/object.h"

namespace erp::quiran {

class DialogForm {
 public:
  virtual ~DialogForm() = default;

  std::string language;       // Language
  std::string database_kind;  // ODatabase
  std::string connect_string; // ConnectString
  std::string title;          // the form's caption
  int32_t back_color = 0;
  bool shown = false;         // visible as the modal dialog
  bool unloaded = false;      // ended since it was last shown

  ObjectPtr errmsg;  // Tessaly.ErrMsg
  ObjectPtr system;  // Kernwal.CSystem

  // The failure that ended the dialog from inside a handler.
  std::optional<ErrState> failure;

  // InitObjects: the catalog and services objects by ProgID, given the
  // form's language, connection string and database kind.
  void InitObjects();
  // A text of the form's catalog.
  std::string CatalogText(const char* member) const;

  // Runs an event handler under the trap described above.
  void Handle(const std::function<void()>& handler);

  // Ends the dialog as without a pick (Esc, exit, a failure).
  virtual void EndWithoutPick() = 0;

  // Raises the failure kept by a handler, once.
  void RaiseFailure();
};

// How Show runs a form modally: a window system installs a runner; without
// one there is no display, and Show raises 5. The runner returns when the
// form has been unloaded.
using ModalRunner = std::function<void(DialogForm& form)>;
void SetModalRunner(ModalRunner runner);
void RunModal(DialogForm& form);

}  // namespace erp::quiran
