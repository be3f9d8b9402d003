// The production transaction tables: keys, statements and the departures of
// each class (new collections from the header's Read, trimmed keys of the
// Deletes, the part check of the line's Insert).
#include "prodtran.h"

namespace erp::gantor {

const contract::TableDef& CMPTranHD::Def() {
  static const contract::TableDef def{
      .class_name = "CMPTranHD",
      .table = "MPTRANHD",
      .program_key = 1,
      .keys = {"cTRANNO", "cTranType"},
      .owner = "Select ADDBY from MPTRANHD WHERE MPTRANHD.TRANNO='{0}'",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select MPTRANHD.* From MPTRANHD Where MPTRANHD.TRANNO='{0}'", .into = contract::ReadInto::New},
      .update = {.column_template = "Select top 1 * From MPTRANHD",
                 .where = " Where MPTRANHD.TRANNO='{0}' ",
                 .status_words = true},
      .insert = {.exists = "Select * From MPTRANHD where TRANNO='{0}'",
                 // The header's INSERT runs inside a transaction of its own.
                 .in_transaction = true},
      .remove = {.owner = "Select ADDBY from MPTRANHD WHERE TRANNO='{0}'",
                 // The number is taken by value: trimmed for the Delete, not handed back.
                 .trim = {0},
                 .statements = {"Delete From MPTRANHD Where TRANNO='{0}'", "Delete From MPTRANDT Where TRANNO='{0}'"}},
  };
  return def;
}

const contract::TableDef& CMPTRANDT::Def() {
  static const contract::TableDef def = [] {
    const std::string line =
        "MPTRANDT.TRANNO='{0}' AND MPTRANDT.MONO='{2}' AND MPTRANDT.PARTNO='{3}' ";
    return contract::TableDef{
        .class_name = "CMPTRANDT",
        .table = "MPTRANDT",
        .program_key = 1,
        .keys = {"cTRANNO", "cTranType", "cMONO", "cPartNO"},
        .keys_handed_back = {2},
        .owner = "Select ADDBY from MPTRANDT WHERE " + line,
        .owner_cursor = data::adOpenStatic,
        .read = {.sql = "Select MPTRANDT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.CATEGORYNO,PARTS.COLORNO,"
                        "PARTS.COLORNM,PARTS.UNITNM  From MPTRANDT INNER JOIN PARTS ON MPTRANDT.PARTNO=PARTS.PARTNO "
                        "WHERE " + line,
                 // Read(cTRANNO, cMONO, cPartNO, colFieldName, colFieldValue[, intSN]):
                 // no transaction type; the line number is accepted and not used.
                 .key_args = {0, -1, 1, 2}},
        .update = {.column_template = "Select top 1 * From MPTRANDT", .where = " WHERE " + line},
        .insert = {.required = {{"Select PARTNO from PARTS WHERE PARTS.PARTNO='{3}'", kMsgVoidPartNumber,
                                 kMsgVoidPartText}},
                   .exists = "Select MPTRANDT.* From  MPTRANDT  WHERE MPTRANDT.TRANNO='{0}' And MPTRANDT.MONO='{2}' "
                             "And MPTRANDT.PARTNO='{3}'"},
        // The order number is trimmed and handed back to the caller.
        .remove = {.trim = {2}, .statements = {"Delete From MPTRANDT WHERE " + line}},
    };
  }();
  return def;
}

}  // namespace erp::gantor
