// The close record: Read, the Update whose approval cascade approves every
// earlier close and the close's own balances, and the Delete that takes the
// balances along. A close date enters as the literal of the date it reads
// as; its balances are dated the day after it.
#include "codes/stock_codes.h"
#include "contract/date_literal.h"
#include "erp/vb.h"
#include "stock_close.h"

namespace erp::hodrin {

using contract::kOk;
using contract::Right;

// Dates pass through unchanged, time of day included. Text is trimmed of outer blanks, then of one
// matching pair of # or ' marks, so " #2024/03/31# " reads as 2024/03/31. Anything else, Null
// included, ends in the type mismatch at the bottom.
Date CloseDate(const Variant& value) {
  if (value.IsDate()) return value.ToDate();
  if (value.IsString()) {
    std::string_view inner = value.ToString();
    std::string text(inner);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // At least two characters, so that a lone mark does not count as both the opening and the
    // closing one.
    if (text.size() >= 2 && (text.front() == '#' || text.front() == '\'') && text.back() == text.front())
      text = text.substr(1, text.size() - 2);
    // A mark still present here was unpaired or inside the text, as in "#2024/03/31"; such text is
    // refused, not parsed.
    if (text.find_first_of("'#") == std::string::npos)
      if (auto d = vb::ParseDate(text)) return *d;
  }
  Raise(kErrTypeMismatch, "Type mismatch: '" + (value.IsNull() ? std::string("Null") : value.ToString()) +
                              "' is not a date");
}

// Insert dates the balances it writes, and picks the ones it keeps, with this same function;
// Update and Delete find them by equality on that date, so all of them must go on sharing it.
std::string DayAfter(Date d, std::string_view kind) {
  // Rebuilding the day drops the time: 2024/02/29 18:00 becomes 2024/02/29, and the result is
  // 2024/03/01.
  const Date day = vb::MakeDate(vb::Year(d), vb::Month(d), vb::Day(d));
  return contract::DateLiteral(Variant(vb::DateAdd("d", 1, day)), kind);
}

namespace {

// The parentheses keep the OR inside the date condition it is appended to; without them
// STKCLOSEALL headers of every date would match.
const char* const kBalanceTypes = " AND  (STKTRANHD.TRANTYPE='STK027CLOSE' OR STKTRANHD.TRANTYPE='STKCLOSEALL') ";

}  // namespace

void CStockClose::Describe(ClassBuilder<CStockClose>& b) {
  b.name("CStockClose");
  contract::DescribeContract(b);
  b.method("Read", [](CStockClose& o, Args& a) { return o.Read(a[0], a.ref(1), a.ref(2)); });
  // The status word may be left out and is then empty; it decides which right the caller needs.
  b.method("Update", [](CStockClose& o, Args& a) {
    return o.Update(a[0], a[1], a[2], a.get(3, Variant("")).ToString());
  });
  b.method("Insert", [](CStockClose& o, Args& a) { return o.Insert(a[0], a[1], a[2]); });
  b.method("STKMonthCloseDept", [](CStockClose& o, Args& a) { return o.STKMonthCloseDept(a[0], a[1], a[2]); });
  b.method("STKMonthClose", [](CStockClose& o, Args& a) { return o.STKMonthClose(a[0], a[1]); });
  b.method("Delete", [](CStockClose& o, Args& a) { return o.Delete(a[0]); });
  b.event("Progressing");
}

Variant CStockClose::Read(const Variant& date, Variant& names, Variant& values) {
  return Trapped([&] {
    Prologue();
    const std::string literal = contract::DateLiteral(Variant(CloseDate(date)), system_database);
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(op, "Select STKCLOSEHD.* From STKCLOSEHD Where STKCLOSEHD.CLOSEDT=" + literal);
    // Filled locally and handed over last, so an error on the way leaves the caller's variables as
    // they were.
    Variant n(Collection::New()), v(Collection::New());
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, n, v);
    rs.Close();
    op.cn->Close();
    names = n;
    values = v;
    return kOk;
  });
}

Variant CStockClose::Update(const Variant& date, const Variant& names, const Variant& values,
                            const std::string& status_word) {
  return Trapped([&] {
    Prologue();
    const Date d = CloseDate(date);
    const std::string literal = contract::DateLiteral(Variant(d), system_database);
    const std::string next = DayAfter(d, system_database);
    CountCheck(names, values);
    Op op;
    RequireRight(op, kDepartmentBalance, contract::RightOfStatusWord(status_word));
    OpenIfClosed(op);
    Query(op, "Select top 1 * From STKCLOSEHD");
    // The statement has no condition yet; the Where added below confines it to one close.
    const std::string sql = BuildUpdate(op, "STKCLOSEHD", names, values);
    // The cascade runs whatever the status word: the row, every earlier
    // close, and this close's balances, stored together or not at all.
    InTransaction(op, [&] {
      Execute(op, sql + " Where STKCLOSEHD.CLOSEDT=" + literal);
      // Rows already at 1 or above keep their status, and a Null status does not match.
      Execute(op, "Update STKCLOSEHD Set STATUSSN=1 Where CLOSEDT<" + literal + " And STATUSSN<1");
      // Approval also puts these balances beyond Insert's removal of orphans, which takes only
      // status 0.
      Execute(op, "UPDATE STKTRANHD SET STATUSSN=1 WHERE STKTRANHD.TRANDT=" + next + kBalanceTypes);
    }, false);
    op.cn->Close();
    return kOk;
  });
}

// Insert refuses a date that still has its close row, so a close must be deleted here before it
// can be run again.
Variant CStockClose::Delete(const Variant& date) {
  return Trapped([&] {
    const Date d = CloseDate(date);
    const std::string literal = contract::DateLiteral(Variant(d), system_database);
    const std::string next = DayAfter(d, system_database);
    Prologue();
    Op op;
    RequireRight(op, kDepartmentBalance, Right::Delete);
    OpenIfClosed(op);
    InTransaction(op, [&] {
      Execute(op, "Delete * From STKCLOSEHD Where CLOSEDT=" + literal);
      // Lines carry neither date nor type and are found through their headers, so they must go
      // before the headers do.
      Execute(op, "Delete STKTRANDT.* From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                  "STKTRANHD.TRANDT=" +
                      next + " AND (STKTRANHD.TRANTYPE='STK027CLOSE' OR STKTRANHD.TRANTYPE='STKCLOSEALL') ");
      Execute(op, "Delete * From STKTRANHD Where  STKTRANHD.TRANDT=" + next + kBalanceTypes);
    });
    op.cn->Close();
    return kOk;
  });
}

}  // namespace erp::hodrin
