// The purchase order lines' statements and the part check of Insert.
#include "podetail.h"

namespace erp::ardune {

namespace {
constexpr int32_t kMsgPartVoid = 10000025;      // reported with the text below
constexpr int32_t kMsgPartVoidText = 20000005;  // "Void Part_No."
}  // namespace

const contract::SnClassDef& CPODETAIL::Def() {
  static const contract::SnClassDef def = [] {
    contract::SnClassDef d = contract::SnClassDef::Standard("CPODETAIL", "PODT", "PONO", "PO010PO");
    // Update and Delete test the adder of the line concerned.
    d.owner = "Select ADDBY from PODT WHERE PONO='{0}' AND SN={1:n} ";
    d.column_template = "Select TOP 1 * From PODT";
    d.list.move_down_through_old = true;
    d.read.sql =
        "Select PODT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM "
        " From PODT INNER JOIN PARTS ON PODT.PARTNO=PARTS.PARTNO WHERE PODT.PONO='{0}' AND PODT.SN={1:n}";
    d.update.move_template = "Select * From PODT Where PONO='{0}' AND SN={1:n}";
    d.remove.hands_key_back = false;
    d.remove.rollback = true;
    return d;
  }();
  return def;
}

void CPODETAIL::Describe(ClassBuilder<CPODETAIL>& b) {
  DescribeList(b);
  // (cPONO, intSN, cPartNo, colFieldName, colFieldValue)
  b.method("Insert", [](CPODETAIL& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3], a[4]); });
}

Variant CPODETAIL::Insert(const Variant& po_no, const Variant& sn, const Variant& part_no, const Variant& names,
                          const Variant& values) {
  return Trapped([&] {
    const Variant part(part_no.IsNull() ? std::string() : part_no.ToString());
    return SnListClass::Insert(po_no, sn, names, values, Variant::Missing(), [&](Op& op) {
      auto& rs = Query(op, contract::Fill("Select PARTNO from PARTS WHERE PARTS.PARTNO='{0}'", {part}));
      const bool found = !rs.EOF();
      rs.Close();
      if (!found) {
        Message(kMsgPartVoidText);
        err.number = kMsgPartVoid;
      }
      return found;
    });
  });
}

}  // namespace erp::ardune
