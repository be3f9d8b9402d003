// CASSMBOM: the single-level bills of material (table ASSMBOM, program code
// "ENG002BOM") with the nesting check ValidNested, and the unit conversion
// rates of a part (table URATEEX, program code "ENG016URATE").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nesting.h"
#include "contract/table_class.h"
#include "erp/data/connection.h"

namespace erp::brisel {

class CASSMBOM : public contract::TableClass<CASSMBOM> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CASSMBOM>& b);

  // Read and Update are the table class's.
  Variant Insert(const Variant& assembly, const Variant& component, const Variant& names, const Variant& values);
  // 1 when the line would nest or the check failed (its error then in
  // ErrNumber and ErrDescription), 0 when it may be added. Works on the
  // caller's open connection and touches no setting.
  Variant ValidNested(const Variant& assembly, const Variant& component, const Variant& cn);
  // Trims both keys and writes them back.
  Variant Delete(Variant& assembly, Variant& component);

  // Unit conversion rates (unit_rates.cpp).
  // The keys are part, unit and engineering unit.
  Variant URateRead(const std::vector<Variant>& keys, Variant& names, Variant& values);
  Variant URateInsert(const std::vector<Variant>& keys, const Variant& names, const Variant& values);
  Variant URATEUpdate(const std::vector<Variant>& keys, const Variant& names, const Variant& values);
  // Trims the part number and writes it back.
  Variant URateDelete(Variant& part, const Variant& unit, const Variant& eng_unit);

 private:
  static void DescribeUnitRates(ClassBuilder<CASSMBOM>& b);
};

}  // namespace erp::brisel
