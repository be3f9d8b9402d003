// The week-year table: Read into a recordset, Update and Insert writing
// each value by its own type, and the guarded Delete.
#include "weekset.h"

namespace erp::gantor {

using contract::kOk;

const contract::TableDef& CPWEEKSET::Def() {
  static const contract::TableDef def = [] {
    auto d =
        contract::OneKeyTable("CPWEEKSET", "PWEEKSET", "WKYEAR", "cWkYear", "MPTRN11", contract::KeyName::Bracketed);
    d.keys_handed_back = {0};
    d.owner_cursor = data::adOpenStatic;
    d.statements = contract::Statements::ByValueType;
    d.insert.refusal = contract::InsertRefusal::CopyRights;
    // Trimmed in place, also when the deletion is refused.
    d.remove.trim = {0};
    d.remove.use_tests = {{"Select top 1 * from MOHD WHERE WKYEAR='{0}'", kMsgRecordUsed}};
    d.remove.trap = contract::DeleteTrap::NoTransaction;
    return d;
  }();
  return def;
}

void CPWEEKSET::Describe(ClassBuilder<CPWEEKSET>& b) {
  DescribeTable(b);
  // (cWkYear, rsGet[, bTop])
  b.method("Read", [](CPWEEKSET& o, Args& a) { return o.ReadSet(a[0], a[1], a.has(2) && a[2].ToBool()); });
}

Variant CPWEEKSET::ReadSet(const Variant& week_year, Variant& rs_get, bool top) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    const std::string sql =
        top ? "Select TOP 1 * From PWEEKSET  ORDER BY WKYEAR DESC" : Fill(Def().read.sql, {week_year});
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(Variant(sql), Variant(op.cn), data::adOpenStatic, data::adLockReadOnly, -1);
    if (rs->EOF()) {
      Message(contract::kMsgNotFound);
      rs->Close();
    } else {
      rs->SetActiveConnection(nullptr);
      rs_get = Variant(rs);
    }
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::gantor
