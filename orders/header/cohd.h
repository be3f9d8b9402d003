// The order header (CCOHD, table COHD): customer and production orders in
// one table, served for the program that pProgID names. Read narrows the
// customer-order program's query by the user's row filter; Update deletes
// the saved material list when it sets ISDEFBOM to 0; Insert may copy every
// line of another order; ImportFromCO brings a customer order's parts into
// a production order; Delete removes the order with its lines, saved
// material list, line notes and, for a customer order, its note.
#pragma once

#include "contract/business_object.h"

namespace erp::velmora {

class CCOHD : public Dispatchable<CCOHD>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CCOHD>& b);

  Variant Read(const Variant& order, Variant& names, Variant& values, const Variant& prog_id);
  Variant Update(const Variant& order, const Variant& names, const Variant& values, const Variant& status_word,
                 const Variant& prog_id);
  Variant Insert(const Variant& order, const Variant& names, const Variant& values, const Variant& copy_from,
                 const Variant& prog_id);
  Variant ImportFromCO(const Variant& production_order, const Variant& customer_order);
  Variant Delete(Variant& order, const Variant& prog_id);

 private:
  void CopyLines(Op& op, const std::string& order, const std::string& source, const Variant& names,
                 const Variant& values);
};

}  // namespace erp::velmora
