// The daily plan tables, and the header's Update by status word.
#include "daily_plan.h"

namespace erp::gantor {

using contract::kOk;
using contract::Right;

namespace {
const char kProgram[] = "MPS016DPLAN";
}

const contract::TableDef& CDailyPlanHD::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CDailyPlanHD";
    d.table = "MDAILYPLANHD";
    d.program = kProgram;
    d.keys = {"pWorkDT"};
    d.date_keys = {0};
    d.insert_dates_first = true;
    // Read puts this date into the caller's variable when it holds no date.
    d.read_date_fallback = "1990/01/01";
    d.keys_handed_back = {0};
    d.read = "Select * From MDAILYPLANHD Where WORKDT={0:d}";
    d.read_into_new = true;
    d.owner = "Select ADDBY from MDAILYPLANHD WHERE WORKDT={0:d}";
    d.owner_cursor = data::adOpenStatic;
    d.column_template = "Select top 1 * From MDAILYPLANHD";
    d.update_where = " Where WORKDT={0:d}";
    d.exists = "Select top 1 * From MDAILYPLANHD where WORKDT={0:d}";
    d.insert_refusal = contract::InsertRefusal::CopyRights;
    // The day's lines of every department and order go with the header.
    d.deletes = {"Delete From MDAILYPLANHD Where WORKDT={0:d}", "Delete From MDAILYPLANDT Where WORKDT={0:d}"};
    return d;
  }();
  return def;
}

void CDailyPlanHD::Describe(ClassBuilder<CDailyPlanHD>& b) {
  DescribeTable(b);
  // (pWorkDT by value, colFieldName, colFieldValue[, strOprTag])
  b.method("Update", [](CDailyPlanHD& o, Args& a) {
    return o.UpdateByWord(a[0], a[1], a[2], a.get(3, Variant("")).ToString());
  });
}

Variant CDailyPlanHD::UpdateByWord(const Variant& work_date, const Variant& names, const Variant& values,
                             const std::string& word) {
  const contract::TableDef& d = Def();
  std::vector<Variant> keys{work_date};
  return Trapped([&] {
    Prologue();
    ReadDateKeys(keys, false);
    CountCheck(names, values);
    Op op;
    const Right right = word == "APPROVED" ? Right::Approve : word == "UNAPPROVED" ? Right::Unapprove : Right::Update;
    RequireRight(op, d.program, right, Fill(d.owner, keys), d.owner_cursor);
    OpenIfClosed(op);
    Query(op, Fill(d.column_template, keys));
    std::string sql;
    if (right == Right::Approve) {
      sql = BuildInsert(op, d.table, names, values);
    } else if (right == Right::Unapprove) {
      op.rs->Close();
      sql = Fill("DELETE FROM MDAILYPLANHD WHERE WORKDT={0:d}", keys);
    } else {
      sql = BuildUpdate(op, d.table, names, values) + Fill(d.update_where, keys);
    }
    Execute(op, sql);
    op.cn->Close();
    return kOk;
  });
}

const contract::TableDef& CDAILYPLANDT::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CDAILYPLANDT";
    d.table = "MDAILYPLANDT";
    d.program = kProgram;
    d.keys = {"pWorkDT", "pDeptNO", "pCONO", "pRouteNO"};
    d.date_keys = {0};
    d.insert_dates_first = true;
    d.read_date_fallback = "1990/01/01";
    d.keys_handed_back = {0};
    const std::string line = "Where WORKDT={0:d} AND DEPTNO='{1}' AND CONO='{2}' AND ROUTENO='{3}'";
    d.read =
        "Select MDAILYPLANDT.*,PARTS.PARTNM FROM MDAILYPLANDT LEFT JOIN PARTS ON MDAILYPLANDT.PARTNO=PARTS.PARTNO "
        "WHERE MDAILYPLANDT.WORKDT={0:d} AND MDAILYPLANDT.DEPTNO='{1}' AND MDAILYPLANDT.CONO='{2}' AND "
        "MDAILYPLANDT.ROUTENO='{3}'";
    d.read_into_new = true;
    d.owner = "Select ADDBY from MDAILYPLANDT " + line;
    d.owner_cursor = data::adOpenStatic;
    d.column_template = "Select top 1 * From MDAILYPLANDT";
    // The UPDATE from the statement builder ends with a blank.
    d.update_where = line;
    d.exists = "Select top 1 * From MDAILYPLANDT " + line;
    d.insert_refusal = contract::InsertRefusal::CopyRights;
    d.deletes = {"Delete From MDAILYPLANDT " + line};
    return d;
  }();
  return def;
}

}  // namespace erp::gantor
