// The subcontracting order header's table and statements, its
// subcontractor check, the material-list rule of its Update, and the copy
// of another order.
#include "sohd.h"

#include "contract/require_row.h"
#include "contract/row_insert.h"
#include "erp/data/recordset.h"
#include "subcontractors.h"

namespace erp::gantor {

using contract::Fill;

// Supplies the order header's statements and hooks into the shared table class's Update and
// Insert. Update keeps the caller's collections in two members while the base runs, because
// AfterUpdate receives only the keys and the status word. Insert has the subcontractor checked by
// BeforeInsertExists and, when a source order is given, passes CopyOrder to the base as a callback
// on the same Op. The constructor names the object that the first call creates.
CSOHD::CSOHD() { first_call.progid = "Velmora.CCOMRP"; }

// The update is marked in_transaction so that the header's change and the list deletion in
// AfterUpdate stand or fall together. The remove statements cover the header and the three tables
// below it; a new table keyed by SONO would need its own entry here.
const contract::TableDef& CSOHD::Def() {
  static const contract::TableDef def{
      .class_name = "CSOHD",
      .table = "SOHD",
      .program = "MPS030SO",
      .keys = {"cSONO"},
      .owner = "Select ADDBY from SOHD WHERE SOHD.SONO='{0}'",
      .owner_cursor = data::adOpenStatic,
      .read = {.sql = "Select SOHD.* From SOHD Where SOHD.SONO='{0}' "},
      .update = {.column_template = "Select top 1 * From SOHD",
                 .where = " Where SOHD.SONO='{0}'",
                 .status_words = true,
                 .in_transaction = true},
      .insert = {.exists = "Select * From SOHD where SONO='{0}'"},
      .remove = {.owner = "Select ADDBY from SOHD WHERE SONO='{0}'",
                 .statements = {"Delete From SOHD Where SONO='{0}'", "Delete From SODTROUTE Where SONO='{0}'",
                                "Delete From SODTBOM Where SONO='{0}'", "Delete From SODT Where SONO='{0}' "}},
  };
  return def;
}

// A call without pCopyID passes an empty text, which makes Insert create the header alone.
void CSOHD::Describe(ClassBuilder<CSOHD>& b) {
  DescribeTable(b);
  // (cSONO, colFieldName, colFieldValue, pCopyID)
  b.method("Insert", [](CSOHD& o, Args& a) { return o.Insert(a[0], a[1], a[2], a.get(3, Variant(""))); });
  // (cMONO)
  b.method("FetchMOMRP", [](CSOHD& o, Args& a) { return o.FetchMOMRP(a[0]); });
  b.fails_with(contract::kNothing);
}

Variant CSOHD::Update(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                      const std::string& status_word) {
  update_names_ = names;
  update_values_ = values;
  Variant result = TableClass::Update(keys, names, values, status_word);
  // Emptied again so that the object does not hold on to the caller's collections, and
  // AfterUpdate's IsEmpty test finds nothing left from an earlier call.
  update_names_ = update_values_ = Variant();
  return result;
}

// The status word is compared without regard to case, the tag exactly. With the word "update", a
// tag of "N" or an empty one deletes the list; "S", Null or no SOBOMTAG item keeps it.
void CSOHD::AfterUpdate(Op& op, const std::vector<Variant>& keys, const std::string& status_word) {
  if (vb::UCase(status_word) != "UPDATE" || update_names_.IsEmpty()) return;
  auto tag = contract::ItemValue(update_names_, update_values_, "SOBOMTAG");
  // A Null tag keeps the list.
  if (!tag || tag->IsNull() || tag->ToString() == "S") return;
  Execute(op, Fill("DELETE FROM SODTBOM  WHERE SONO='{0}'", keys));
}

// Looks the number up in SUBCNO, unlike the price tables, whose SUBCNO column holds a department
// number.
void CSOHD::BeforeInsertExists(Op& op, const std::vector<Variant>&, const Variant& names, const Variant& values) {
  const std::string subc = contract::ItemText(names, values, "SUBCNO");
  contract::RequireRow(*this, op,
                       Fill("Select top 1 * From SUBCONTRACTORS WHERE SUBCONTRACTORS.SUBCNO='{0}'", {Variant(subc)}),
                       kMsgSubcontractorVoid);
}

// With so_no S2 and copy_from S1 the new header S2 also receives S1's rows; an empty or Null
// copy_from takes the plain insert. The callback holds the local texts by reference, so it has to
// run before this method returns.
Variant CSOHD::Insert(const Variant& so_no, const Variant& names, const Variant& values, const Variant& copy_from) {
  return Trapped([&] {
    const std::string from = copy_from.IsNull() ? std::string() : copy_from.ToString();
    const std::string to = so_no.IsNull() ? std::string() : so_no.ToString();
    if (from.empty()) return TableClass::Insert({so_no}, names, values);
    return TableClass::Insert({so_no}, names, values, [&](Op& op) { CopyOrder(op, to, from, names, values); });
  });
}

namespace {

// One copied table: its source query, its INSERT head and how each column
// of the source row is written (after SONO, before the audit columns).
using As = contract::Literal;
// The columns must match the INSERT head in number and order between SONO and ADDBY, as the values
// are placed by position.
struct CopiedTable {
  const char* select;
  const char* insert;
  std::vector<contract::CopiedColumn> columns;
};

// The header is absent because its values come from Insert's own collections. A column not listed
// is not carried over, such as MOTYPE of SODTROUTE. A column added to a head needs its entry in
// the list at the same place.
const CopiedTable kCopied[] = {
    {"SELECT * FROM SODT WHERE SONO='{0}'",
     "INSERT INTO SODT(SONO,PARTNO,MQTY,DQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(",
     {{"PARTNO", As::Text}, {"MQTY", As::Number}, {"DQTY", As::Number}, {"UPRICE", As::Number}, {"NOTES", As::Text}}},
    {"SELECT * FROM SODTBOM WHERE SONO='{0}'",
     "INSERT INTO SODTBOM(SONO,PARTNO,BOMLEVEL,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(",
     {{"PARTNO", As::Text},
      {"BOMLEVEL", As::Number},
      {"QTY", As::Number},
      {"UPRICE", As::Number},
      {"NOTES", As::Text}}},
    {"SELECT * FROM SODTROUTE WHERE SONO='{0}'",
     "INSERT INTO SODTROUTE(SONO,PARTNO,ROUTENO,SN,ROUTENM,UQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(",
     {{"PARTNO", As::Text},
      {"ROUTENO", As::Text},
      {"SN", As::Number},
      {"ROUTENM", As::Text},
      {"UQTY", As::Number},
      {"UPRICE", As::Number},
      {"NOTES", As::Text}}},
};

}  // namespace

void CSOHD::CopyOrder(Op& op, const std::string& to, const std::string& from, const Variant& names,
                      const Variant& values) {
  // Copied rows are signed with the ADDBY item of the new order's collections, not with the source
  // row's adder; it fills both ADDBY and EDITBY.
  const std::string adder = vb::Quote(contract::ItemText(names, values, "ADDBY"));
  const std::string target = vb::Quote(to);
  for (const auto& table : kCopied) {
    auto& rs = Query(op, Fill(table.select, {Variant(from)}));
    // A source table without rows for the order is skipped, so an order with no operations still
    // has its lines and material list copied.
    if (!rs.EOF()) {
      const contract::RowInsert row(rs, table.insert, table.columns);
      for (; !rs.EOF(); rs.MoveNext())
        Execute(op, row.Of(target, ',' + adder + ',' + contract::NowValue(system_database) + ',' + adder + ',' +
                                       contract::NowValue(system_database) + ')'));
    }
    rs.Close();
  }
}

}  // namespace erp::gantor
