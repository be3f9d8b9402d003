// The two issue-note tables: one design, two tables and order columns.
#include "issue_notes.h"

namespace erp::gantor {

contract::TableDef IssueNoteDef(const char* class_name, const std::string& table, const std::string& order_column,
                                const char* order_param) {
  contract::TableDef d;
  d.class_name = class_name;
  d.table = table;
  d.program = "MPS021ISSNOTE";
  d.keys = {order_param, "cPartNO", "cDeptNO", "pTranDT"};
  d.date_keys = {3};
  d.insert_dates_first = true;
  d.read_date_fallback = "1911/01/01";
  const std::string t = table;
  const std::string key = " WHERE " + t + ".TRANDT={3:d} AND " + t + "." + order_column + "='{0}' AND " + t +
                          ".DEPTNO='{2}' AND " + t + ".PARTNO='{1}'";
  d.read = "Select " + t + ".*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From " + t +
           " INNER JOIN PARTS ON " + t + ".PARTNO=PARTS.PARTNO " + key;
  d.owner = "Select ADDBY from " + t + key;
  d.delete_owner = "Select ADDBY from " + t + " " + key;
  d.column_template = "Select top 1 * From " + t;
  d.update_where = key;
  d.exists = "Select * From " + t + " " + key;
  d.deletes = {"Delete From " + t + key};
  d.status_words = true;
  // Update and Insert run their statement inside a transaction.
  d.insert_in_transaction = true;
  d.update_in_transaction = true;
  return d;
}

const contract::TableDef& CMOISSNOTE::Def() {
  static const contract::TableDef d = IssueNoteDef("CMOISSNOTE", "MOISSNOTE", "MONO", "cMONO");
  return d;
}

const contract::TableDef& CSOISSNOTE::Def() {
  static const contract::TableDef d = IssueNoteDef("CSOISSNOTE", "SOISSNOTE", "SONO", "cSONO");
  return d;
}

}  // namespace erp::gantor
