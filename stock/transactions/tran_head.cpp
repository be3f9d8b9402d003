// The transaction header: its declaration, the shipment Read, the Insert
// that copies lines, and the closed-period check.
#include "tran_head.h"

#include "codes/client_date.h"
#include "codes/stock_codes.h"
#include "contract/row_insert.h"
#include "erp/vb.h"

namespace erp::hodrin {

using contract::kOk;

// Serves stock transaction headers through the shared TableClass operations, replacing only what a
// declaration cannot express. The keys travel as a pair, number then type, so {0} in each
// statement is the transaction number and program_key 1 points at the type. ReadSql chooses the
// statement by type, Insert hands TableClass a step that copies another transaction's lines, and
// ValidCloseDT answers through the error state by way of CheckDateOpen.
const contract::TableDef& CTranHead::Def() {
  static const contract::TableDef def{
      .class_name = "CTranHead",
      .table = "STKTRANHD",
      .program_key = 1,
      .keys = {"cTRANNO", "cTranType"},
      .owner = "Select ADDBY from STKTRANHD WHERE TRANNO='{0}'",
      .read = {.sql = "Select STKTRANHD.* From STKTRANHD Where STKTRANHD.TRANNO='{0}'",
               .into = contract::ReadInto::New},
      .update = {.column_template = "Select top 1 * From STKTRANHD",
                 .where = " Where STKTRANHD.TRANNO='{0}' ",
                 .status_words = true},
      .insert = {.exists = "Select * From STKTRANHD where TRANNO='{0}'"},
      .remove = {.statements = {"Delete From STKTRANHD Where TRANNO='{0}'", "Delete From STKTRANDT Where TRANNO='{0}'",
                                "Delete From STKSHIPNOTE Where TRANNO='{0}'"}},
  };
  return def;
}

void CTranHead::Describe(ClassBuilder<CTranHead>& b) {
  b.name("CTranHead");
  contract::DescribeContract(b);
  b.method("Read", [](CTranHead& o, Args& a) { return o.Read({a[0], a[1]}, a.ref(2), a.ref(3)); });
  b.method("Update", [](CTranHead& o, Args& a) {
    return o.Update({a[0], a[1]}, a[2], a[3], a.get(4, Variant("")).ToString());
  });
  b.method("Insert", [](CTranHead& o, Args& a) { return o.Insert(a[0], a[1], a[2], a[3], a.get(4, Variant(""))); });
  b.method("Delete", [](CTranHead& o, Args& a) { return o.Delete({a[0], a[1]}); });
  b.method("ValidCloseDT", [](CTranHead& o, Args& a) { return o.ValidCloseDT(a.get(0)); });
  // Success and failure both hand back Empty, so a caller learns the outcome from ErrNumber alone.
  b.fails_with(Variant());
}

std::string CTranHead::ReadSql(const std::vector<Variant>& keys) {
  // A Null type counts as empty text and takes the plain read below.
  const std::string type = keys[1].IsNull() ? std::string() : keys[1].ToString();
  // The LEFT JOIN keeps a shipment that has no note; its FEEDBACK is then Null.
  if (vb::UCase(type) == kShipment)
    return contract::Fill(
        "Select STKTRANHD.*,STKSHIPNOTE.NOTES AS FEEDBACK From STKTRANHD LEFT JOIN STKSHIPNOTE ON "
        "STKTRANHD.TRANNO=STKSHIPNOTE.TRANNO  Where STKTRANHD.TRANNO='{0}'",
        keys);
  return contract::Fill(Def().read.sql, keys);
}

Variant CTranHead::Insert(const Variant& tranno, const Variant& type, const Variant& names, const Variant& values,
                          const Variant& copy_from) {
  // Null, Empty and the default "" all mean that no lines are copied.
  const std::string source = copy_from.IsNull() || copy_from.IsEmpty() ? std::string() : copy_from.ToString();
  // The header and its copied lines stand or fall together.
  return TableClass::Insert({tranno, type}, names, values, [&](Op& op) {
    if (source.empty()) return;
    auto& rs = Query(op, contract::Fill("SELECT * FROM STKTRANDT WHERE TRANNO='{0}'", {Variant(source)}));
    // The inserts are gathered here and run only after the recordset is closed, so none of them
    // runs while the source lines are still being read.
    std::vector<std::string> rows;
    if (!rs.EOF()) {
      const std::string adder = vb::Quote(contract::ItemText(names, values, "ADDBY"));
      const std::string now = contract::NowValue(system_database);
      // The header's ADDBY and one timestamp fill both the add and the edit columns, so copied
      // lines don't carry over the source's users or dates.
      const std::string tail = "," + adder + "," + now + "," + adder + "," + now + ")";
      // The column order must match how a row is put together: TRANNO from the target, nine values
      // from the source line, then the four in the tail, 14 in all. SN is copied, so lines keep
      // their numbers.
      const contract::RowInsert line(
          rs,
          "INSERT INTO STKTRANDT(TRANNO,REFERENCE,SN,PARTNO,REFPARTNO,MONO,QTY,VQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,"
          "EDITDT) VALUES(",
          {{"REFERENCE", contract::Literal::Text},
           {"SN", contract::Literal::Number},
           {"PARTNO", contract::Literal::Text},
           {"REFPARTNO", contract::Literal::Text},
           {"MONO", contract::Literal::Text},
           {"QTY", contract::Literal::Number},
           {"VQTY", contract::Literal::Number},
           {"UPRICE", contract::Literal::Number},
           {"NOTES", contract::Literal::Text}});
      const std::string target = contract::TextValue(tranno);
      for (; !rs.EOF(); rs.MoveNext()) rows.push_back(line.Of(target, tail));
    }
    rs.Close();
    for (const auto& sql : rows) Execute(op, sql);
  });
}

void CheckDateOpen(contract::BusinessObject& bo, const Variant& date, int cursor_type, bool failure_as_closed) {
  contract::BusinessObject::Op op;
  try {
    const std::string literal = ClientDate(date, bo.system_database);
    bo.OpenIfClosed(op);
    // With a close dated 31 January, 31 January and earlier dates count as closed, while 1
    // February is open unless a later close exists.
    auto& rs = bo.Query(op, "Select * From STKCLOSEHD Where CLOSEDT>=" + literal, cursor_type);
    const bool closed = !rs.EOF();
    rs.Close();
    op.cn->Close();
    if (closed) bo.Message(kMsgDateClosed);
  } catch (...) {
    if (!failure_as_closed) throw;
    bo.Message(kMsgDateClosed);
  }
}

Variant CTranHead::ValidCloseDT(const Variant& date) {
  Trapped([&] {
    Prologue();
    // The default failure_as_closed applies, so a failed query also reports the date as closed.
    CheckDateOpen(*this, date, data::adOpenForwardOnly);
    return kOk;
  });
  return Variant();
}

}  // namespace erp::hodrin
