// CPODETAIL: the lines of a purchase order (table PODT, program code
// "PO010PO"), kept in SN order: Insert at a taken SN moves the later lines
// up, Update onto a taken SN moves the line there and renumbers the lines
// between, Delete closes the gap; every renumbering is all or nothing. Insert
// takes only parts of the part master.
#pragma once

#include "contract/sn_list.h"

namespace erp::ardune {

class CPODETAIL : public contract::SnListClass<CPODETAIL> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CPODETAIL>& b);

  using SnListClass::Insert;
  // part_no: the part the new line buys; it must be in PARTS (10000025).
  Variant Insert(const Variant& po_no, const Variant& sn, const Variant& part_no, const Variant& names,
                 const Variant& values);
};

}  // namespace erp::ardune
