// CDept: the departments of the company (table DEPARTS) and the links of
// the department tree (table DEPTBO, parent DEPTNOP, child DEPTNOC). The
// departments share their program code "SYS0022" with the payment terms.
// Insert writes a new department and, when a parent is named, its link in
// one transaction; Delete refuses a department that stock transactions name
// on a day a month-end close is dated, and removes every link of the
// department with it.
#pragma once

#include "contract/table_class.h"

namespace erp::kernwal {

class CDept : public contract::TableClass<CDept> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CDept>& b);

  Variant InsertDept(const Variant& dept, const Variant& names, const Variant& values, const Variant& parent);
  Variant DeleteDept(const Variant& dept);
};

}  // namespace erp::kernwal
