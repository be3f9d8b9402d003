// The fixture of the close tests: departments, parts and a helper that runs
// the close of a date as the client does.
#pragma once

#include "stock_db.h"

namespace stock_test {

class CloseDb : public StockDb {
 protected:
  void SetUp() override {
    StockDb::SetUp();
    for (const char* d : {"D1", "D2", "D3"})
      Sql(std::string("Insert Into DEPARTS (DEPTNO, DEPTNM) Values ('") + d + "', 'store " + d + "')");
  }
  // Runs the close of `date` (YYYY/MM/DD), writing the close row unapproved.
  Variant Close(const std::string& date, const std::string& user = "u1") {
    auto o = MakeStock("CStockClose", user);
    last_ = o;
    return o->Call("Insert", {Variant(date), Variant(Names({"CLOSEDT", "STATUSSN", "ADDBY"})),
                              Variant(Values({Variant(date), Variant(0), Variant(user)}))});
  }
  Variant Approve(const std::string& date, const char* word = "APPROVED") {
    auto o = MakeStock("CStockClose");
    last_ = o;
    return o->Call("Update", {Variant(date), Variant(Names({"STATUSSN"})), Variant(Values({Variant(1)})), Variant(word)});
  }
  // "DEPT|PART|QTY|UPRICE|STATUSSN" of every balance line dated `next`, department balances first.
  std::string Balances(const std::string& next) {
    return Rows("Select STKTRANHD.TRANTYPE, STKTRANHD.DEPTNOFR, STKTRANDT.PARTNO, STKTRANDT.QTY, STKTRANDT.UPRICE, "
                "STKTRANHD.STATUSSN From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                "STKTRANHD.TRANDT=" +
                DateText(next) +
                " And (STKTRANHD.TRANTYPE='STK027CLOSE' Or STKTRANHD.TRANTYPE='STKCLOSEALL') Order By "
                "STKTRANHD.TRANTYPE, STKTRANHD.DEPTNOFR, STKTRANDT.PARTNO");
  }
  // Everything the stock tables hold, to compare before and after.
  std::string Everything() {
    return Rows("Select TRANNO, TRANTYPE, TRANDT, DEPTNOFR, STATUSSN From STKTRANHD Order By TRANNO") + "--\n" +
           Rows("Select TRANNO, PARTNO, QTY, UPRICE From STKTRANDT Order By TRANNO, PARTNO, QTY") + "--\n" +
           Rows("Select CLOSEDT, STATUSSN From STKCLOSEHD Order By CLOSEDT");
  }
  int next_no_ = 0;
  // A one-line transaction.
  void Move(const std::string& type, const std::string& date, const std::string& from, const std::string& to,
            const std::string& part, double qty, double uprice = 0, int status = 1) {
    const std::string no = "M" + std::to_string(++next_no_);
    Head(no, type, date, from, to, status);
    Line(no, "PO1", 1, part, qty, uprice);
  }
  ObjectPtr last_;
};

}  // namespace stock_test
