// The purchase order header's table and statements, the supplier check and
// the copy of another order's lines.
#include "pohead.h"

#include "contract/require_row.h"
#include "contract/row_insert.h"
#include "erp/data/recordset.h"

namespace erp::ardune {

using contract::Fill;

// The definition is built once, on the first call, and shared by every later one. The order number
// is the only key and fills '{0}' in each statement. Delete lists two statements on the same
// number, the header and then its PODT lines, so a new table that hangs on the order needs its own
// statement here.
const contract::TableDef& CPOHEAD::Def() {
  static const contract::TableDef def{
      .class_name = "CPOHEAD",
      .table = "POHD",
      .program = "PO010PO",
      .keys = {"cPONO"},
      .keys_handed_back = {0},
      .owner = "Select ADDBY from POHD WHERE POHD.PONO='{0}'",
      .read = {.sql = "Select POHD.* From POHD Where POHD.PONO='{0}' ", .into = contract::ReadInto::New},
      .update = {.column_template = "Select top 1 * From POHD",
                 .where = " Where POHD.PONO='{0}'",
                 .status_words = true},
      .insert = {.exists = "Select * From POHD where PONO='{0}'"},
      .remove = {.owner = "Select ADDBY from POHD WHERE PONO='{0}' ",
                 .trim = {0},
                 .statements = {"Delete From POHD Where PONO='{0}' ", "Delete From PODT Where PONO='{0}' "}},
  };
  return def;
}

// The fourth argument may be left out; it then becomes an empty text, which Insert takes as no
// copy.
void CPOHEAD::Describe(ClassBuilder<CPOHEAD>& b) {
  DescribeTable(b);
  // (cPONO, colFieldName, colFieldValue, pCopyID)
  b.method("Insert", [](CPOHEAD& o, Args& a) { return o.Insert(a[0], a[1], a[2], a.get(3, Variant(""))); });
}

// Null and empty both mean a plain insert. Otherwise CopyLines goes along as a callback and works
// on the Op it is handed. The lambda holds references to this call's arguments, so it must not be
// kept beyond the call.
Variant CPOHEAD::Insert(const Variant& po_no, const Variant& names, const Variant& values, const Variant& copy_from) {
  return Trapped([&] {
    const std::string from = copy_from.IsNull() ? std::string() : copy_from.ToString();
    if (from.empty()) return TableClass::Insert({po_no}, names, values);
    return TableClass::Insert({po_no}, names, values,
                              [&](Op& op) { CopyLines(op, po_no, from, names, values); });
  });
}

void CPOHEAD::BeforeUpdateTemplate(Op& op, const std::vector<Variant>&, const Variant& names,
                                   const Variant& values) {
  const std::string supplier = contract::ItemText(names, values, "SUPPLIERNO");
  if (supplier.empty()) return;
  contract::RequireRow(*this, op,
                       Fill("Select top 1 * From SUPPLIERS WHERE SUPPLIERS.SUPPLIERNO='{0}'", {Variant(supplier)}),
                       kMsgSupplierVoid);
}

// The copies keep the SN values of the source, so the new order numbers its lines the same way. A
// source without lines adds nothing and raises no error.
void CPOHEAD::CopyLines(Op& op, const Variant& to, const std::string& from, const Variant& names,
                        const Variant& values) {
  using contract::Literal;
  auto& rs = Query(op, Fill("SELECT * FROM PODT WHERE PONO='{0}'", {Variant(from)}));
  if (rs.EOF()) {
    rs.Close();
    return;
  }
  // Every copied line carries the new header's adder ('' without one).
  const std::string adder = vb::Quote(contract::ItemText(names, values, "ADDBY"));
  const std::string target = contract::TextValue(Variant(to.IsNull() ? std::string() : to.ToString()));
  // The twelve columns are filled in three parts: the new order number, the seven fields listed
  // here, and the tail of adder and time given twice. A change to the column list must keep all
  // three in step.
  const contract::RowInsert line(
      rs, "INSERT INTO PODT(PONO,SN,CONO,PARTNO,POQTY,DEDUCTQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(",
      {{"SN", Literal::Number},
       {"CONO", Literal::Text},
       {"PARTNO", Literal::Text},
       {"POQTY", Literal::Number},
       {"DEDUCTQTY", Literal::Number},
       {"UPRICE", Literal::Number},
       {"NOTES", Literal::Text}});
  for (; !rs.EOF(); rs.MoveNext()) {
    const std::string now = contract::NowValue(system_database);
    Execute(op, line.Of(target, ',' + adder + ',' + now + ',' + adder + ',' + now + ')'));
  }
  rs.Close();
}

}  // namespace erp::ardune
