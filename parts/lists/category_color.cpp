// The tables, keys, program codes and statements of the category and colour
// lists: one template, two tables.
#include "category_color.h"

namespace erp::brisel {

const contract::TableDef& CCategory::Def() {
  static const contract::TableDef d = contract::OneKeyList("CCategory", "CATEGORYS", "CATEGORYNO", "cCategoryNO", "ENG016CATES");
  return d;
}

const contract::TableDef& CColor::Def() {
  static const contract::TableDef d = contract::OneKeyList("CColor", "COLORS", "COLORNO", "cColorNO", "ENG016COLOR");
  return d;
}

}  // namespace erp::brisel
