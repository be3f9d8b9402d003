// The statements and options of the order lines.
#include "codt.h"

#include "../order_programs.h"

namespace erp::velmora {

const contract::SnClassDef& CCODT::Def() {
  static const contract::SnClassDef d{
      .class_name = "CCODT",
      .table = "CODETAIL",
      .program_per_call = kOrderPrograms,
      .sn_bits = 16,
      // The line concerned, for Update as for Delete: an order's lines may
      // come from several users, and the owner of one line must not decide
      // for another.
      .owner = "Select ADDBY from CODETAIL WHERE CONO='{0}' AND SN={1:n} ",
      .column_template = "Select TOP 1 * From CODetail",
      .empty_database_kind = true,
      .list = contract::SnListDef::Standard("CODetail", "CONO"),
      .read = {.sql = "Select CODetail.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From CODetail INNER "
                      "JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO   Where CODETAIL.CONO='{0}' And CODETAIL.SN={1:n}  ",
               .into = contract::ReadInto::New},
      .update = {.move_template = "Select * From CODETAIL Where CONO='{0}' AND SN={1:n}"},
      .remove = {.hands_key_back = false, .rollback = true},
  };
  return d;
}

}  // namespace erp::velmora
