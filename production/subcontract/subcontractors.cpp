// The tables, keys and statements of the subcontractor master and the
// processing prices, and the header's key rewrite with its subcontractor
// check.
#include "subcontractors.h"

#include "contract/require_row.h"
#include "contract/row_values.h"

namespace erp::gantor {

using contract::Fill;

const contract::TableDef& CSubcontractor::Def() {
  static const contract::TableDef def = [] {
    contract::TableDef d =
        contract::OneKeyTable("CSubcontractor", "SUBCONTRACTORS", "SUBCNO", "cSUBCNO", "MPS090SUBCS");
    d.insert.refusal = contract::InsertRefusal::CopyRights;
    return d;
  }();
  return def;
}

namespace {
const char* const kDepartmentOf = "Select top 1 * From SUBCONTRACTORS WHERE SUBCONTRACTORS.DEPTNO='{0}'";
}  // namespace

const contract::TableDef& CSORPriceHD::Def() {
  static const contract::TableDef def{
      .class_name = "CSORPriceHD",
      .table = "SORPRICEHD",
      .program = "MPS092SO",
      .keys = {"cSUBCNO", "cPartNO"},
      .keys_handed_back = {0},
      .owner = "Select ADDBY from SORPRICEHD WHERE SORPRICEHD.SUBCNO='{0}' AND SORPRICEHD.PARTNO='{1}'",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select SORPRICEHD.* From SORPRICEHD Where SORPRICEHD.SUBCNO='{0}' AND SORPRICEHD.PARTNO='{1}' "},
      .update = {.column_template = "Select top 1 * From SORPRICEHD",
                 .where = " Where SORPRICEHD.SUBCNO='{0}' AND SORPRICEHD.PARTNO='{1}'",
                 .status_words = true},
      // Every key, an empty one included, must be a subcontractor's department.
      .insert = {.required = {{kDepartmentOf, kMsgSubcNoVoid}},
                 .exists = "Select * From SORPRICEHD where SUBCNO='{0}' AND SORPRICEHD.PARTNO='{1}'"},
      .remove = {.trim = {0},
                 .statements = {"Delete From SORPRICEHD Where SUBCNO='{0}' AND PARTNO='{1}'",
                                "Delete From SORPRICE Where SUBCNO='{0}' AND PARTNO='{1}'"}},
  };
  return def;
}

void CSORPriceHD::Describe(ClassBuilder<CSORPriceHD>& b) {
  DescribeTable(b);
  // (cSUBCNO, cPartNO, colFieldName, colFieldValue, strOprTag)
  b.method("Update", [](CSORPriceHD& o, Args& a) {
    return o.Update(a[0], a[1], a[2], a[3], a.get(4, Variant("")).ToString());
  });
}

Variant CSORPriceHD::Update(Variant& subc_no, const Variant& part_no, const Variant& names, const Variant& values,
                            const std::string& status_word) {
  return Trapped([&] {
    Prologue();
    // Misaligned collections are refused before the key is looked up in
    // them, and the caller's key then stays as it was.
    CountCheck(names, values);
    // The first "DEPTNO" item names the row that the update writes; the
    // rights are tested on that row too. A Null there cannot be a key (94).
    if (auto dept = contract::ItemValue(names, values, "DEPTNO")) subc_no = Variant(dept->ToString());
    return TableClass::Update({subc_no, part_no}, names, values, status_word);
  });
}

void CSORPriceHD::BeforeUpdateTemplate(Op& op, const std::vector<Variant>& keys, const Variant&, const Variant&) {
  if (keys[0].ToString().empty()) return;
  contract::RequireRow(*this, op, Fill(kDepartmentOf, keys), kMsgPlantVoid);
}

const contract::TableDef& CSORPriceDt::Def() {
  static const contract::TableDef def{
      .class_name = "CSORPriceDt",
      .table = "SORPRICE",
      .program = "MPS092SO",
      .keys = {"cSUBCNO", "cPartNO", "cRouteNO"},
      .keys_handed_back = {0},
      .owner =
          "Select ADDBY from SORPRICE WHERE SORPRICE.SUBCNO='{0}' AND SORPRICE.PARTNO='{1}' And SORPRICE.ROUTENO='{2}'",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select SORPRICE.* From SORPRICE Where SORPRICE.SUBCNO='{0}' AND SORPRICE.PARTNO='{1}' AND "
                      "SORPRICE.ROUTENO='{2}'"},
      .update = {.column_template = "Select top 1 * From SORPRICE",
                 .where = " Where SORPRICE.SUBCNO='{0}' AND SORPRICE.PARTNO='{1}' And SORPRICE.ROUTENO='{2}'",
                 .status_words = true},
      .insert = {.exists =
                     "Select * From SORPRICE where SUBCNO='{0}' AND SORPRICE.PARTNO='{1}' And SORPRICE.ROUTENO='{2}'"},
      // A route number belongs to one part: Delete's owner query leaves it out.
      .remove = {.owner = "Select ADDBY from SORPRICE WHERE SUBCNO='{0}' AND SORPRICE.ROUTENO='{2}'",
                 .trim = {0},
                 .statements = {"Delete From SORPRICE Where SUBCNO='{0}' AND PARTNO='{1}' And ROUTENO='{2}'"}},
  };
  return def;
}

}  // namespace erp::gantor
