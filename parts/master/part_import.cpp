// The imports of CParts: one list of a source part (BOM lines, routing
// steps, notes or QC standards) copied into an existing part, merged with
// what it has. An import writes into a part, so it needs the part master's
// update right (or the owner rule on the target part); it keeps the error
// of an earlier call when it succeeds, and stamps the rows with the
// object's user.
#include "parts.h"

#include "erp/data/recordset.h"

namespace erp::brisel {

Variant CParts::Import(PartList list, const Variant& to_part, const Variant& from_part) {
  return Trapped(
      [&] {
        InitOnce();
        Op op;
        RequireRight(op, Def().program, contract::Right::Update, contract::Fill(Def().owner, {to_part}), Def().owner_cursor);
        OpenIfClosed(op);
        data::Recordset& source = *op.rs;
        const std::string sql = SourceQuery(list, to_part, from_part, true);
        if (list == PartList::Bom || list == PartList::Routing) {
          // Held in memory, apart from the connection that the copy writes on.
          source.SetCursorLocation(data::adUseClient);
          source.Open(Variant(sql), Variant(op.cn), data::adOpenStatic, data::adLockReadOnly, -1);
          source.SetActiveConnection(nullptr);
        } else {
          Query(op, sql);
        }
        if (!source.EOF()) {
          const std::string target = to_part.IsNull() ? "" : to_part.ToString();
          InTransaction(
              op, [&] { ListCopy(*this, op.cn, target, user_id).Rows(list, source); }, false);
        }
        source.Close();
        op.cn->Close();
        return Variant(true);
      },
      Variant(false));
}

}  // namespace erp::brisel
