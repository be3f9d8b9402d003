// The two issue-note tables: one design, two tables and order columns.
#include "issue_notes.h"

namespace erp::gantor {

// Builds the one table definition that CMOISSNOTE and CSOISSNOTE share, with the table and order
// column spliced into the SQL. The {n} slots stay open for the key values and count along .keys: 0
// order, 1 part, 2 department, 3 date. Each class keeps its result in a function static, built at
// the first Def() call and returned by reference afterwards.
contract::TableDef IssueNoteDef(const char* class_name, const std::string& table, const std::string& order_column,
                                const char* order_param) {
  const std::string t = table;
  // The columns carry the table name because the read joins PARTS, where a bare PARTNO would be
  // ambiguous. The date slot has no quotes of its own, since it is filled with a whole date
  // literal.
  const std::string key = " WHERE " + t + ".TRANDT={3:d} AND " + t + "." + order_column + "='{0}' AND " + t +
                          ".DEPTNO='{2}' AND " + t + ".PARTNO='{1}'";
  return contract::TableDef{
      .class_name = class_name,
      .table = table,
      .program = "MPS021ISSNOTE",
      .keys = {order_param, "cPartNO", "cDeptNO", "pTranDT"},
      .date_keys = {3},
      .owner = "Select ADDBY from " + t + key,
      .read = {.sql = "Select " + t + ".*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From " + t +
                      " INNER JOIN PARTS ON " + t + ".PARTNO=PARTS.PARTNO " + key,
               .date_fallback = "1911/01/01"},
      // Update and Insert run their statement inside a transaction.
      .update = {.column_template = "Select top 1 * From " + t,
                 .where = key,
                 .status_words = true,
                 .in_transaction = true},
      .insert = {.exists = "Select * From " + t + " " + key, .dates_first = true, .in_transaction = true},
      .remove = {.owner = "Select ADDBY from " + t + " " + key, .statements = {"Delete From " + t + key}},
  };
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
