// The creatable classes of Quiran: the find dialog CFind, the filter dialog
// CFilter (event Notice) and the limited-choice dialog CLimitFind. Each keeps
// the client's settings and hands them to its private form, which it
// creates once; Show runs the form modally (dialog_form.h).
#pragma once

#include <memory>
#include <string>

#include "erp/collection.h"
#include "erp/object.h"
#include "forms/std_filter.h"
#include "forms/std_find.h"
#include "forms/std_limit_find.h"

namespace erp::quiran {

class CFind : public Dispatchable<CFind> {
 public:
  static void Describe(ClassBuilder<CFind>& b);

  void AddListFieldName(const std::string& display, Variant& column, Variant& type_word, Variant& direction);
  void AddListFieldFindSQL(const std::string& key, Variant& sql);
  void Show();
  std::shared_ptr<Collection> FindResult();

  // The form, once created (for the window system and for tests).
  StdFind* form() { return form_.get(); }

  std::string language, system_database, connect_string, short_sql, caption;
  std::string parent_filter_expr, parent_filter_expr_l2, union_parent_filter_expr;
  int16_t dialog_lines = 0;
  int16_t select_mode = 0;
  Variant init_find_value;

 private:
  void CreateFindForm();
  std::unique_ptr<StdFind> form_;
  int created_ = 0;
  std::shared_ptr<Collection> result_;
};

class CFilter : public Dispatchable<CFilter> {
 public:
  static void Describe(ClassBuilder<CFilter>& b);

  void AddListFieldName(const std::string& display, Variant& column, Variant& type_word, Variant& direction);
  void AddListFieldFindSQL(const std::string& key, Variant& sql);
  void SetCaption(const std::string& c);
  void Show();
  StdFilter* form() { return form_.get(); }

  std::string language, system_database, connect_string, caption;
  std::string sql_expression, sql_expression_desc;
  int16_t dialog_lines = 0;

 private:
  void CreateFilterForm();
  std::unique_ptr<StdFilter> form_;
  int created_ = 0;
};

class CLimitFind : public Dispatchable<CLimitFind> {
 public:
  CLimitFind();
  static void Describe(ClassBuilder<CLimitFind>& b);

  std::shared_ptr<Collection> FindResult();
  void Show();
  StdLimitFind* form() { return form_.get(); }

  std::string language, caption;

 private:
  std::unique_ptr<StdLimitFind> form_;
  std::shared_ptr<Collection> result_;
};

}  // namespace erp::quiran
