// The whole-piece flags of a set of units in one read.
#include "unit_flags.h"

#include "contract/price_sets.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"

namespace erp::contract {

int32_t WholePieceFlag(const Variant& indivi) {
  return !indivi.IsNull() && vb::IsNumeric(indivi) && indivi.ToDouble() == 1 ? 1 : 0;
}

KeyMap<int32_t> WholePieceUnits(const std::vector<std::string>& units, const std::shared_ptr<data::Connection>& cn) {
  KeyMap<int32_t> flags;
  if (units.empty()) return flags;
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open("SELECT UNITNM,INDIVI FROM UNITS WHERE " + InList("UNITNM", units), cn, data::adOpenStatic,
           data::adLockReadOnly, -1);
  if (!rs->EOF()) {
    data::Field &name = rs->Field("UNITNM"), &indivi = rs->Field("INDIVI");
    // The per-unit test takes its unit's first row; the key admits one.
    for (; !rs->EOF(); rs->MoveNext())
      if (!name.Value().IsNull()) flags.emplace(name.Value().ToString(), WholePieceFlag(indivi.Value()));
  }
  rs->Close();
  for (const auto& u : units) flags.emplace(u, 0);
  return flags;
}

}  // namespace erp::contract
