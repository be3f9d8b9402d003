// The unit list: its table, key, program code and statements. Read hands
// back new collections; a refused Insert reports the rights object's error;
// Delete trims its key and tests no use, since parts keep their unit's name.
#include "units.h"

namespace erp::brisel {

const contract::TableDef& CUnits::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CUnits", "UNITS", "UNITNM", "cUnitNM", "ENG016UNITS");
    d.read.into = contract::ReadInto::NewWhenFound;
    d.insert.exists = "Select top 1 * From UNITS where UNITNM='{0}'";
    d.insert.refusal = contract::InsertRefusal::CopyRightsOr16;
    d.remove.trim = {0};
    return d;
  }();
  return def;
}

}  // namespace erp::brisel
