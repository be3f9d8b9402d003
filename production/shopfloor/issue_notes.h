// Material issue notes (program code "MPS021ISSNOTE"): CMOISSNOTE for
// production orders (table MOISSNOTE, order column MONO) and CSOISSNOTE for
// subcontracting orders (SOISSNOTE, SONO). A note is keyed by order, part,
// department and issue date; the date enters as a date literal of the
// database kind.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

// The facts of one of the two note tables.
contract::TableDef IssueNoteDef(const char* class_name, const std::string& table, const std::string& order_column,
                                const char* order_param);

class CMOISSNOTE : public contract::TableClass<CMOISSNOTE> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMOISSNOTE>& b) { DescribeTable(b); }
};

class CSOISSNOTE : public contract::TableClass<CSOISSNOTE> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSOISSNOTE>& b) { DescribeTable(b); }
};

}  // namespace erp::gantor
