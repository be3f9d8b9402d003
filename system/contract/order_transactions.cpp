// The shared rows and price period of the order material-transaction
// reports. Parts are matched through exact-case maps built once per call,
// as a binary search on PARTNO would match them.
#include "order_transactions.h"

#include <unordered_map>
#include <unordered_set>

#include "date_literal.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

bool Empty(data::Recordset& rs) { return rs.EOF() && rs.BOF(); }

}  // namespace

void ListLinesAgainstRequirement(data::Recordset& result, data::Recordset& lines, data::Recordset& requirement,
                                 const Variant& not_required) {
  std::unordered_map<std::string, Variant> required;
  if (!Empty(requirement))
    for (requirement.MoveFirst(); !requirement.EOF(); requirement.MoveNext())
      required.emplace(Text(requirement.Field("PARTNO").Value()), requirement.Field("MRPQTY").Value());

  std::unordered_set<std::string> listed;
  data::Field &trandt = lines.Field("TRANDT"), &tranno = lines.Field("TRANNO"), &trantype = lines.Field("TRANTYPE"),
              &part = lines.Field("PARTNO"), &partnm = lines.Field("PARTNM"), &colornm = lines.Field("COLORNM"),
              &unitnm = lines.Field("UNITNM"), &qty = lines.Field("QTY"), &notes = lines.Field("NOTES");
  data::Field &r_tranno = result.Field("TRANNO"), &r_part = result.Field("PARTNO"), &r_partnm = result.Field("PARTNM"),
              &r_colornm = result.Field("COLORNM"), &r_unitnm = result.Field("UNITNM"),
              &r_trandt = result.Field("TRANDT"), &r_trantype = result.Field("TRANTYPE"), &r_qty = result.Field("QTY"),
              &r_reqqty = result.Field("REQQTY"), &r_notes = result.Field("NOTES");
  for (; !lines.EOF(); lines.MoveNext()) {
    const std::string no = Text(part.Value());
    result.AddNew();
    r_tranno.SetValue(tranno.Value());
    r_part.SetValue(part.Value());
    r_partnm.SetValue(partnm.Value());
    r_colornm.SetValue(colornm.Value());
    r_unitnm.SetValue(unitnm.Value());
    r_trandt.SetValue(trandt.Value());
    r_trantype.SetValue(trantype.Value());
    r_qty.SetValue(vb::Neg(qty.Value()));
    auto found = required.find(no);
    if (found != required.end()) r_reqqty.SetValue(found->second);
    else if (!not_required.IsNull()) r_reqqty.SetValue(not_required);
    r_notes.SetValue(notes.Value());
    listed.insert(no);
  }
  if (Empty(requirement)) return;
  for (requirement.MoveFirst(); !requirement.EOF(); requirement.MoveNext()) {
    if (!listed.insert(Text(requirement.Field("PARTNO").Value())).second) continue;
    result.AddNew();
    r_part.SetValue(requirement.Field("PARTNO").Value());
    r_partnm.SetValue(requirement.Field("PARTNM").Value());
    r_colornm.SetValue(requirement.Field("COLORNM").Value());
    r_unitnm.SetValue(requirement.Field("UNITNM").Value());
    r_reqqty.SetValue(requirement.Field("MRPQTY").Value());
  }
}

PricePeriod ReadPricePeriod(const Variant& day, std::string_view database_kind,
                            const std::shared_ptr<data::Connection>& cn) {
  PricePeriod p;
  p.price_literal = DateLiteral(Variant(Date{vb::Int(day.ToDate().serial)}), database_kind);
  auto closes = std::make_shared<data::Recordset>();
  closes->SetCursorLocation(data::adUseClient);
  closes->Open("SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<=" + p.price_literal, cn, data::adOpenStatic,
               data::adLockReadOnly, -1);
  Variant last;
  for (; !closes->EOF(); closes->MoveNext()) {
    const Variant& c = closes->Field("CLOSEDT").Value();
    if (!c.IsNull() && (last.IsEmpty() || c.ToDate().serial > last.ToDate().serial)) last = c;
  }
  closes->Close();
  p.close_literal = DateLiteral(last.IsEmpty() ? Variant("1990/01/01") : last, database_kind);
  return p;
}

}  // namespace erp::contract
