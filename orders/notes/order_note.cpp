// The statements of the order note.
#include "order_note.h"

namespace erp::velmora {

const contract::TableDef& CCONOTE::Def() {
  static const contract::TableDef d = [] {
    auto d = contract::OneKeyTable("CCONOTE", "CONOTE", "CONO", "cCONO", "CO02CONOTE");
    // Only notes whose order header exists are found.
    d.read = "Select CONOTE.*,COHD.STATUS,COHD.STATUSSN FROM CONOTE INNER JOIN COHD ON CONOTE.CONO=COHD.CONO WHERE "
             "CONOTE.CONO='{0}'";
    d.read_into_new = true;
    d.read_into_new_on_miss = true;
    d.status_words = true;
    d.update_owner = "Select ADDBY from CONOTE WHERE CONOTE.CONO='{0}'";
    d.update_where = " Where CONOTE.CONO='{0}' ";
    d.trim_delete_key = true;
    d.keys_handed_back = {0};
    return d;
  }();
  return d;
}

}  // namespace erp::velmora
