// The shipment note as a declaration: Read hands back new collections,
// Delete has an owner query of its own, Insert runs inside a transaction.
#include "ship_note.h"

#include "codes/stock_codes.h"

namespace erp::hodrin {

const contract::TableDef& CStkShipNote::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CStkShipNote", "STKSHIPNOTE", "TRANNO", "cTRANNO", kProgShipNote);
    d.read = "Select STKSHIPNOTE.* From STKSHIPNOTE Where STKSHIPNOTE.TRANNO='{0}'";
    d.owner = "Select ADDBY from STKSHIPNOTE WHERE STKSHIPNOTE.TRANNO='{0}'";
    d.delete_owner = "Select ADDBY from STKSHIPNOTE WHERE TRANNO='{0}'";
    d.update_where = " Where STKSHIPNOTE.TRANNO='{0}' ";
    d.read_into_new = true;
    d.read_into_new_on_miss = true;
    d.insert_in_transaction = true;
    return d;
  }();
  return def;
}

}  // namespace erp::hodrin
