// CTranHead: the stock transaction headers (table STKTRANHD). Every write's
// program code is the transaction type the caller passes. Read adds a
// shipment's note; Insert can copy another transaction's lines in the same
// transaction; Delete takes the lines and the note along; ValidCloseDT
// tells whether a date still lies in an open stock period.
#pragma once

#include "contract/table_class.h"

namespace erp::hodrin {

class CTranHead : public contract::TableClass<CTranHead> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CTranHead>& b);

  std::string ReadSql(const std::vector<Variant>& keys);
  Variant Insert(const Variant& tranno, const Variant& type, const Variant& names, const Variant& values,
                 const Variant& copy_from);
  Variant ValidCloseDT(const Variant& date);
};

// The date check shared with the stock count: 10000112 in ErrNumber when a
// month-end close lies on or after the date. A failure, an unreadable date
// included, is reported as 10000112 as well when `failure_as_closed`, else
// raised.
void CheckDateOpen(contract::BusinessObject& bo, const Variant& date, int cursor_type, bool failure_as_closed = true);

}  // namespace erp::hodrin
