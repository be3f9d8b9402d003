// The tables, keys, program codes and statements of the supplier and buyer
// masters. The supplier class writes its key column "SupplierNO".
#include "suppliers_buyers.h"

namespace erp::ardune {

const contract::TableDef& CSUPPERLIER::Def() {
  static const contract::TableDef d =
      contract::OneKeyTable("CSUPPERLIER", "SUPPLIERS", "SupplierNO", "cSupplierNO", "PO091SUPP");
  return d;
}

const contract::TableDef& CBuyers::Def() {
  static const contract::TableDef d = contract::OneKeyList("CBuyers", "BUYERS", "BUYERNO", "cBuyNO", "PO090BUYERS");
  return d;
}

}  // namespace erp::ardune
