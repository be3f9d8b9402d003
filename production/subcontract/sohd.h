// CSOHD: the subcontracting order header (table SOHD, program code
// "MPS030SO"). Update tests the status word's right and, for the word
// "UPDATE" with a SOBOMTAG other than "S", empties the order's material list
// in its transaction; Insert takes only a known subcontractor and can copy
// another order's lines, material list and operations; Delete removes the
// order with all of them. Its first call also creates the order
// requirement object of the customer-order library; FetchMOMRP computes the
// order's material requirement with the spreading that object's SpreadBOM
// uses, shared by the order's lines.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

class CSOHD : public contract::TableClass<CSOHD> {
 public:
  CSOHD();
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSOHD>& b);

  using TableClass::Insert;
  // Keeps the collections for the material-list rule.
  Variant Update(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                 const std::string& status_word);
  // copy_from: the order whose rows the new order receives; empty for none.
  Variant Insert(const Variant& so_no, const Variant& names, const Variant& values, const Variant& copy_from);
  // The subcontractor of the first "SUBCNO" item must exist (10000034).
  void BeforeInsertExists(Op& op, const std::vector<Variant>& keys, const Variant& names, const Variant& values);
  // The material-list rule of the word "UPDATE", in Update's transaction.
  void AfterUpdate(Op& op, const std::vector<Variant>& keys, const std::string& status_word);
  // momrp.cpp: the order's material requirement as a disconnected
  // recordset, or Nothing with the error set.
  Variant FetchMOMRP(const Variant& so_no);

 private:
  // Writes copies of order `from`'s lines, material list and operations
  // under order `to`.
  void CopyOrder(Op& op, const std::string& to, const std::string& from, const Variant& names,
                 const Variant& values);
  // The names and values of the collections Update was given, for AfterUpdate.
  Variant update_names_, update_values_;
};

}  // namespace erp::gantor
