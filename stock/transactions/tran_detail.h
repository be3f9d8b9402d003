// CTranDetail: the stock transaction lines (table STKTRANDT). A line is
// found by transaction, reference and line number, or by transaction,
// reference and part when no line number is given (a negative SN). The
// return-to-supplier lines keep their positions: InsertRTN makes room for a
// line put between others, after the received check on request; UpdateRTN
// changes a line found by its position. The order quantity checks that the
// client runs before saving a line are members of this class as well
// (order_checks.cpp).
#pragma once

#include <initializer_list>

#include "contract/business_object.h"

namespace erp::hodrin {

class CTranDetail : public Dispatchable<CTranDetail>, public contract::BusinessObject {
 public:
  static void Describe(ClassBuilder<CTranDetail>& b);

  Variant Read(const Variant& tranno, const Variant& reference, const Variant& part, Variant& names, Variant& values,
               const Variant& sn);
  Variant Update(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                 const Variant& names, const Variant& values, const Variant& sn);
  Variant Insert(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                 const Variant& names, const Variant& values, const Variant& sn);
  Variant InsertRTN(const Variant& tranno, const Variant& sn, const Variant& names, const Variant& values,
                    const Variant& check_received);
  Variant UpdateRTN(const Variant& tranno, const Variant& sn, const Variant& names, const Variant& values);
  Variant Delete(const Variant& tranno, const Variant& type, const Variant& reference, const Variant& part,
                 const Variant& sn);

  // The order quantity checks (order_checks.cpp).
  Variant PORefQty(const Variant& reference, const Variant& sn, Variant& po_qty, Variant& received_qty,
                   Variant& returned_qty, const Variant& kind);
  Variant POExam(const Variant& order);
  Variant OrderTypeExam(const Variant& order);
  Variant GetMRPQty(const Variant& order, const Variant& part, const Variant& type);
  Variant IssuedOrRtnQty(const Variant& tranno, const Variant& order, const Variant& part, const Variant& type,
                         const Variant& kind);

 private:
  // The place (from 1) of the first of the order queries that finds a row.
  int FirstFinding(const Variant& order, std::initializer_list<const char*> queries);
};

}  // namespace erp::hodrin
