// The schedule header and line tables: keys, statements and the ISMO rule.
// A line's key is the schedule, the order line (CONO, SN) and the production
// date, which enters as a date literal of the database kind.
#include "schedule.h"

#include "erp/collection.h"

namespace erp::gantor {

const contract::TableDef& CMPSHD::Def() {
  static const contract::TableDef def{
      .class_name = "CMPSHD",
      .table = "MPSHD",
      .program = "MPS015MPS",
      .keys = {"cMONO"},
      .owner = "Select ADDBY from MPSHD WHERE MPSHD.MONO='{0}'",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select MPSHD.* From MPSHD Where MPSHD.MONO='{0}' "},
      .update = {.column_template = "Select top 1 * From MPSHD",
                 .where = " Where MPSHD.MONO='{0}'",
                 .status_words = true},
      .insert = {.exists = "Select * From MPSHD where MONO='{0}'"},
      .remove = {.owner = "Select ADDBY from MPSHD WHERE MONO='{0}'",
                 // The schedule's lines go with it.
                 .statements = {"Delete From MPSHD Where MONO='{0}'", "Delete From MPSDT Where MONO='{0}' "}},
  };
  return def;
}

const contract::TableDef& CMPSDT::Def() {
  static const contract::TableDef def = [] {
    const std::string line = "MPSDT.MONO='{0}' AND MPSDT.CONO='{1}' AND MPSDT.SN={2:n} AND MODT={3:d}";
    return contract::TableDef{
        .class_name = "CMPSDT",
        .table = "MPSDT",
        .program = "MPS015MPS",
        .keys = {"cMONO", "cCONO", "iSN", "pMPSDT"},
        .date_keys = {3},
        .owner = "Select ADDBY from MPSDT WHERE " + line,
        .owner_cursor = data::adOpenStatic,
        .read = {.sql = "Select MPSDT.*,CODETAIL.COQTY,CODETAIL.TEMPLETQTY,CODETAIL.NOTES AS "
                        "CONOTES,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  "
                        "From (MPSDT INNER JOIN CODETAIL ON (MPSDT.CONO=CODETAIL.CONO AND MPSDT.SN=CODETAIL.SN)) INNER "
                        "JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO  WHERE MPSDT.MONO='{0}' And MPSDT.CONO='{1}' And "
                        "MPSDT.SN={2:n} AND MODT={3:d}",
                 .date_fallback = "1911/01/01"},
        .update = {.column_template = "Select top 1 * From MPSDT",
                   .where = " WHERE MPSDT.MONO='{0}'And MPSDT.CONO='{1}' AND MPSDT.SN={2:n} AND MODT={3:d}"},
        .insert = {.required = {{"Select top 1 * from CODETAIL WHERE CONO='{1}' AND SN={2:n}", kMsgMaterialVoid}},
                   // A line of the same order line whose production date lies on or before
                   // the date and whose ship date on or after it covers the date. (A Null
                   // ship date covers none.)
                   .exists = "Select * From MPSDT WHERE MPSDT.MONO='{0}' AND MPSDT.CONO='{1}' AND MPSDT.SN={2:n} AND "
                             "MODT<={3:d} AND MOSHIPDT>={3:d}"},
        .remove = {.statements = {"Delete From MPSDT WHERE " + line}},
    };
  }();
  return def;
}

std::function<void(contract::BusinessObject::Op&)> CMPSDT::AlsoWritten(const std::vector<Variant>& keys,
                                                                         const Variant& names, const Variant& values,
                                                                         bool insert) {
  auto n = AsCollection(names);
  auto v = AsCollection(values);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    if (!name.IsString() || name.ToString() != "ISMO") continue;
    // CInt: halves to the even number; no number, Null or out of range
    // fails here, before anything is written.
    const int16_t flag = v->Item(Variant(i)).ToInteger();
    const std::string sql =
        Fill(std::string("UPDATE MPSDT SET ISMO=") + std::to_string(flag) +
                 (insert ? " WHERE MPSDT.MONO='{0}' AND CONO='{1}'" : " WHERE MPSDT.MONO='{0}' AND MPSDT.CONO='{1}'"),
             keys);
    return [this, sql](Op& op) { Execute(op, sql); };
  }
  return {};
}

}  // namespace erp::gantor
