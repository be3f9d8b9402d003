// The count difference posting: per counted part, the counted quantity
// minus the book quantity of the counted department on the count date,
// written as the lines of one approved "STKCHECKISS" transaction on the
// approving Update's connection, inside its transaction.
//
// The book of a part is the sum of the department's own lines in the window
// after the last close up to the count date, minus the transfers into it
// (stored as negative lines under the sender), of every type and status.
// Both sums are read once, grouped per part, and merged in memory; a
// counted part finds its sums as the per-part statement's condition finds
// them, without regard to case, and is posted as the count line spells it.
#include <algorithm>
#include <memory>

#include "contract/bulk_cells.h"
#include "codes/detached.h"
#include "codes/row_writer.h"
#include "codes/stock_codes.h"
#include "contract/date_literal.h"
#include "contract/key.h"
#include "contract/mdlcmg.h"
#include "count.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::hodrin {

using contract::CellText;

using contract::Fill;

namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// The sums of one grouped query, per part.
contract::KeyMap<double> Sums(contract::BusinessObject::Op& op, const std::string& sql) {
  contract::KeyMap<double> out;
  const data::BulkResult rows = data::ReadColumns(*op.cn, sql);
  const data::BulkColumn &part = rows["PARTNO"], &qty = rows["QTY"];
  for (size_t row = 0; row < rows.rows; ++row)
    if (!qty.IsNull(row)) out[CellText(part, row)] += qty.Number(row);
  return out;
}

}  // namespace

void PostCountDifferences(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& count) {
  const std::string kind = bo.system_database;
  const data::BulkResult lines = data::ReadColumns(
      *op.cn, Fill("SELECT STKCHECKHD.CHECKDT,STKCHECKDT.*,STKCHECKHD.DEPTNO,DEPARTS.DEPTNM  FROM "
                   "(STKCHECKDT Inner Join STKCHECKHD On (STKCHECKDT.CHECKNO=STKCHECKHD.CHECKNO)) Inner "
                   "Join DEPARTS On (STKCHECKHD.DEPTNO=DEPARTS.DEPTNO)  WHERE STKCHECKDT.CHECKNO='{0}' "
                   "Order By STKCHECKDT.PARTNO",
                   {Variant(count)}));
  if (lines.rows == 0) return;
  const std::string department = CellText(lines["DEPTNO"], 0);
  const std::string department_name = CellText(lines["DEPTNM"], 0);
  const std::string count_date = contract::DateLiteral(lines["CHECKDT"].Value(0), kind);
  std::string last_close = contract::DateLiteral(Variant("2004/01/01"), kind);
  {
    auto rs = Detached(op, "Select TOP 1 * From STKCLOSEHD  WHERE CLOSEDT<=" + count_date + " Order By CLOSEDT Desc");
    if (!rs->EOF()) last_close = contract::DateLiteral(rs->Field("CLOSEDT").Value(), kind);
    rs->Close();
  }
  const std::string today = contract::DateLiteral(Variant(vb::Today()), kind);
  const std::string now = contract::DateLiteral(Variant(vb::Now()), kind);
  const std::vector<Variant> k{Variant(department)};
  const std::string head =
      "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
      "STKTRANDT.TRANNO=STKTRANHD.TRANNO ";
  const std::string window = " And STKTRANHD.TRANDT>" + last_close + " And STKTRANHD.TRANDT<=" + count_date;
  const auto own = Sums(op, head + Fill(" Where  STKTRANHD.DEPTNOFR='{0}'", k) + window + " Group By STKTRANDT.PARTNO");
  const auto incoming = Sums(op, head + Fill(" Where  STKTRANHD.DEPTNOTO='{0}'", k) + window +
                                     " And STKTRANHD.TRANTYPE='STK024MRPL' Group By STKTRANDT.PARTNO");

  ObjectPtr captions = contract::SharedObject(contract::SharedSlot::Captions);
  const std::string approved = vb::Quote(Text(captions->Get("StatusApproved")));
  const std::string notes = vb::Quote(Text(captions->Get("NameCheck")));
  const std::string c = vb::Quote(count);
  std::string tranno;

  op.cn->BeginTrans();
  RowWriter posted(bo, op, "Insert Into STKTRANDT(TRANNO,REFERENCE,SN,PARTNO,MONO,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT)",
                   "Values");
  const data::BulkColumn &counted = lines["QTY"], &counted_part = lines["PARTNO"], &uprice = lines["UPRICE"];
  for (size_t row = 0; row < lines.rows; ++row) {
    if (counted.IsNull(row)) continue;
    const std::string part = CellText(counted_part, row);
    double book = 0;
    if (auto it = own.find(part); it != own.end()) book += it->second;
    if (auto it = incoming.find(part); it != incoming.end()) book -= it->second;
    const double qty = counted.Number(row);
    if (qty == book) continue;
    if (tranno.empty()) {
      ObjectPtr services = bo.Services();
      const Date d = vb::Today();
      for (int attempt = 0; attempt < 3 && tranno.empty(); ++attempt) {
        Args a{Variant("STKCHECKISS"), Variant("TRANNO"), Variant(""), Variant(int16_t(vb::Year(d))),
               Variant(int16_t(vb::Month(d))), Variant(int16_t(vb::Day(d)))};
        services->Call("GetTableKeyID", a);
        tranno = Text(a.values[2]);
      }
      // No number: fail with the key series' error and store nothing.
      if (tranno.empty()) {
        const double n = services->Get("ErrNumber").ToDouble();
        Raise(n != 0 ? static_cast<int32_t>(n) : 10000006,
              n != 0 ? services->Get("ErrDescription").ToString() : "Can't retrieve key serial!");
      }
      bo.Execute(op, "Insert Into STKTRANHD(TRANNO,TRANTYPE,REFERENCE,TRANDT,DEPTNOFR,DEPTNMFR,STATUS,STATUSSN,STATUSBY,"
                     "STATUSDT,MAKEBY,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) Values(" +
                         vb::Quote(tranno) + ",'STKCHECKISS'," + c + "," + count_date + "," + vb::Quote(department) +
                         "," + vb::Quote(department_name) + "," + approved + ",1,'SYSTEM'," + now + ",'SYSTEM'," +
                         notes + ",'SYSTEM'," + now + ",'SYSTEM'," + now + ")");
    }
    posted.Add(vb::Quote(tranno) + "," + c + ",0," + vb::Quote(part) + ",''," + vb::FormatDouble(qty - book) + "," +
               vb::FormatDouble(uprice.IsNull(row) ? 0.0 : uprice.Number(row)) + "," + notes + ",'SYSTEM'," + today +
               ",'SYSTEM'," + today);
  }
  posted.Flush();
  op.cn->CommitTrans();
}

}  // namespace erp::hodrin
