// The merge of a spread's needs into a requirement recordset.
#include "spread_into.h"

namespace erp::contract {
namespace {

// Folds a parts spread into a recordset in two passes: rows already there are raised or added to,
// then needs that matched no row are appended. A flag per need, set in the first pass and read in
// the second, keeps a need from being applied twice. SpreadInto runs the spread first and merges
// whatever needs it holds, even when the spread throws.
std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

bool Less(const Variant& row_value, double value) { return !row_value.IsNull() && row_value.ToDouble() < value; }

}  // namespace

void MergeNeeds(data::Recordset& rs, const std::vector<PartNeed>& needs) {
  KeyMap<size_t> index;
  for (size_t i = 0; i < needs.size(); ++i) index.emplace(needs[i].line->component, i);
  std::vector<char> done(needs.size(), 0);
  rs.SetSort("PARTNO");
  if (!(rs.EOF() && rs.BOF()) && !needs.empty()) {
    data::Field &part = rs.Field("PARTNO"), &level = rs.Field("BOMLEVEL"), &qty = rs.Field("MRPQTY"),
                &lead = rs.Field("LEADTIME");
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      auto found = index.find(Text(part.Value()));
      // Only the first row of a part takes the need; later rows with the same number stay as they
      // are.
      if (found == index.end() || done[found->second]) continue;
      const PartNeed& n = needs[found->second];
      done[found->second] = 1;
      // A row at level 1, quantity 10, lead 3 meeting a need of 2, 5, 2 becomes 2, 15, 3.
      if (Less(level.Value(), n.level)) level.SetValue(Variant(n.level));
      if (!qty.Value().IsNull()) qty.SetValue(Variant(qty.Value().ToDouble() + n.qty));
      if (n.lead && Less(lead.Value(), static_cast<double>(*n.lead))) lead.SetValue(Variant(static_cast<double>(*n.lead)));
    }
  }
  bool added = false;
  data::Field* f[8] = {};
  for (size_t i = 0; i < needs.size(); ++i) {
    if (done[i]) continue;
    const PartNeed& n = needs[i];
    rs.AddNew();
    // The fields are looked up once, at the first added row, and reused for the rest.
    if (!added) {
      size_t k = 0;
      for (const char* name : {"BOMLEVEL", "PARTNO", "PARTNM", "CATEGORYNM", "COLORNM", "UNITNM", "MRPQTY", "LEADTIME"})
        f[k++] = &rs.Field(name);
    }
    f[0]->SetValue(Variant(n.level));
    f[1]->SetValue(Variant(n.line->component));
    f[2]->SetValue(Variant(n.line->partnm));
    f[3]->SetValue(Variant(n.line->categorynm));
    f[4]->SetValue(Variant(n.line->colornm));
    f[5]->SetValue(Variant(n.line->unitnm));
    f[6]->SetValue(Variant(n.qty));
    f[7]->SetValue(n.lead ? Variant(static_cast<double>(*n.lead)) : Variant::Null());
    added = true;
  }
  if (added) rs.SetSort("PARTNO");
}

void SpreadInto(BomSpread& spread, data::Recordset& rs, const SpreadTop& top, bool one_level) {
  try {
    spread.Spread({top}, one_level);
  } catch (...) {
    try {
      MergeNeeds(rs, spread.needs());
    } catch (...) {
    }
    throw;
  }
  if (!spread.needs().empty()) MergeNeeds(rs, spread.needs());
}

}  // namespace erp::contract
