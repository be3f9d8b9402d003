// The steps of `erp demo` after the database is made, one per subsystem,
// each in its own file; each prints what it does.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace erp::tools {

using DemoStep = std::function<void(const std::string& connection_string, std::ostream& out)>;
const std::vector<DemoStep>& DemoSteps();

// The steps, each in its own file.
void DemoParts(const std::string& connection_string, std::ostream& out);        // demo_parts.cpp
void DemoPartsLists(const std::string& connection_string, std::ostream& out);   // demo_parts_lists.cpp

// The administrator's password of the demo database (a throwaway file).
inline constexpr const char* kDemoAdminPassword = "demo";

}  // namespace erp::tools
