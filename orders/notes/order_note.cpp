// The statements of the order note.
#include "order_note.h"

namespace erp::velmora {

const contract::TableDef& CCONOTE::Def() {
  static const contract::TableDef d = [] {
    auto d = contract::OneKeyTable("CCONOTE", "CONOTE", "CONO", "cCONO", "CO02CONOTE");
    d.keys_handed_back = {0};
    // Only notes whose order header exists are found.
    d.read.sql =
        "Select CONOTE.*,COHD.STATUS,COHD.STATUSSN FROM CONOTE INNER JOIN COHD ON CONOTE.CONO=COHD.CONO WHERE "
        "CONOTE.CONO='{0}'";
    d.read.into = contract::ReadInto::New;
    d.update.where = " Where CONOTE.CONO='{0}' ";
    d.update.owner = "Select ADDBY from CONOTE WHERE CONOTE.CONO='{0}'";
    d.update.status_words = true;
    d.remove.trim = {0};
    return d;
  }();
  return d;
}

}  // namespace erp::velmora
