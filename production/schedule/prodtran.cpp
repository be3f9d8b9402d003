// The production transaction tables: keys, statements and the departures of
// each class (new collections from the header's Read, trimmed keys of the
// Deletes, the part check of the line's Insert).
#include "prodtran.h"

namespace erp::gantor {

const contract::TableDef& CMPTranHD::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CMPTranHD";
    d.table = "MPTRANHD";
    d.keys = {"cTRANNO", "cTranType"};
    d.program_key = 1;
    d.read = "Select MPTRANHD.* From MPTRANHD Where MPTRANHD.TRANNO='{0}'";
    d.read_into_new = true;
    d.read_into_new_on_miss = true;
    d.owner = "Select ADDBY from MPTRANHD WHERE MPTRANHD.TRANNO='{0}'";
    d.delete_owner = "Select ADDBY from MPTRANHD WHERE TRANNO='{0}'";
    d.owner_cursor = data::adOpenStatic;
    d.column_template = "Select top 1 * From MPTRANHD";
    d.update_where = " Where MPTRANHD.TRANNO='{0}' ";
    d.exists = "Select * From MPTRANHD where TRANNO='{0}'";
    // The header's INSERT runs inside a transaction of its own.
    d.insert_in_transaction = true;
    // The number is taken by value: trimmed for the Delete, not handed back.
    d.trim_delete_keys = {0};
    d.deletes = {"Delete From MPTRANHD Where TRANNO='{0}'", "Delete From MPTRANDT Where TRANNO='{0}'"};
    d.status_words = true;
    return d;
  }();
  return def;
}

const contract::TableDef& CMPTRANDT::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CMPTRANDT";
    d.table = "MPTRANDT";
    d.keys = {"cTRANNO", "cTranType", "cMONO", "cPartNO"};
    d.program_key = 1;
    // Read(cTRANNO, cMONO, cPartNO, colFieldName, colFieldValue[, intSN]):
    // no transaction type; the line number is accepted and not used.
    d.read_key_args = {0, -1, 1, 2};
    const std::string line =
        "MPTRANDT.TRANNO='{0}' AND MPTRANDT.MONO='{2}' AND MPTRANDT.PARTNO='{3}' ";
    d.read =
        "Select MPTRANDT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM "
        " From MPTRANDT INNER JOIN PARTS ON MPTRANDT.PARTNO=PARTS.PARTNO WHERE " + line;
    d.owner = "Select ADDBY from MPTRANDT WHERE " + line;
    d.owner_cursor = data::adOpenStatic;
    d.column_template = "Select top 1 * From MPTRANDT";
    d.update_where = " WHERE " + line;
    d.insert_requires = {{"Select PARTNO from PARTS WHERE PARTS.PARTNO='{3}'", kMsgVoidPartNumber, kMsgVoidPartText}};
    d.exists =
        "Select MPTRANDT.* From  MPTRANDT  WHERE MPTRANDT.TRANNO='{0}' And MPTRANDT.MONO='{2}' And "
        "MPTRANDT.PARTNO='{3}'";
    // The order number is trimmed and handed back to the caller.
    d.trim_delete_keys = {2};
    d.keys_handed_back = {2};
    d.deletes = {"Delete From MPTRANDT WHERE " + line};
    return d;
  }();
  return def;
}

}  // namespace erp::gantor
