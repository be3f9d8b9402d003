// The SN-ordered detail lists of a part: its routing steps (CPRoutes, table
// PROUTES, program code "ENG003ROUTE"), note lines (CPartsNote, PARTSNOTE)
// and QC-standard lines (CPARTQCNOTE, PARTQCNOTE), both under "ENG001PARTP".
// Lines are added and removed only while the part exists and is not
// verified; the routing steps kept under "ALLSROUTE" need no part.
#pragma once

#include "contract/sn_list.h"
#include "part_check.h"

namespace erp::brisel {

class CPRoutes : public contract::SnListClass<CPRoutes> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CPRoutes>& b) { DescribeList(b); }
  bool CanChange(Op& op, const std::string& part) { return CanChangePartDetail(*this, op, part, true); }
};

class CPartsNote : public contract::SnListClass<CPartsNote> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CPartsNote>& b) { DescribeList(b); }
  bool CanChange(Op& op, const std::string& part) { return CanChangePartDetail(*this, op, part, false); }
};

class CPARTQCNOTE : public contract::SnListClass<CPARTQCNOTE> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CPARTQCNOTE>& b) { DescribeList(b); }
  bool CanChange(Op& op, const std::string& part) { return CanChangePartDetail(*this, op, part, false); }
};

}  // namespace erp::brisel
