// The tables, keys and program codes of the customer-order master lists.
#include "master_lists.h"

namespace erp::velmora {

// The definition is built on the first call and shared by later ones, so callers may keep the
// reference.
const contract::TableDef& CCustomers::Def() {
  static const contract::TableDef d =
      contract::OneKeyList("CCustomers", "CUSTOMERS", "CUSTOMERNO", "cCustomerNO", "CO05CUSTOMER");
  return d;
}

const contract::TableDef& CSellers::Def() {
  static const contract::TableDef d = contract::OneKeyList("CSellers", "SELLERS", "SELLERNO", "cSellerNO", "CO05SELLER");
  return d;
}

const contract::TableDef& CShipAddr::Def() {
  // The standard definition is adjusted inside the lambda because d is const once initialized.
  // Position 0 in keys_handed_back is the list's only key.
  static const contract::TableDef d = [] {
    auto d = contract::OneKeyList("CShipAddr", "SHIPADDR", "ADDRNO", "cAddrNo", "CO05ADDRESS");
    d.keys_handed_back = {0};
    d.read.into = contract::ReadInto::Given;
    return d;
  }();
  return d;
}

const contract::TableDef& CCOType::Def() {
  static const contract::TableDef d = contract::OneKeyList("CCOType", "COTYPE", "COTYPENO", "cCOTYPENO", "CO06COTYPE");
  return d;
}

}  // namespace erp::velmora
