// The rows of a subcontracting order below its header, all under the
// program code "MPS030SO": the operations of a line (CSODTROUTE, table
// SODTROUTE), the lines (CSODT, SODT) and the order's material list
// (CSODTBOM, SODTBOM), which InsertByRQMRP rebuilds as a whole from a
// material requirement.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

class CSODTROUTE : public contract::TableClass<CSODTROUTE> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSODTROUTE>& b);

  using TableClass::Insert;
  // The route number must be a routing step of some part (10000023); a
  // non-zero set_line_price_zero also sets the line's UPRICE to 0, in the
  // insert's transaction.
  Variant Insert(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                 const Variant& set_line_price_zero);
};

class CSODT : public contract::TableClass<CSODT> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSODT>& b) { DescribeTable(b); }
};

class CSODTBOM : public contract::TableClass<CSODTBOM> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSODTBOM>& b);

  using TableClass::Delete;
  // An empty part number deletes the whole list, which needs the delete
  // right itself; one row may also go by the owner rule. No transaction.
  Variant Delete(const Variant& so_no, const Variant& part_no);
  // Replaces the order's list by the rows of `rs` (PARTNO, BOMLEVEL,
  // MRPQTY), in one transaction with the deletion of the old list. Needs the
  // insert right (else `rs` is set to Nothing) and the delete right.
  Variant InsertByRQMRP(const Variant& so_no, Variant& rs);
};

}  // namespace erp::gantor
