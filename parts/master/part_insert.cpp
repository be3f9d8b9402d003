// CParts.Insert: a new part from the client's collections and, when the
// client names a part to copy from, that part's BOM lines, routing, notes and
// QC standards in the same transaction. The copied rows carry the adder
// given in the collections. A failure anywhere in the copy leaves the
// transaction uncommitted, so nothing of the new part remains.
#include "parts.h"

#include "erp/vb.h"

namespace erp::brisel {

namespace {

// The value of the first item named ADDBY (in any case), or the empty text.
std::string AdderOf(const Variant& names, const Variant& values) {
  auto n = AsCollection(names);
  auto v = AsCollection(values);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    if (name.IsNull() || vb::UCase(name.ToString()) != "ADDBY") continue;
    if (i > v->Count()) return "";
    const Variant& adder = v->Item(Variant(i));
    return adder.IsNull() ? "" : adder.ToString();
  }
  return "";
}

}  // namespace

Variant CParts::Insert(const Variant& part_no, const Variant& names, const Variant& values,
                       const Variant& copy_from) {
  return Trapped([&] {
    Prologue();
    Op op;
    RequireRight(op, Def().program, contract::Right::Insert);
    OpenIfClosed(op);
    auto& existing = Query(op, contract::Fill(Def().insert.exists, {part_no}));
    if (!existing.EOF()) {
      existing.Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    const std::string insert = BuildInsert(op, Def().table, names, values);
    const std::string source = copy_from.IsNull() ? "" : copy_from.ToString();
    if (source.empty()) {
      Execute(op, insert);
      op.cn->Close();
      return contract::kOk;
    }
    const std::string target = part_no.IsNull() ? "" : part_no.ToString();
    const std::string adder = AdderOf(names, values);
    // No rollback of its own: an uncommitted transaction ends with the
    // operation's connection.
    InTransaction(
        op,
        [&] {
          Execute(op, insert);
          ListCopy copy(*this, op.cn, target, adder);
          for (PartList list : {PartList::Bom, PartList::Routing, PartList::Notes, PartList::QcStandards})
            copy.Rows(list, Query(op, SourceQuery(list, part_no, copy_from, false)));
        },
        false);
    op.cn->Close();
    return contract::kOk;
  });
}

}  // namespace erp::brisel
