// CSPREADBOM: the multi-level explosion of one assembly's bill of material
// for display, handed back as a disconnected recordset with one row per BOM
// line met (its depth, the component's part data and the line's quantities
// per parent). Reads only; tests no rights and uses no shared object.
#pragma once

#include "contract/business_object.h"

namespace erp::brisel {

class CSPREADBOM : public Dispatchable<CSPREADBOM>, public contract::BusinessObject {
 public:
  CSPREADBOM() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CSPREADBOM>& b);

  // 1 with `rs` set to the explosion; 0 with `rs` unchanged and the error in
  // ErrNumber and ErrDescription.
  Variant FetchBOM(const Variant& assembly, Variant& rs);
};

}  // namespace erp::brisel
