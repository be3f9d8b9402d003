// The filter form: one or two condition lines under an OK and an exit
// button. OK builds the WHERE expression and its description and raises
// Notice with both; the form runs no query.
#pragma once

#include <functional>
#include <string>

#include "forms/condition_panel.h"
#include "forms/dialog_form.h"

namespace erp::quiran {

class StdFilter : public DialogForm {
 public:
  ConditionPanel panel;
  std::string sql_expression, sql_expression_desc;  // of the last OK
  std::string labels[6];
  std::string buttons[2];
  std::string error_text;   // the label that shows an input error
  int32_t toolbar_height = 660;

  // Notice(Expression, ExpressionDesc).
  std::function<void(const std::string&, const std::string&)> on_notice;

  void Load();
  void InitFindLine(int16_t lines);

  void OnToolbar(int button);
  void OnKeyUp(int key_code);
  void OnClose();
  void OnResize() { toolbar_height = 660; }
  void OnFieldClick(int line);
  void OnFieldLostFocus(int line);
  void OnValueButton(int line);

  void EndWithoutPick() override { Unload(); }

 private:
  void Unload();
};

}  // namespace erp::quiran
