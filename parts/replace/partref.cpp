// The cross-references of a part: statements and the marked Insert and
// Delete.
#include "partref.h"

#include "marked_rows.h"

namespace erp::brisel {
namespace {

const MarkDef& Marks() {
  static const MarkDef m = [] {
    MarkDef d;
    d.mark = "Update PARTS SET REFSTATUS ='*' Where PARTNO='{0}' ";
    d.delete_owner = "Select ADDBY from PARTREF WHERE PARTNO='{0}' AND REFNO='{1}'";
    d.remove = "Delete From PARTREF WHERE  PARTNO='{0}'  AND REFNO='{1}'";
    d.remaining = "Select * From PARTREF WHERE  PARTNO='{0}'";
    d.unmark = "UPDATE PARTS SET REFSTATUS ='' Where  PARTNO='{0}' ";
    return d;
  }();
  return m;
}

}  // namespace

const contract::TableDef& CPartRef::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CPartRef";
    d.table = "PARTREF";
    d.program = "ENG005PREF";
    d.keys = {"cPartNO", "cRefNO"};
    d.read =
        "Select PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,"
        "PARTS.UNITNM,PARTREF.ADDBY,PARTREF.ADDDT,PARTREF.EDITBY,PARTREF.EDITDT "
        " FROM PARTREF INNER JOIN PARTS ON PARTREF.PARTNO=PARTS.PARTNO "
        " WHERE PARTREF.PARTNO='{0}' AND PARTREF.REFNO='{1}'";
    d.owner = "Select ADDBY from PARTREF WHERE  PARTNO='{0}' AND REFNO='{1}'";
    d.column_template = "Select top 1 * From PARTREF";
    d.update_where = " Where PARTNO='{0}' AND REFNO='{1}'";
    d.exists = "Select TOP 1 * From PARTREF where PARTNO='{0}' AND REFNO='{1}'";
    d.empty_database_kind = true;
    return d;
  }();
  return def;
}

void CPartRef::Describe(ClassBuilder<CPartRef>& b) {
  DescribeTable(b);
  b.method("Insert", [](CPartRef& o, Args& a) { return MarkedInsert(o, Def(), Marks(), {a[0], a[1]}, a[2], a[3]); });
  b.method("Delete", [](CPartRef& o, Args& a) { return MarkedDelete(o, Def(), Marks(), {a[0], a[1]}); });
}

}  // namespace erp::brisel
