// The departments: the table's facts, the Insert with its tree link and the
// Delete with its stock-use and close-date tests.
#include "company/dept.h"

#include "erp/vb.h"
#include "contract/date_literal.h"

namespace erp::kernwal {

using contract::CheckedDateLiteral;
using contract::DateDelimiter;
using contract::DateLiteral;

using contract::Fill;
using contract::kFailed;
using contract::kOk;
using contract::Right;

const contract::TableDef& CDept::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CDept", "DEPARTS", "DEPTNO", "cDEPTNO", "SYS0022");
    d.insert.refusal = contract::InsertRefusal::CopyRightsOr16;
    d.remove.statements.push_back("Delete From DEPTBO Where DEPTNOP='{0}'");
    d.remove.statements.push_back("Delete From DEPTBO Where DEPTNOC='{0}'");
    return d;
  }();
  return def;
}

void CDept::Describe(ClassBuilder<CDept>& b) {
  DescribeTable(b);
  b.method("Insert",
           [](CDept& o, Args& a) { return o.InsertDept(a[0], a[1], a[2], a.get(3, Variant(std::string()))); });
  b.method("Delete", [](CDept& o, Args& a) { return o.DeleteDept(a[0]); });
}

Variant CDept::InsertDept(const Variant& dept, const Variant& names, const Variant& values, const Variant& parent) {
  // A department and its tree link are written together or not at all.
  return Insert({dept}, names, values, [&](Op& op) {
    const std::string parent_no = parent.ToString();
    if (!parent_no.empty())
      Execute(op, Fill("Insert Into DEPTBO(DEPTNOP,DEPTNOC) Values('{0}','{1}')", {Variant(parent_no), dept}));
  });
}

Variant CDept::DeleteDept(const Variant& dept) {
  const contract::TableDef& d = Def();
  return Trapped([&] {
    Prologue();
    Op op;
    RequireRight(op, d.program, Right::Delete, Fill(d.owner, {dept}), d.owner_cursor);
    OpenIfClosed(op);
    auto& used = Query(op, Fill("SELECT TRANNO FROM STKTRANHD WHERE STKTRANHD.DEPTNOFR='{0}' OR "
                                "STKTRANHD.DEPTNOTO='{0}'",
                                {dept}));
    const bool in_stock = !used.EOF();
    used.Close();
    if (in_stock) {
      // A department that stock transactions name stays while a month-end
      // close is dated today.
      auto& closes = Query(op, "SELECT STKCLOSEHD.CLOSEDT FROM STKCLOSEHD  WHERE CLOSEDT=" +
                                   DateLiteral(Variant(vb::Today()), system_database));
      const bool closed_today = !closes.EOF();
      closes.Close();
      if (closed_today) {
        op.cn->Close();
        Refuse(contract::kMsgInUse);
      }
    }
    InTransaction(op, [&] {
      for (const auto& sql : d.remove.statements) Execute(op, Fill(sql, {dept}));
    });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::kernwal
