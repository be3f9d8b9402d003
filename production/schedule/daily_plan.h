// The daily production plan: CDailyPlanHD, the header of a work date (table
// MDAILYPLANHD), whose approval inserts it and whose unapproval deletes it,
// and CDAILYPLANDT, the lines of a date, department, order and route step
// (table MDAILYPLANDT). Program code "MPS016DPLAN"; the work date enters as
// a date literal of the database kind.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

class CDailyPlanHD : public contract::TableClass<CDailyPlanHD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CDailyPlanHD>& b);

  // "APPROVED" inserts the header from the collections (no existence test),
  // "UNAPPROVED" deletes it and leaves the lines, any other word updates it.
  Variant UpdateByWord(const Variant& work_date, const Variant& names, const Variant& values, const std::string& word);
};

class CDAILYPLANDT : public contract::TableClass<CDAILYPLANDT> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CDAILYPLANDT>& b) { DescribeTable(b); }
};

}  // namespace erp::gantor
