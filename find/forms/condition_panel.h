// The condition panel that the find and filter forms share: two condition
// lines (field, operator, value), the And/Or choice, the hidden lists of
// the registered fields and lookups, the field handling while the user
// fills the lines, the WHERE expression builder with its readable
// description, and the nested lookup behind a value box's button.
#pragma once

#include <array>
#include <string>

#include "erp/object.h"
#include "forms/controls.h"

namespace erp::quiran {

// The builder's outcome: the expression, or the input error that stops it
// (a date value that is no date, a number value that is no number), in
// the words of the form's catalog.
struct Built {
  std::string text;
  std::string error;
  bool ok() const { return error.empty(); }
};

class ConditionPanel {
 public:
  // The visible lists and value boxes of line 1 and line 2 (index 0, 1).
  std::array<ComboList, 2> field, operation, type;
  std::array<ValueBox, 2> value;
  ComboList field_name;      // cboFieldName
  ComboList sql_list_index;  // cboSQLListIndex: lookup keys
  ComboList sql_string;      // cboSQLString: lookup statements
  bool or_chosen = false;    // Option1: index 0 "And" (chosen at loading), index 1 "Or"
  bool frame_visible = true, options_enabled = true;

  // The form settings the panel reads.
  std::string database_kind;  // ODatabase
  std::string connect_string;
  std::string language;
  ObjectPtr errmsg;  // the form's catalog, which words the input errors

  void InitOperators();
  // The loading of a form with the panel: its settings, the operators, the
  // first field chosen on both lines (when there are fields) and the
  // field handling of both.
  void Start(const std::string& form_language, const std::string& form_database_kind,
             const std::string& form_connect_string, ObjectPtr form_errmsg);
  // The one-line layout: line 2 and the And/Or choice hidden and disabled.
  void HideLine2();
  void AddField(const std::string& display, const std::string& column, const std::string& type_word);
  void AddLookup(const std::string& key, const std::string& sql);

  // The lookup button and input kind of a line's value box, from the field
  // chosen in its list (Click of the field list, the form's loading).
  void FieldHandling(int line);
  // LostFocus of a line's field list: the type list follows the field.
  void FieldLostFocus(int line);

  // The column and operator of one line: "CUSTNO>=" or "CUSTNAME Like".
  std::string FieldOperatorExpr(int position, std::string_view op) const;
  // FindWhereExpr / FilterWhereExpr: without the word Where.
  Built WhereExpr() const;
  // FilterDescExpr: "Customer Like (abc) Or Amount >= (100)".
  std::string DescExpr() const;

  // Whether a value counts: not blank and not the empty date.
  static bool Counts(const std::string& v);
  // The first key whose name (up to a comma) is the line's field text, or -1.
  int LookupKey(int line) const;

 private:
  Built LineCondition(int line, bool or_form) const;
};

}  // namespace erp::quiran
