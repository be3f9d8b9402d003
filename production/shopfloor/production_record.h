// Production records (program code "HR021DPREC"): CMRecPHD, the header of a
// department's day (table MRECPHD), with operations over header, worker and
// output line together; CMRecPMan, the workers (MRECPMAN); CMRecPDt, the
// output lines (MRECPDT). The rights over workers and lines follow the
// record: their owner rule reads the header's ADDBY.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

class CMRecPHD : public contract::TableClass<CMRecPHD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMRecPHD>& b);

  // Header, worker and line as one joined row, in two new collections.
  Variant Read2(const std::vector<Variant>& keys, Variant& names, Variant& values);
  // The line, with a new header and a new worker when their collections
  // hold columns, in one transaction; keys: record, worker, order, part, step.
  Variant Insert2(const std::vector<Variant>& keys, const std::vector<Variant>& collections);
  // Deletes one output line, and the header and workers with it when the
  // record has no line left; keys as Insert2's.
  Variant Delete2(const std::vector<Variant>& keys);
};

class CMRecPMan : public contract::TableClass<CMRecPMan> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMRecPMan>& b) { DescribeTable(b); }
  // The worker key "NONE" (exactly) clears the record's workers and lines.
  const std::vector<std::string>& DeleteStatements(const std::vector<Variant>& keys) const;
};

class CMRecPDt : public contract::TableClass<CMRecPDt> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMRecPDt>& b) { DescribeTable(b); }
};

}  // namespace erp::gantor
