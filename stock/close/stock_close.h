// CStockClose: the month-end stock closes (table STKCLOSEHD, program code
// "STK027CLOSE") and the close run. Read, Update with the approval of the
// close's balances and of every earlier close, and Delete with the balances
// (close_record.cpp); Insert runs the close: the period after the previous
// close, one "STK027CLOSE" balance per department (STKMonthCloseDept), one
// valued "STKCLOSEALL" balance (STKMonthClose), and the close row, all in
// one transaction on the run's connection, committed once (close_run.cpp).
// The event Progressing is declared for the client and never raised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"

namespace erp::hodrin {

class PartSpelling;
class PriceBook;

class CStockClose : public Dispatchable<CStockClose>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CStockClose>& b);

  Variant Read(const Variant& date, Variant& names, Variant& values);
  Variant Update(const Variant& date, const Variant& names, const Variant& values, const std::string& status_word);
  Variant Delete(const Variant& date);
  Variant Insert(const Variant& date, const Variant& names, const Variant& values);
  // The two steps as the client calls them: each on a connection and in a
  // transaction of its own, with the dates of this object's last run.
  Variant STKMonthCloseDept(const Variant& key, const Variant& close_literal, const Variant& department);
  Variant STKMonthClose(const Variant& key, const Variant& close_literal);

  // The close fields of the last run: date literals of the previous close,
  // of today and of the day after the close date.
  std::string prev_close_dt, today_dt, next_dt;

  // A department's sums of the period: its own lines (A) and the
  // transfers into it (B), each one per part (parts compared as the
  // database compares them), in any order.
  struct PartSum {
    std::string part;
    double qty;
  };
  struct DepartmentSums {
    std::vector<PartSum> own, incoming;
  };

  // A part of the valued balance: its summed balance over the departments,
  // with the material type and costing method of its PARTS row.
  struct ValuedRow {
    int32_t mtype, price_type;
    std::string part;
    double qty;
  };
  // The valued balance's sums as the run writes the department balances:
  // per part, the quantities as the lines store them.
  using ValuedSums = contract::KeyMap<double>;

  // The steps on a given connection, inside its transaction. Without
  // `sums` the department's two lists are read for it alone; `spelling`
  // must then be given with them and know every part of both. With
  // `valued`, each line written adds its quantity there.
  void DepartmentBalance(Op& op, const std::string& key, const std::string& close_literal,
                         const std::string& department, const DepartmentSums* sums = nullptr,
                         const PartSpelling* spelling = nullptr, ValuedSums* valued = nullptr);
  // Without `rows` the department balances dated the day after the close
  // are read back and summed per part; without `prices` the period is read
  // for them.
  void ValuedBalance(Op& op, const std::string& key, const std::string& close_literal,
                     std::vector<ValuedRow>* rows = nullptr, const PriceBook* prices = nullptr);

 private:
  void WriteDepartmentBalance(Op& op, const std::string& key, const std::string& department,
                              const DepartmentSums& sums, const PartSpelling& spelling, ValuedSums* valued);
};

// The date of a client's close date (a date, date text or a finished
// literal); anything else raises 13.
Date CloseDate(const Variant& value);
// The literal of the day after a close date, where its balances are dated.
std::string DayAfter(Date d, std::string_view kind);

}  // namespace erp::hodrin
