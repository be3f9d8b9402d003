// The cross-references of a part: statements and the marked Insert and
// Delete.
#include "partref.h"

#include "marked_rows.h"

namespace erp::brisel {
namespace {

// Keeps the reference mark of a part in step with its rows in PARTREF. Describe passes the part as
// {0} and the referenced number as {1}, and the shared marked Insert and Delete fill these
// statements with them. The mark statements use {0} alone, so the referenced part's own mark is
// not touched.
const MarkDef& Marks() {
  static const MarkDef m = [] {
    // must_exist stays empty, so MarkedInsert skips that query and does not look the referenced
    // number up in PARTS.
    MarkDef d;
    d.mark = "Update PARTS SET REFSTATUS ='*' Where PARTNO='{0}' ";
    // MarkedDelete takes its owner query from here and not from Def, so a changed owner rule has
    // to be entered in both.
    d.delete_owner = "Select ADDBY from PARTREF WHERE PARTNO='{0}' AND REFNO='{1}'";
    d.remove = "Delete From PARTREF WHERE  PARTNO='{0}'  AND REFNO='{1}'";
    // Runs after the DELETE in the same transaction, so it sees only the references that are left;
    // a single one keeps the mark.
    d.remaining = "Select * From PARTREF WHERE  PARTNO='{0}'";
    d.unmark = "UPDATE PARTS SET REFSTATUS ='' Where  PARTNO='{0}' ";
    return d;
  }();
  return m;
}

}  // namespace

const contract::TableDef& CPartRef::Def() {
  static const contract::TableDef def{
      .class_name = "CPartRef",
      .table = "PARTREF",
      .program = "ENG005PREF",
      .keys = {"cPartNO", "cRefNO"},
      .owner = "Select ADDBY from PARTREF WHERE  PARTNO='{0}' AND REFNO='{1}'",
      .empty_database_kind = true,
      .read = {.sql = "Select PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,"
                      "PARTS.UNITNM,PARTREF.ADDBY,PARTREF.ADDDT,PARTREF.EDITBY,PARTREF.EDITDT  FROM PARTREF INNER JOIN "
                      "PARTS ON PARTREF.PARTNO=PARTS.PARTNO  WHERE PARTREF.PARTNO='{0}' AND PARTREF.REFNO='{1}'"},
      .update = {.column_template = "Select top 1 * From PARTREF", .where = " Where PARTNO='{0}' AND REFNO='{1}'"},
      .insert = {.exists = "Select TOP 1 * From PARTREF where PARTNO='{0}' AND REFNO='{1}'"},
  };
  return def;
}

void CPartRef::Describe(ClassBuilder<CPartRef>& b) {
  DescribeTable(b);
  b.method("Insert", [](CPartRef& o, Args& a) { return MarkedInsert(o, Def(), Marks(), {a[0], a[1]}, a[2], a[3]); });
  b.method("Delete", [](CPartRef& o, Args& a) { return MarkedDelete(o, Def(), Marks(), {a[0], a[1]}); });
}

}  // namespace erp::brisel
