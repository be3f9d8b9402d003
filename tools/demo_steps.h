// The steps of `erp demo` after the database is made, one per subsystem,
// each in its own file; each prints what it does.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "erp/collection.h"
#include "erp/registry.h"

namespace erp::tools {

using DemoStep = std::function<void(const std::string& connection_string, std::ostream& out)>;
const std::vector<DemoStep>& DemoSteps();

// The steps, each in its own file.
void DemoParts(const std::string& connection_string, std::ostream& out);  // demo_parts.cpp
void DemoPartsLists(const std::string& connection_string, std::ostream& out);  // demo_parts_lists.cpp
void DemoOrders(const std::string& connection_string, std::ostream& out);  // demo_orders.cpp
void DemoRequirement(const std::string& connection_string, std::ostream& out);  // demo_requirement.cpp
void DemoSchedule(const std::string& connection_string, std::ostream& out);  // demo_schedule.cpp
void DemoReports(const std::string& connection_string, std::ostream& out);  // demo_reports.cpp
void DemoStock(const std::string& connection_string, std::ostream& out);  // demo_stock.cpp
void DemoPurchasing(const std::string& connection_string, std::ostream& out);  // demo_purchasing.cpp
void DemoMrp(const std::string& connection_string, std::ostream& out);  // demo_mrp.cpp
void DemoShopFloor(const std::string& connection_string, std::ostream& out);  // demo_shopfloor.cpp
void DemoSubcontract(const std::string& connection_string, std::ostream& out);  // demo_subcontract.cpp

// The administrator's password of the demo database (a throwaway file).
inline constexpr const char* kDemoAdminPassword = "demo";

// The user the steps act as: the administrator that `erp init` writes.
inline constexpr const char* kDemoUser = "admin";

// A business object made by ProgID as the desktop client makes it: English
// texts, the demo user, the demo database, and the kind of system database
// when one is given (the object's default otherwise).
inline ObjectPtr DemoObject(const char* progid, const std::string& connection_string,
                            const char* system_database = nullptr) {
  ObjectPtr o = CreateObject(progid);
  o->Let("Language", Variant("Unicode"));
  if (system_database) o->Let("SystemDatabase", Variant(system_database));
  o->Let("UserID", Variant(kDemoUser));
  o->Let("ConnectionString", Variant(connection_string));
  return o;
}

// Two parallel collections of field names and values, filled by name and
// value, for the calls that take them.
struct DemoFields {
  std::shared_ptr<Collection> names = Collection::New(), values = Collection::New();
  DemoFields& operator()(const char* name, Variant value) {
    names->Add(Variant(name));
    values->Add(std::move(value));
    return *this;
  }
};

}  // namespace erp::tools
