// CAMBOMRPL: the replacement parts that may stand in for one component line
// of an assembly's BOM (table AMBOMRPL, keys assembly, component and
// replacement part; program code "ENG002BOM"), and the line's replacement
// mark ASSMBOM.RPLSTATUS: "*" while the line has a replacement row.
#pragma once

#include "contract/table_class.h"

namespace erp::brisel {

class CAMBOMRPL : public contract::TableClass<CAMBOMRPL> {
 public:
  static const contract::TableDef& Def();
  // Read (the replacement part's columns, then the row's own, appended to
  // the caller's collections) and Update are the table class's; Insert
  // needs the replacement part in PARTS; Delete trims the assembly and the
  // replacement part and hands them back.
  static void Describe(ClassBuilder<CAMBOMRPL>& b);
};

}  // namespace erp::brisel
