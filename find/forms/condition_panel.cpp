// The condition panel (condition_panel.h). The builder writes the user's
// values into SQL only in forms that cannot change the statement: a text
// between single quotes with its quotes doubled, a number as the number it
// reads as, a date as the date it reads as between the database kind's
// delimiters. A date or number value that reads as neither is an input
// error, and no expression is built; so is a number written with a group
// separator ("1,5"), which would otherwise be read as 15.
#include "forms/condition_panel.h"

#include <charconv>
#include <cmath>

#include "contract/date_literal.h"
#include "erp/vb.h"
#include "forms/messages.h"

namespace erp::quiran {
namespace {

constexpr const char* kOperators[] = {"Like", "=", ">", "<", ">=", "<=", "<>"};
constexpr const char* kEmptyDate = "1900/01/01";

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A number in plain decimal form: no exponent, the shortest digits that
// read back as the same number (a tiny value is not cut to 0).
std::string PlainNumber(double d) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

void ConditionPanel::Start(const std::string& form_language, const std::string& form_database_kind,
                           const std::string& form_connect_string, ObjectPtr form_errmsg) {
  errmsg = std::move(form_errmsg);
  language = form_language;
  database_kind = form_database_kind;
  connect_string = form_connect_string;
  InitOperators();
  if (field[0].count() > 0) {
    field[0].Choose(0);
    field[1].Choose(0);
  }
  FieldHandling(0);
  FieldHandling(1);
}

void ConditionPanel::HideLine2() {
  frame_visible = false;
  options_enabled = false;
  field[1].enabled = field[1].visible = false;
  operation[1].enabled = operation[1].visible = false;
  value[1].enabled = value[1].visible = false;
}

void ConditionPanel::InitOperators() {
  for (auto& op : operation) {
    for (const char* o : kOperators) op.Add(o);
    op.SetText(op.items.front());
  }
}

void ConditionPanel::AddField(const std::string& display, const std::string& column, const std::string& type_word) {
  field[0].Add(display);
  field[1].Add(display);
  field_name.Add(column);
  type[0].Add(type_word);
  type[1].Add(type_word);
}

void ConditionPanel::AddLookup(const std::string& key, const std::string& sql) {
  sql_list_index.Add(key);
  sql_string.Add(sql);
}

int ConditionPanel::LookupKey(int line) const {
  for (int i = 0; i < sql_list_index.count(); ++i) {
    const std::string& key = sql_list_index.items[i];
    if (key.substr(0, key.find(',')) == field[line].text) return i;
  }
  return -1;
}

void ConditionPanel::FieldHandling(int line) {
  if (sql_list_index.count() > 0) value[line].lookup_button = LookupKey(line) >= 0;
  const int pos = field[line].index;
  if (pos < 0) return;
  const std::string word = type[line].At(pos);
  if (word == "DATE") value[line].input_kind = 2;
  else if (word == "NUM") value[line].input_kind = 4;
  else if (word == "STR") value[line].input_kind = 0;
}

void ConditionPanel::FieldLostFocus(int line) {
  const int pos = field[line].index;
  if (pos >= 0) type[line].text = type[line].At(pos);
}

std::string ConditionPanel::FieldOperatorExpr(int position, std::string_view op) const {
  const std::string column = field_name.At(position < 0 ? 0 : position);
  const std::string o = vb::Trim(op);
  for (const char* c : {"=", ">", "<", "<=", ">=", "<>"})
    if (o == c) return column + o;
  return column + " Like";
}

bool ConditionPanel::Counts(const std::string& v) { return !vb::Trim(v).empty() && v != kEmptyDate; }

Built ConditionPanel::LineCondition(int line, bool or_form) const {
  const std::string e = FieldOperatorExpr(field[line].index, operation[line].text);
  const bool like = EndsWith(e, "Like");
  const std::string& t = type[line].text;
  const std::string v = value[line].Text();
  const std::string& shown = field[line].text;
  if (t == "NUM") {
    auto n = v.find(',') == std::string::npos ? vb::ParseNumber(v) : std::nullopt;
    if (!n || !std::isfinite(*n)) return {{}, CatalogMessage(errmsg, "MsgValueNotNumber", {shown, v})};
    if (!like || *n != 0) return {e + " " + PlainNumber(*n), {}};
    if (!or_form) return {e + " '%'", {}};
    return {e + " '%" + vb::Replace(v, "'", "''") + "%' ", {}};
  }
  if (t == "DATE") {
    if (!vb::ParseDate(v)) return {{}, CatalogMessage(errmsg, "MsgValueNotDate", {shown, v})};
    return {e + " " + contract::DateLiteral(Variant(v), database_kind), {}};
  }
  const std::string body = vb::Replace(v, "'", "''");
  if (!like) return {e + " '" + body + "'", {}};
  if (database_kind == "MSSQLSERVER") return {e + " '%" + body + "%' ESCAPE '!'", {}};
  return {e + " '%" + body + "%' ", {}};
}

Built ConditionPanel::WhereExpr() const {
  const bool c1 = Counts(value[0].Text()), c2 = Counts(value[1].Text());
  const bool or_form = c1 && c2 && or_chosen;
  Built l1 = c1 ? LineCondition(0, or_form) : Built{};
  if (!l1.ok()) return l1;
  Built l2 = c2 ? LineCondition(1, or_form) : Built{};
  if (!l2.ok()) return l2;
  if (c1 && c2) return {or_chosen ? " (" + l1.text + " Or " + l2.text + " )" : l1.text + " And " + l2.text, {}};
  return c1 ? l1 : l2;
}

std::string ConditionPanel::DescExpr() const {
  auto line = [&](int i) { return field[i].text + " " + operation[i].text + " (" + value[i].Text() + ")"; };
  const bool c1 = Counts(value[0].Text()), c2 = Counts(value[1].Text());
  if (c1 && c2) return line(0) + (or_chosen ? " Or " : " And ") + line(1);
  if (c1) return line(0);
  if (c2) return line(1);
  return "";
}

}  // namespace erp::quiran
