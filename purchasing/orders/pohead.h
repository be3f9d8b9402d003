// CPOHEAD: the purchase order header (table POHD, program code "PO010PO").
// Read always hands back two new collections; Update checks the supplier it
// is given and takes the status words only to choose the right it tests;
// Insert can copy the lines of another order into the new one; Delete
// removes the order with its lines and hands the trimmed number back.
#pragma once

#include "contract/table_class.h"

namespace erp::ardune {

enum PurchaseMsg : int32_t {
  kMsgSupplierVoid = 10000028,  // "Supplier is void! "
};

class CPOHEAD : public contract::TableClass<CPOHEAD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPOHEAD>& b);

  using TableClass::Insert;
  // copy_from: the order whose lines the new order receives; empty for none.
  Variant Insert(const Variant& po_no, const Variant& names, const Variant& values, const Variant& copy_from);

  // The supplier check of Update: the value at the first name exactly
  // "SUPPLIERNO", when it is neither empty nor Null, must name a supplier.
  void BeforeUpdateTemplate(Op& op, const std::vector<Variant>& keys, const Variant& names, const Variant& values);

 private:
  // Writes a copy of every line of order `from` under order `to`.
  void CopyLines(Op& op, const Variant& to, const std::string& from, const Variant& names, const Variant& values);
};

}  // namespace erp::ardune
