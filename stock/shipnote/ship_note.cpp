// The shipment note as a declaration: Read hands back new collections,
// Delete has an owner query of its own, Insert runs inside a transaction.
#include "ship_note.h"

#include "codes/stock_codes.h"

namespace erp::hodrin {

const contract::TableDef& CStkShipNote::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CStkShipNote", "STKSHIPNOTE", "TRANNO", "cTRANNO", kProgShipNote);
    d.owner = "Select ADDBY from STKSHIPNOTE WHERE STKSHIPNOTE.TRANNO='{0}'";
    d.read.sql = "Select STKSHIPNOTE.* From STKSHIPNOTE Where STKSHIPNOTE.TRANNO='{0}'";
    d.read.into = contract::ReadInto::New;
    d.update.where = " Where STKSHIPNOTE.TRANNO='{0}' ";
    d.insert.in_transaction = true;
    d.remove.owner = "Select ADDBY from STKSHIPNOTE WHERE TRANNO='{0}'";
    return d;
  }();
  return def;
}

}  // namespace erp::hodrin
