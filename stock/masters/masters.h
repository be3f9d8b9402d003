// The stock master tables: receiving addresses (CRevAddr, REVADDR), stock
// controllers (CSTKController, STKCONTROLLER), one costing setting per
// material type (CPartCostSet, PARTCOSTSET), and the stock-report service
// CStkrptFuns, whose one operation hands back no recordset.
#pragma once

#include "contract/table_class.h"

namespace erp::hodrin {

class CRevAddr : public contract::TableClass<CRevAddr> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CRevAddr>& b) { DescribeTable(b); }
};

class CSTKController : public contract::TableClass<CSTKController> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSTKController>& b) { DescribeTable(b); }
};

class CPartCostSet : public contract::TableClass<CPartCostSet> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPartCostSet>& b) { DescribeTable(b); }

  // The material type is a Long parameter: it enters the statements as the
  // whole number the parameter holds (2.5 is 2, as VB rounds), and a value
  // that no Long holds fails before anything runs.
  Variant Read(const std::vector<Variant>& keys, Variant& names, Variant& values,
               std::vector<Variant>* used = nullptr) {
    return WithLongKey(keys, [&](const auto& k) { return TableClass::Read(k, names, values, used); });
  }
  Variant Update(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                 const std::string& status_word) {
    return WithLongKey(keys, [&](const auto& k) { return TableClass::Update(k, names, values, status_word); });
  }
  Variant Insert(const std::vector<Variant>& keys, const Variant& names, const Variant& values) {
    return WithLongKey(keys, [&](const auto& k) { return TableClass::Insert(k, names, values); });
  }
  Variant Delete(const std::vector<Variant>& keys, std::vector<Variant>* used = nullptr) {
    return WithLongKey(keys, [&](const auto& k) { return TableClass::Delete(k, used); });
  }

 private:
  template <class F>
  Variant WithLongKey(const std::vector<Variant>& keys, F&& op) {
    std::vector<Variant> k;
    const Variant failed = Trapped([&] {
      k = {Variant(keys.at(0).ToLong())};
      return contract::kOk;
    });
    return k.empty() ? failed : op(k);
  }
};

class CStkrptFuns : public Dispatchable<CStkrptFuns>, public contract::BusinessObject {
 public:
  CStkrptFuns() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CStkrptFuns>& b);
};

}  // namespace erp::hodrin
