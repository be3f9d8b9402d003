// CPWEEKSET: the planning week-years (table PWEEKSET, program code
// "MPTRN11"). Read hands back a recordset, of one week-year or of the
// newest; Update and Insert write their statements themselves, each value by
// its type and its column's declared type; Delete trims its key in place and refuses a week-year that a
// production order (MOHD) names.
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
  Variant UpdateRow(const Variant& week_year, const Variant& names, const Variant& values);
  Variant InsertRow(const Variant& week_year, const Variant& names, const Variant& values);

  // A value as Update (after "=") or Insert writes it: numbers bare, a
  // value that reads as a date as a date literal of the database kind when
  // its column is a date column, Null, and everything else as a text literal.
  static std::string ValueText(const Variant& v, const std::string& database_kind, bool date_column);
};

}  // namespace erp::gantor
