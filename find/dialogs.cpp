// The dialog classes (dialogs.h): their members in interface order and the
// steps of Show.
#include "dialogs.h"

#include "erp/vb.h"

namespace erp::quiran {
namespace {

// cOrder: "ASC" unless it is exactly "DESC" or "ASC"; written back.
std::string Direction(Variant& direction) {
  std::string d = direction.IsMissing() || direction.IsEmpty() ? "ASC" : direction.ToString();
  // The comparison is case-sensitive, so "desc" also becomes "ASC".
  if (d != "DESC" && d != "ASC") d = "ASC";
  direction = Variant(d);
  return d;
}

}  // namespace

// --- CFind -------------------------------------------------------------------

void CFind::CreateFindForm() {
  // The form takes Language, SystemDatabase and ConnectString only here, and Show does not hand
  // them over again. A client must therefore set them before its first AddListFieldName,
  // AddListFieldFindSQL or Show.
  if (created_ == 1) return;
  auto f = std::make_unique<StdFind>();
  f->language = language;
  f->database_kind = system_database;
  f->connect_string = connect_string;
  // Capturing this is sound because form_ is the form's only owner and belongs to this object.
  // Each completion replaces the earlier result.
  f->on_complete = [this](std::shared_ptr<Collection> c) { result_ = std::move(c); };
  f->Load();  // a class that cannot be created leaves no form: the next call tries again
  form_ = std::move(f);
  created_ = 1;
}

// Direction settles the word and writes it back to the caller's argument, so the caller and the
// form end up with the same "ASC" or "DESC".
void CFind::AddListFieldName(const std::string& display, Variant& column, Variant& type_word, Variant& direction) {
  CreateFindForm();
  form_->AddField(display, column.ToString(), type_word.ToString(), Direction(direction));
}

void CFind::AddListFieldFindSQL(const std::string& key, Variant& sql) {
  CreateFindForm();
  form_->panel.AddLookup(key, sql.ToString());
}

// Until the form delivers a result, this makes an empty collection and keeps it, so a caller never
// gets null and repeated calls return the same object.
std::shared_ptr<Collection> CFind::FindResult() {
  if (!result_) result_ = Collection::New();
  return result_;
}

void CFind::Show() {
  CreateFindForm();
  StdFind& f = *form_;
  f.InitFindLine(dialog_lines);
  f.short_find_sql = short_sql;
  // An empty caption leaves the form's present title alone.
  if (!caption.empty()) f.title = caption;
  f.union_parent_find_expr = union_parent_filter_expr;
  f.parent_find_expr = parent_filter_expr;
  f.parent_find_expr_l2 = parent_filter_expr_l2;
  ConditionPanel& p = f.panel;
  // ShowFirst sets each list's text as well as its position, and the comparison below reads those
  // texts. A list without entries is left as it was.
  for (ComboList* l : {&p.field[0], &p.field[1], &p.type[0], &p.type[1], &f.order, &p.sql_list_index, &p.sql_string})
    l->ShowFirst();
  // Only the first field and the first lookup key are compared, and the key in full: "Customer,1"
  // does not match the field "Customer" here, though LookupKey, which cuts the key at the comma,
  // would match them.
  if (p.field[0].text == p.sql_list_index.text) p.value[0].lookup_button = p.value[1].lookup_button = true;
  f.grid.selection_mode = select_mode == 1 || select_mode == 2 ? select_mode : 0;
  if (vb::UCase(init_find_value.ToString()) == "EXECUTE") {
    f.Find();
  } else if (!init_find_value.IsEmpty()) {
    p.value[0].value = init_find_value;
    f.Find();
  }
  // RunModal raises a failure the form recorded while open, so Show can still fail after the
  // window has closed.
  RunModal(f);
}

void CFind::Describe(ClassBuilder<CFind>& b) {
  b.name("CFind");
  b.let("Language", [](CFind& o, const Variant& v) { o.language = vb::Trim(v.ToString()); });
  b.setting("SystemDatabase", &CFind::system_database);
  b.let("DialogLines", [](CFind& o, const Variant& v) { o.dialog_lines = v.ToInteger(); });
  b.setting("ConnectString", &CFind::connect_string);
  b.setting("ShortSQLString", &CFind::short_sql);
  b.get("FindResult", [](CFind& o, Args&) { return Variant(o.FindResult()); });
  b.let("HFlexSelectMode", [](CFind& o, const Variant& v) { o.select_mode = v.ToInteger(); });
  b.setting("Caption", &CFind::caption);
  // The Variant is kept unconverted so that Show can test it for Empty.
  b.let("InitFindValue", [](CFind& o, const Variant& v) { o.init_find_value = v; });
  b.setting("ParentFilterExpr", &CFind::parent_filter_expr);
  b.setting("ParentFilterExprL2", &CFind::parent_filter_expr_l2);
  b.setting("UnionParentFilterExpr", &CFind::union_parent_filter_expr);
  b.method("AddListFieldName", [](CFind& o, Args& a) {
    // The fourth argument is optional: ref supplies "ASC" when it is omitted and gives Direction a
    // variable to write to.
    o.AddListFieldName(a[0].ToString(), a[1], a[2], a.ref(3, Variant("ASC")));
    return Variant();
  });
  b.method("AddListFieldFindSQL", [](CFind& o, Args& a) {
    o.AddListFieldFindSQL(a[0].ToString(), a[1]);
    return Variant();
  });
  b.method("Show", [](CFind& o, Args&) {
    o.Show();
    return Variant();
  });
}

// --- CFilter -----------------------------------------------------------------

void CFilter::CreateFilterForm() {
  if (created_ == 1) return;
  auto f = std::make_unique<StdFilter>();
  f->language = language;
  f->database_kind = system_database;
  f->connect_string = connect_string;
  f->on_notice = [this](const std::string& expr, const std::string& desc) {
    // Both properties are set before the event is raised, so a Notice handler that reads
    // SQLExpression or SQLExpressionDesc finds the same texts as in its arguments.
    sql_expression_desc = desc;
    sql_expression = expr;
    Args a{Variant(expr), Variant(desc)};
    RaiseEvent("Notice", a);
  };
  // Load comes before form_ and created_ are set: if it throws, the new form is discarded and the
  // next call starts afresh.
  f->Load();
  form_ = std::move(f);
  created_ = 1;
}

void CFilter::AddListFieldName(const std::string& display, Variant& column, Variant& type_word, Variant& direction) {
  CreateFilterForm();
  Direction(direction);  // the filter keeps no order
  form_->panel.AddField(display, column.ToString(), type_word.ToString());
}

void CFilter::AddListFieldFindSQL(const std::string& key, Variant& sql) {
  CreateFilterForm();
  form_->panel.AddLookup(key, sql.ToString());
}

void CFilter::SetCaption(const std::string& c) {
  // A blank caption is ignored and the earlier one stays; any other is stored untrimmed.
  if (!vb::Trim(c).empty()) caption = c;
}

void CFilter::Show() {
  CreateFilterForm();
  StdFilter& f = *form_;
  // With no field registered there is nothing to filter on, so Show returns without a window or an
  // error.
  if (f.panel.field[0].count() == 0) return;
  // An earlier AddListFieldName may have created the form under older settings, so the current
  // ones are handed over again. The panel needs them too, since it builds its expressions from its
  // own copies.
  f.language = f.panel.language = language;
  f.database_kind = f.panel.database_kind = system_database;
  f.connect_string = f.panel.connect_string = connect_string;
  f.InitFindLine(dialog_lines);
  if (!caption.empty()) f.title = caption;
  for (ComboList* l : {&f.panel.field[0], &f.panel.field[1], &f.panel.type[0], &f.panel.type[1]}) l->ShowFirst();
  RunModal(f);
}

void CFilter::Describe(ClassBuilder<CFilter>& b) {
  b.name("CFilter");
  b.let("Language", [](CFilter& o, const Variant& v) { o.language = vb::Trim(v.ToString()); });
  b.setting("SystemDatabase", &CFilter::system_database);
  b.let("DialogLines", [](CFilter& o, const Variant& v) { o.dialog_lines = v.ToInteger(); });
  b.setting("ConnectString", &CFilter::connect_string);
  b.get("SQLExpression", [](CFilter& o, Args&) { return Variant(o.sql_expression); });
  b.get("SQLExpressionDesc", [](CFilter& o, Args&) { return Variant(o.sql_expression_desc); });
  b.method("AddListFieldName", [](CFilter& o, Args& a) {
    o.AddListFieldName(a[0].ToString(), a[1], a[2], a.ref(3, Variant("ASC")));
    return Variant();
  });
  b.method("AddListFieldFindSQL", [](CFilter& o, Args& a) {
    o.AddListFieldFindSQL(a[0].ToString(), a[1]);
    return Variant();
  });
  b.let("Caption", [](CFilter& o, const Variant& v) { o.SetCaption(v.ToString()); });
  b.method("Show", [](CFilter& o, Args&) {
    o.Show();
    return Variant();
  });
  // The name must match the one CreateFilterForm passes to RaiseEvent.
  b.event("Notice");
}

// --- CLimitFind --------------------------------------------------------------

CLimitFind::CLimitFind() : form_(std::make_unique<StdLimitFind>()) {
  // This form needs no client settings to be created, so it exists from construction on and form_
  // needs no check in Show.
  form_->on_complete = [this](std::shared_ptr<Collection> c) { result_ = std::move(c); };
}

std::shared_ptr<Collection> CLimitFind::FindResult() {
  if (!result_) result_ = Collection::New();
  return result_;
}

void CLimitFind::Show() {
  // Load runs at every Show, after the language is set, so a language changed between two showings
  // reaches the form. The caption follows Load so that it has the last word on the title.
  form_->language = language;
  form_->Load();
  if (!caption.empty()) form_->title = caption;
  RunModal(*form_);
}

void CLimitFind::Describe(ClassBuilder<CLimitFind>& b) {
  b.name("CLimitFind");
  b.get("FindResult", [](CLimitFind& o, Args&) { return Variant(o.FindResult()); });
  b.let("Language", [](CLimitFind& o, const Variant& v) { o.language = vb::Trim(v.ToString()); });
  b.setting("Caption", &CLimitFind::caption);
  b.method("Show", [](CLimitFind& o, Args&) {
    o.Show();
    return Variant();
  });
}

}  // namespace erp::quiran
