// The shared rows and price period of the order material-transaction
// reports. Parts are matched through exact-case maps built once per call,
// as a binary search on PARTNO would match them.
#include "order_transactions.h"

#include <unordered_map>

#include "bulk_cells.h"
#include "date_literal.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {

// Null reads as the empty text, so a requirement row with a Null part number still gets a map key,
// the same one as an empty part number.
std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// Tested before each MoveFirst, so that a recordset without rows is never moved.
bool Empty(data::Recordset& rs) { return rs.EOF() && rs.BOF(); }

}  // namespace

void ListLinesAgainstRequirement(data::Recordset& result, const data::BulkResult& lines, data::Recordset& requirement,
                                 const Variant& not_required) {
  // The requirement by exact part number, and whether the part has a row
  // of the result yet.
  struct Required {
    Variant mrpqty;
    bool listed = false;
  };
  // emplace keeps the first row of a repeated part: with MRPQTY 5 and then 8 for one part, its
  // lines show 5. Keys differing in case, such as D1 and d1, are separate entries, unlike in a
  // KeyMap.
  std::unordered_map<std::string, Required> required;
  if (!Empty(requirement)) {
    data::Field &part = requirement.Field("PARTNO"), &mrpqty = requirement.Field("MRPQTY");
    for (requirement.MoveFirst(); !requirement.EOF(); requirement.MoveNext())
      required.emplace(Text(part.Value()), Required{mrpqty.Value()});
  }

  const data::BulkColumn &trandt = lines["TRANDT"], &tranno = lines["TRANNO"], &trantype = lines["TRANTYPE"],
                         &part = lines["PARTNO"], &partnm = lines["PARTNM"], &colornm = lines["COLORNM"],
                         &unitnm = lines["UNITNM"], &qty = lines["QTY"], &notes = lines["NOTES"];
  data::Field &r_tranno = result.Field("TRANNO"), &r_part = result.Field("PARTNO"), &r_partnm = result.Field("PARTNM"),
              &r_colornm = result.Field("COLORNM"), &r_unitnm = result.Field("UNITNM"),
              &r_trandt = result.Field("TRANDT"), &r_trantype = result.Field("TRANTYPE"), &r_qty = result.Field("QTY"),
              &r_reqqty = result.Field("REQQTY"), &r_notes = result.Field("NOTES");
  for (size_t i = 0; i < lines.rows; ++i) {
    const std::string no = CellText(part, i);
    result.AddNew();
    r_tranno.SetValue(tranno.Value(i));
    r_part.SetValue(part.Value(i));
    r_partnm.SetValue(partnm.Value(i));
    r_colornm.SetValue(colornm.Value(i));
    r_unitnm.SetValue(unitnm.Value(i));
    r_trandt.SetValue(trandt.Value(i));
    r_trantype.SetValue(trantype.Value(i));
    r_qty.SetValue(vb::Neg(qty.Value(i)));
    auto found = required.find(no);
    if (found != required.end()) {
      r_reqqty.SetValue(found->second.mrpqty);
      // The full requirement is repeated on each line of the part: two lines of a part that needs
      // 10 both show 10, so REQQTY must not be summed over lines.
      found->second.listed = true;
    } else if (!not_required.IsNull()) {
      r_reqqty.SetValue(not_required);
    }
    r_notes.SetValue(notes.Value(i));
  }
  // With no requirement there is nothing left to list, and the second pass below starts with a
  // MoveFirst.
  if (Empty(requirement)) return;
  data::Field &q_part = requirement.Field("PARTNO"), &q_partnm = requirement.Field("PARTNM"),
              &q_colornm = requirement.Field("COLORNM"), &q_unitnm = requirement.Field("UNITNM"),
              &q_mrpqty = requirement.Field("MRPQTY");
  for (requirement.MoveFirst(); !requirement.EOF(); requirement.MoveNext()) {
    // at() finds every part, because the first pass entered each requirement row under the same
    // Text key. The reference is needed so that the mark below reaches the map.
    bool& listed = required.at(Text(q_part.Value())).listed;
    if (listed) continue;
    // Marking the part here keeps a repeated requirement row from adding a second result row.
    listed = true;
    // No stock line stands behind this row, so the transaction number, date, type, QTY and NOTES
    // are left unset.
    result.AddNew();
    r_part.SetValue(q_part.Value());
    r_partnm.SetValue(q_partnm.Value());
    r_colornm.SetValue(q_colornm.Value());
    r_unitnm.SetValue(q_unitnm.Value());
    r_reqqty.SetValue(q_mrpqty.Value());
  }
}

PricePeriod ReadPricePeriod(const Variant& day, std::string_view database_kind,
                            const std::shared_ptr<data::Connection>& cn) {
  PricePeriod p;
  // Int drops the time of day, so a serial of 45000.6 becomes 45000 and the literal names the
  // start of the day. A close stamped later on that same day therefore falls outside the condition
  // below.
  p.price_literal = DateLiteral(Variant(Date{vb::Int(day.ToDate().serial)}), database_kind);
  const data::BulkResult closes = data::ReadColumns(*cn, "SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<=" + p.price_literal);
  const data::BulkColumn& close = closes[0];
  // Empty marks that no close has been found yet; the rows come in no set order, so each one is
  // compared with the newest so far.
  Variant last;
  for (size_t i = 0; i < closes.rows; ++i) {
    if (close.IsNull(i)) continue;
    Variant c = close.Value(i);
    if (last.IsEmpty() || c.ToDate().serial > last.ToDate().serial) last = std::move(c);
  }
  p.close_literal = DateLiteral(last.IsEmpty() ? Variant("1990/01/01") : last, database_kind);
  return p;
}

}  // namespace erp::contract
