// The saved material list of an order (CCODTBOM, table MMODTBOM): one row
// per order and part, kept row by row under the rights of the program that
// pProgID names, or replaced as a whole from an order requirement recordset
// (InsertByRQMRP) in one transaction.
#pragma once

#include "contract/business_object.h"

namespace erp::velmora {

class CCODTBOM : public Dispatchable<CCODTBOM>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CCODTBOM>& b);

  Variant Read(const Variant& order, const Variant& part, const Variant& names, const Variant& values);
  Variant Update(const Variant& order, const Variant& part, const Variant& names, const Variant& values,
                 const Variant& prog_id);
  Variant Insert(const Variant& order, const Variant& part, const Variant& names, const Variant& values,
                 const Variant& prog_id);
  Variant InsertByRQMRP(const Variant& order, Variant& requirement, const Variant& prog_id);
  Variant Delete(const Variant& order, Variant& part, const Variant& prog_id);
};

}  // namespace erp::velmora
