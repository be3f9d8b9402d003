// The tables, keys, program codes and statements of the category and colour
// lists: one template, two tables.
#include "category_color.h"

namespace erp::brisel {
namespace {

contract::TableDef OneKeyList(std::string class_name, const std::string& table, const std::string& key,
                              std::string key_parameter, std::string program) {
  contract::TableDef d =
      contract::OneKeyTable(std::move(class_name), table, key, std::move(key_parameter), std::move(program));
  d.exists = "Select top 1 * From " + table + " where " + key + "='{0}'";
  d.read_into_new = true;
  d.trim_delete_key = true;
  d.owner_cursor = data::adOpenForwardOnly;
  d.insert_refusal = contract::InsertRefusal::CopyRights;
  d.delete_trap = contract::DeleteTrap::Rollback;
  return d;
}

}  // namespace

const contract::TableDef& CCategory::Def() {
  static const contract::TableDef d = OneKeyList("CCategory", "CATEGORYS", "CATEGORYNO", "cCategoryNO", "ENG016CATES");
  return d;
}

const contract::TableDef& CColor::Def() {
  static const contract::TableDef d = OneKeyList("CColor", "COLORS", "COLORNO", "cColorNO", "ENG016COLOR");
  return d;
}

}  // namespace erp::brisel
