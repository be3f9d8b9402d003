// CPartRef: the cross-references of a part (table PARTREF, keys the part
// and the referenced part number; program code "ENG005PREF"), and the
// part's reference mark PARTS.REFSTATUS: "*" while the part holds a
// reference. Keys are used exactly as passed.
#pragma once

#include "contract/table_class.h"

namespace erp::brisel {

class CPartRef : public contract::TableClass<CPartRef> {
 public:
  static const contract::TableDef& Def();
  // Read (the referring part's columns, then the row's audit columns,
  // appended to the caller's collections) and Update are the table class's;
  // Insert and Delete keep the mark.
  static void Describe(ClassBuilder<CPartRef>& b);
};

}  // namespace erp::brisel
