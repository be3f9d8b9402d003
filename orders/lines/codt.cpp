// The statements and options of the order lines.
#include "codt.h"

#include "../order_programs.h"

namespace erp::velmora {

const contract::SnClassDef& CCODT::Def() {
  static const contract::SnClassDef d = [] {
    contract::SnClassDef d;
    d.class_name = "CCODT";
    d.table = "CODETAIL";
    d.program_per_call = kOrderPrograms;
    d.read =
        "Select CODetail.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From CODetail INNER JOIN PARTS ON "
        "CODETAIL.PARTNO=PARTS.PARTNO   Where CODETAIL.CONO='{0}' And CODETAIL.SN={1:n}  ";
    // The line concerned, for Update as for Delete: an order's lines may
    // come from several users, and the owner of one line must not decide
    // for another.
    d.owner = "Select ADDBY from CODETAIL WHERE CONO='{0}' AND SN={1:n} ";
    d.column_template = "Select TOP 1 * From CODetail";
    d.move_template = "Select * From CODETAIL Where CONO='{0}' AND SN={1:n}";
    d.list = contract::SnListDef::Standard("CODetail", "CONO");
    d.empty_database_kind = true;
    d.sn_bits = 16;
    d.read_into_new = true;
    d.delete_hands_key_back = false;
    d.delete_rollback = true;
    return d;
  }();
  return d;
}

}  // namespace erp::velmora
