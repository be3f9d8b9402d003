// Makes Connection and Recordset creatable by ProgID as soon as the
// platform library is loaded, for clients and scripts that hand their own
// connections and recordsets to business operations.
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"

namespace erp::data {
namespace {

const bool kRegistered = [] {
  RegisterClass<Connection>("ErpData.Connection");
  RegisterClass<Recordset>("ErpData.Recordset");
  return true;
}();

}  // namespace
}  // namespace erp::data
