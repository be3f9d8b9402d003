// The customer-order master lists: customers (CCustomers, table CUSTOMERS,
// program code "CO05CUSTOMER"), sellers (CSellers, SELLERS, "CO05SELLER"),
// ship-to addresses (CShipAddr, SHIPADDR, "CO05ADDRESS") and order types
// (CCOType, COTYPE, "CO06COTYPE"): plain lists of one text key. CShipAddr
// takes its key by reference: its Read appends to the caller's collections
// and its Delete hands the trimmed key back.
#pragma once

#include "contract/table_class.h"

namespace erp::velmora {

class CCustomers : public contract::TableClass<CCustomers> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCustomers>& b) { DescribeTable(b); }
};

class CSellers : public contract::TableClass<CSellers> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSellers>& b) { DescribeTable(b); }
};

class CShipAddr : public contract::TableClass<CShipAddr> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CShipAddr>& b) { DescribeTable(b); }
};

class CCOType : public contract::TableClass<CCOType> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCOType>& b) { DescribeTable(b); }
};

}  // namespace erp::velmora
