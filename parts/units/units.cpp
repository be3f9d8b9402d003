// The unit list: its table, key, program code and statements. Read hands
// back new collections; a refused Insert reports the rights object's error;
// Delete trims its key and tests no use, since parts keep their unit's name.
#include "units.h"

namespace erp::brisel {

const contract::TableDef& CUnits::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d;
    d.class_name = "CUnits";
    d.table = "UNITS";
    d.program = "ENG016UNITS";
    d.keys = {"cUnitNM"};
    d.read = "Select * From UNITS Where UNITNM='{0}'";
    d.owner = "Select ADDBY from UNITS WHERE UNITNM='{0}'";
    d.column_template = "Select top 1 * From UNITS";
    d.update_where = " Where UNITNM='{0}'";
    d.exists = "Select top 1 * From UNITS where UNITNM='{0}'";
    d.deletes = {"Delete From UNITS Where UNITNM='{0}'"};
    d.read_into_new = true;
    d.trim_delete_key = true;
    d.insert_refusal = contract::InsertRefusal::CopyRightsOr16;
    return d;
  }();
  return def;
}

}  // namespace erp::brisel
