// What the order material-transaction reports of the customer-order and
// production libraries share: the rows of an order's stock lines with the
// order's requirement beside them, the rows of the required parts that no
// line names, and the price period of a part's average price.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/variant.h"

namespace erp::contract {

// Adds to `result` (the columns of TEMPMOTRANDT) a row per stock line of
// `lines` (read by columns), in their order: TRANNO, PARTNO, PARTNM,
// COLORNM, UNITNM, TRANDT, TRANTYPE and NOTES copied, QTY negated (stock
// lines keep issues negative) and REQQTY the MRPQTY of the part's row of
// `requirement` (matched exactly, case included), or `not_required` when it
// has none. Then a row per requirement row whose part no line names, with
// PARTNO, PARTNM, COLORNM, UNITNM and REQQTY = MRPQTY. `requirement` is
// left on its end.
void ListLinesAgainstRequirement(data::Recordset& result, const data::BulkResult& lines, data::Recordset& requirement,
                                 const Variant& not_required);

// The price period that ends on the day of `day` (a date value): the date
// literal of that day and of the newest month-end close on or before it
// ("1990/01/01" without one), in the form of the database kind.
struct PricePeriod {
  std::string price_literal, close_literal;
};
PricePeriod ReadPricePeriod(const Variant& day, std::string_view database_kind,
                            const std::shared_ptr<data::Connection>& cn);

}  // namespace erp::contract
