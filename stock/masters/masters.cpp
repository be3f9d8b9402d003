// The three master tables as declarations. Addresses and controllers are one
// class with two sets of names; the cost setting is keyed by a number, takes
// a status word, has no owner alternative and inserts inside a transaction.
#include "masters.h"

#include "codes/stock_codes.h"

namespace erp::hodrin {
namespace {

// Addresses and controllers: the one-key table with the statement texts of
// these two tables (the key's spelling varies between statements).
contract::TableDef MasterList(const char* class_name, const std::string& table, const std::string& key,
                              const std::string& spelled, const char* param, const char* program) {
  auto d = contract::OneKeyTable(class_name, table, key, param, program);
  d.owner = "Select ADDBY from " + table + " WHERE " + key + "='{0}'";
  d.read.sql = "Select * From " + table + " Where " + spelled + "='{0}'";
  d.update.where = " Where " + spelled + "='{0}'";
  d.insert.exists = "Select * From " + table + " where " + spelled + "='{0}'";
  d.remove.statements = {"Delete From " + table + " Where " + spelled + "='{0}'"};
  return d;
}

}  // namespace

const contract::TableDef& CRevAddr::Def() {
  static const contract::TableDef def = MasterList("CRevAddr", "REVADDR", "ADDRNO", "AddrNo", "cAddrNo", kProgAddress);
  return def;
}

const contract::TableDef& CSTKController::Def() {
  static const contract::TableDef def = MasterList("CSTKController", "STKCONTROLLER", "CONTROLLERNO", "CONTROLLERNO",
                                                   "cCONTROLLERNO", kProgController);
  return def;
}

const contract::TableDef& CPartCostSet::Def() {
  static const contract::TableDef def{
      .class_name = "CPartCostSet",
      .table = "PARTCOSTSET",
      .program = kProgPartCost,
      .keys = {"iMTypeSN"},
      // A Long parameter: 2.5 enters as 2, and a value no Long holds fails first.
      .long_keys = {0},
      .read = {.sql = "Select PARTCOSTSET.* From PARTCOSTSET Where PARTCOSTSET.MTYPESN={0:n}",
               .into = contract::ReadInto::New},
      .update = {.column_template = "Select top 1 * From PARTCOSTSET",
                 .where = " Where PARTCOSTSET.MTYPESN={0:n}",
                 .status_words = true},
      .insert = {.exists = "Select * From PARTCOSTSET where MTYPESN={0:n}", .in_transaction = true},
      .remove = {.statements = {"Delete From PARTCOSTSET Where MTYPESN={0:n}"}},
  };
  return def;
}

void CStkrptFuns::Describe(ClassBuilder<CStkrptFuns>& b) {
  b.name("CStkrptFuns");
  contract::DescribeContract(b);
  // Runs nothing and hands back no recordset, whatever the text.
  b.method("GetCheckBalance", [](CStkrptFuns&, Args&) { return Variant(ObjectPtr{}); });
  b.fails_with(contract::kNothing);
}

}  // namespace erp::hodrin
