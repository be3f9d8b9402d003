// Insert and Delete of rows that keep a mark on another row.
#include "marked_rows.h"

namespace erp::brisel {

using contract::BusinessObject;
using contract::Fill;

namespace {
// True when the query finds a row; the recordset is closed again.
bool Found(BusinessObject& bo, BusinessObject::Op& op, const std::string& sql) {
  auto& rs = bo.Query(op, sql);
  const bool found = !rs.EOF();
  rs.Close();
  return found;
}
}  // namespace

Variant MarkedInsert(BusinessObject& bo, const contract::TableDef& def, const MarkDef& marks,
                     const std::vector<Variant>& keys, const Variant& names, const Variant& values) {
  return bo.Trapped([&] {
    bo.Prologue();
    bo.CountCheck(names, values);
    BusinessObject::Op op;
    bo.RequireRight(op, def.program, contract::Right::Insert);
    bo.OpenIfClosed(op);
    if (!marks.must_exist.empty() && !Found(bo, op, Fill(marks.must_exist, keys))) {
      op.cn->Close();
      bo.Refuse(contract::kMsgNotFound);
    }
    // The empty result of the duplicate test is the column template.
    auto& rs = bo.Query(op, Fill(def.insert.exists, keys));
    if (!rs.EOF()) {
      rs.Close();
      op.cn->Close();
      bo.Refuse(contract::kMsgExists);
    }
    const std::string sql = bo.BuildInsert(op, def.table, names, values);
    bo.InTransaction(op, [&] {
      bo.Execute(op, sql);
      bo.Execute(op, Fill(marks.mark, keys));
    });
    op.cn->Close();
    return contract::kOk;
  });
}

Variant MarkedDelete(BusinessObject& bo, const contract::TableDef& def, const MarkDef& marks,
                     const std::vector<Variant>& keys) {
  return bo.Trapped([&] {
    bo.Prologue();
    BusinessObject::Op op;
    bo.RequireRight(op, def.program, contract::Right::Delete, Fill(marks.delete_owner, keys));
    bo.OpenIfClosed(op);
    bo.InTransaction(op, [&] {
      bo.Execute(op, Fill(marks.remove, keys));
      if (!Found(bo, op, Fill(marks.remaining, keys))) bo.Execute(op, Fill(marks.unmark, keys));
    });
    op.cn->Close();
    return contract::kOk;
  });
}

}  // namespace erp::brisel
