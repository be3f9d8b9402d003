// The filter form (std_filter.h).
#include "forms/std_filter.h"

#include "forms/lookup.h"

namespace erp::quiran {

// Prepares the filter form and answers its events under the handler trap. InitObjects has to come
// first in Load, since the captions and the back colour are read from the objects it makes. OK
// asks the panel for an expression: an error keeps the dialog open, while a good one is stored,
// announced and followed by Unload.
void StdFilter::Load() {
  InitObjects();
  title = CatalogText("cmdFilterCaption");
  labels[0] = labels[3] = CatalogText("NameField");
  labels[1] = labels[4] = CatalogText("NameOperator");
  labels[2] = labels[5] = CatalogText("NameValue");
  buttons[0] = " " + CatalogText("cmdOK2Caption") + " ";
  buttons[1] = " " + CatalogText("cmdExitCaption") + " ";
  back_color = system->Get("BackColor").ToLong();
  panel.Start(language, database_kind, connect_string, errmsg);
  InitFindLine(2);
}

void StdFilter::InitFindLine(int16_t lines) {
  // Any count but 1 leaves the lines as they are, so the call with 2 in Load changes nothing.
  if (lines != 1) return;
  panel.HideLine2();
}

void StdFilter::Unload() {
  unloaded = true;
  shown = false;
}

void StdFilter::OnToolbar(int button) {
  Handle([&] {
    if (button == 1) {
      Built w = panel.WhereExpr();
      if (!w.ok()) {
        error_text = w.error;  // the dialog stays open
        return;
      }
      error_text.clear();
      sql_expression = w.text;
      sql_expression_desc = panel.DescExpr();
      // Raised before Unload, so the form still counts as shown while the client's callback runs;
      // a failure there skips the Unload below and goes to the trap.
      if (on_notice) on_notice(sql_expression, sql_expression_desc);
    }
    Unload();
  });
}

void StdFilter::OnKeyUp(int key_code) {
  Handle([&] {
    if (key_code == 27) Unload();
  });
}

void StdFilter::OnClose() { Handle([&] { Unload(); }); }
void StdFilter::OnFieldClick(int line) { Handle([&] { panel.FieldHandling(line); }); }
void StdFilter::OnFieldLostFocus(int line) { Handle([&] { panel.FieldLostFocus(line); }); }

void StdFilter::OnValueButton(int line) {
  Handle([&] {
    if (panel.value[line].lookup_button) Lookup(*this, panel, line, std::string());
  });
}

}  // namespace erp::quiran
