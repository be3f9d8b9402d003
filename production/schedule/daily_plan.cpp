// The daily plan tables, and the header's Update by status word.
#include "daily_plan.h"

namespace erp::gantor {

using contract::kOk;
using contract::Right;

namespace {
// Both tables carry this one code, so rights to the header and to its lines are looked up under
// the same program.
const char kProgram[] = "MPS016DPLAN";
}

// The definition is built on the first call and shared afterwards. Its one key, the work date,
// fills {0:d} in each condition.
const contract::TableDef& CDailyPlanHD::Def() {
  static const contract::TableDef def{
      .class_name = "CDailyPlanHD",
      .table = "MDAILYPLANHD",
      .program = kProgram,
      .keys = {"pWorkDT"},
      .date_keys = {0},
      .keys_handed_back = {0},
      .owner = "Select ADDBY from MDAILYPLANHD WHERE WORKDT={0:d}",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select * From MDAILYPLANHD Where WORKDT={0:d}",
               .into = contract::ReadInto::NewWhenFound,
               // Read puts this date into the caller's variable when it holds no date.
               .date_fallback = "1990/01/01"},
      .update = {.column_template = "Select top 1 * From MDAILYPLANHD", .where = " Where WORKDT={0:d}"},
      .insert = {.exists = "Select top 1 * From MDAILYPLANHD where WORKDT={0:d}",
                 .refusal = contract::InsertRefusal::CopyRights,
                 .dates_first = true},
      // The day's lines of every department and order go with the header.
      .remove = {.statements = {"Delete From MDAILYPLANHD Where WORKDT={0:d}",
                                "Delete From MDAILYPLANDT Where WORKDT={0:d}"}},
  };
  return def;
}

// DescribeTable runs first; the Update added after it is the class's own, with the extra status
// word. A call that leaves out the fourth argument passes an empty word, which ends in the plain
// update.
void CDailyPlanHD::Describe(ClassBuilder<CDailyPlanHD>& b) {
  DescribeTable(b);
  // (pWorkDT by value, colFieldName, colFieldValue[, strOprTag])
  b.method("Update", [](CDailyPlanHD& o, Args& a) {
    return o.UpdateByWord(a[0], a[1], a[2], a.get(3, Variant("")).ToString());
  });
}

// Works on its own copy of the date, so the caller's variable stays as it was. The word picks both
// the right to check and the statement to run, and is compared exactly: "APPROVED" inserts, while
// "approved" updates.
Variant CDailyPlanHD::UpdateByWord(const Variant& work_date, const Variant& names, const Variant& values,
                             const std::string& word) {
  const contract::TableDef& d = Def();
  std::vector<Variant> keys{work_date};
  return Trapped([&] {
    Prologue();
    // Must come before the first Fill, since the owner query and the conditions below are built
    // from this key.
    ReadDateKeys(keys, false);
    CountCheck(names, values);
    Op op;
    const Right right = word == "APPROVED" ? Right::Approve : word == "UNAPPROVED" ? Right::Unapprove : Right::Update;
    RequireRight(op, d.program, right, Fill(d.owner, keys), d.owner_cursor);
    OpenIfClosed(op);
    Query(op, Fill(d.update.column_template, keys));
    std::string sql;
    if (right == Right::Approve) {
      // The keys are not passed here, so the work date reaches the new row only through names and
      // values.
      sql = BuildInsert(op, d.table, names, values);
    } else if (right == Right::Unapprove) {
      // No column list is built on this path, so the recordset is closed before the DELETE; names
      // and values served only the count check.
      op.rs->Close();
      sql = Fill("DELETE FROM MDAILYPLANHD WHERE WORKDT={0:d}", keys);
    } else {
      // The condition appended here confines the UPDATE to the one work date.
      sql = BuildUpdate(op, d.table, names, values) + Fill(d.update.where, keys);
    }
    Execute(op, sql);
    op.cn->Close();
    return kOk;
  });
}

// The condition is written once and shared by the owner, update, exists and delete texts, so they
// address the same row. Read spells out its own with table names because it joins PARTS; the LEFT
// JOIN keeps a line whose part is not in PARTS, with a Null PARTNM.
const contract::TableDef& CDAILYPLANDT::Def() {
  static const contract::TableDef def = [] {
    // Starts without a blank, so a text put before it has to end with one.
    const std::string line = "Where WORKDT={0:d} AND DEPTNO='{1}' AND CONO='{2}' AND ROUTENO='{3}'";
    return contract::TableDef{
        .class_name = "CDAILYPLANDT",
        .table = "MDAILYPLANDT",
        .program = kProgram,
        .keys = {"pWorkDT", "pDeptNO", "pCONO", "pRouteNO"},
        .date_keys = {0},
        .keys_handed_back = {0},
        .owner = "Select ADDBY from MDAILYPLANDT " + line,
        .owner_cursor = data::adOpenStatic,
        .read = {.sql = "Select MDAILYPLANDT.*,PARTS.PARTNM FROM MDAILYPLANDT LEFT JOIN PARTS ON "
                        "MDAILYPLANDT.PARTNO=PARTS.PARTNO WHERE MDAILYPLANDT.WORKDT={0:d} AND "
                        "MDAILYPLANDT.DEPTNO='{1}' AND MDAILYPLANDT.CONO='{2}' AND MDAILYPLANDT.ROUTENO='{3}'",
                 .into = contract::ReadInto::NewWhenFound,
                 .date_fallback = "1990/01/01"},
        .update = {.column_template = "Select top 1 * From MDAILYPLANDT",
                   // The UPDATE from the statement builder ends with a blank.
                   .where = line},
        .insert = {.exists = "Select top 1 * From MDAILYPLANDT " + line,
                   .refusal = contract::InsertRefusal::CopyRights,
                   .dates_first = true},
        .remove = {.statements = {"Delete From MDAILYPLANDT " + line}},
    };
  }();
  return def;
}

}  // namespace erp::gantor
