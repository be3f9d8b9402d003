// The replacement parts of a BOM line: statements and the marked Insert and
// Delete.
#include "ambomrpl.h"

#include "erp/vb.h"
#include "marked_rows.h"

namespace erp::brisel {
namespace {

// Keeps the replacement mark of a BOM line in step with the line's rows in AMBOMRPL. Marks and Def
// hold the statement texts, and MarkedInsert and MarkedDelete fill and run them. The key lists
// built in Describe must stay in the order assembly, component, replacement part, because {0}, {1}
// and {2} are filled by position.
const MarkDef& Marks() {
  static const MarkDef m = [] {
    MarkDef d;
    d.must_exist = "Select * From PARTS WHERE PARTNO='{2}'";
    d.mark = "Update ASSMBOM SET RPLSTATUS ='*' Where ASSMNO='{0}' And PARTNO='{1}' ";
    // Building the marks builds Def first, so Def must not call Marks in turn.
    d.delete_owner = CAMBOMRPL::Def().owner;
    d.remove = "Delete From AMBOMRPL Where ASSMNO='{0}' AND MPARTNO='{1}'  AND PARTNO='{2}'";
    // Leaves out {2} on purpose of the count: with replacements C and D on one line, deleting C
    // still finds D and the mark stays; deleting D then finds nothing and clears it.
    d.remaining = "Select * From AMBOMRPL Where ASSMNO='{0}' AND MPARTNO='{1}' ";
    d.unmark = "Update ASSMBOM SET RPLSTATUS ='' Where ASSMNO='{0}' And PARTNO='{1}' ";
    return d;
  }();
  return m;
}

// A key that is not text, such as Null, is left as it is.
void TrimBack(Variant& key) {
  if (key.IsString()) key = Variant(vb::Trim(key.ToString()));
}

}  // namespace

const contract::TableDef& CAMBOMRPL::Def() {
  static const contract::TableDef def{
      .class_name = "CAMBOMRPL",
      .table = "AMBOMRPL",
      .program = "ENG002BOM",
      .keys = {"cAssmNO", "cMPARTNO", "cPartNO"},
      .owner = "Select ADDBY from AMBOMRPL WHERE ASSMNO='{0}' AND MPARTNO='{1}' AND PARTNO='{2}'",
      .empty_database_kind = true,
      .read = {.sql = "Select PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,"
                      "AMBOMRPL.ENGUNIT,AMBOMRPL.URATE,AMBOMRPL.WSRATE,AMBOMRPL.NOTES,AMBOMRPL.ADDBY,AMBOMRPL.ADDDT,"
                      "AMBOMRPL.EDITBY,AMBOMRPL.EDITDT  From AMBOMRPL INNER JOIN PARTS ON AMBOMRPL.PARTNO=PARTS.PARTNO "
                      " Where AMBOMRPL.ASSMNO='{0}' AND AMBOMRPL.MPARTNO='{1}' AND AMBOMRPL.PARTNO='{2}'"},
      .update = {.column_template = "Select top 1 * From AMBOMRPL",
                 .where = " Where ASSMNO='{0}' AND [MPartNO]='{1}' AND [PartNO]='{2}'"},
      .insert = {.exists = "Select TOP 1 * From AMBOMRPL where ASSMNO='{0}' And MPARTNO='{1}' And [PartNO]='{2}'"},
  };
  return def;
}

void CAMBOMRPL::Describe(ClassBuilder<CAMBOMRPL>& b) {
  DescribeTable(b);
  b.method("Insert", [](CAMBOMRPL& o, Args& a) {
    return MarkedInsert(o, Def(), Marks(), {a[0], a[1], a[2]}, a[3], a[4]);
  });
  b.method("Delete", [](CAMBOMRPL& o, Args& a) {
    // Trimming has to come before the key list is built, since the list takes its own copies of
    // the arguments.
    TrimBack(a[0]);
    TrimBack(a[2]);
    return MarkedDelete(o, Def(), Marks(), {a[0], a[1], a[2]});
  });
}

}  // namespace erp::brisel
