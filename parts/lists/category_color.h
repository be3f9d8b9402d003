// The part categories (CCategory, table CATEGORYS, program code
// "ENG016CATES") and colours (CColor, table COLORS, "ENG016COLOR"): plain
// lists of one text key. Read hands back new collections, Delete trims its
// key, and a refused Insert reports what the rights check left.
#pragma once

#include "contract/table_class.h"

namespace erp::brisel {

class CCategory : public contract::TableClass<CCategory> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCategory>& b) { DescribeTable(b); }
};

class CColor : public contract::TableClass<CColor> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CColor>& b) { DescribeTable(b); }
};

}  // namespace erp::brisel
