// CPWEEKSET: the planning week-years (table PWEEKSET, program code
// "MPTRN11"). Read hands back a recordset, of one week-year or of the
// newest; Update and Insert write each value by its own type and its
// column's declared type (the contract's Statements::ByValueType); Delete
// trims its key in place and refuses a week-year that a production order
// (MOHD) names.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

enum WeekSetMsg : int32_t {
  kMsgRecordUsed = 10000108,  // "This record has been used,Can't be deleted!"
};

class CPWEEKSET : public contract::TableClass<CPWEEKSET> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPWEEKSET>& b);

  // rs_get receives the disconnected recordset when a row is found.
  Variant ReadSet(const Variant& week_year, Variant& rs_get, bool top);
};

}  // namespace erp::gantor
