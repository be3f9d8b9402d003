// The creatable classes of the eight libraries as a client sees them: every
// ProgID the registry holds once each library has registered, and an object
// made with a test database's settings.
#pragma once

#include <string>
#include <vector>

#include "erp/object.h"
#include "erp/registry.h"

namespace erp::test {

inline std::vector<std::string> AllProgIds() {
  for (const char* d : {"Tessaly", "Kernwal", "Brisel", "Velmora", "Gantor", "Hodrin", "Ardune", "Quiran"})
    LoadDeliverable(d);
  std::vector<std::string> out;
  for (auto& id : RegisteredClasses())
    if (id.rfind("ErpData.", 0) != 0 && id.rfind("ErpProbe.", 0) != 0) out.push_back(id);
  return out;
}

// The settings a client gives, each where the class has it.
inline ObjectPtr MakeWithSettings(const std::string& progid, const std::string& cs, const std::string& user) {
  ObjectPtr o = CreateObject(progid);
  auto set = [&](const char* name, const std::string& v) {
    if (const Member* m = o->Members()->Find(name); m && m->let) o->Let(name, Variant(v));
  };
  set("Language", "Unicode");
  set("UserID", user);
  set("ConnectionString", cs);
  return o;
}

inline bool IsNothing(const Variant& v) { return v.IsObject() && !v.As<Object>(); }

}  // namespace erp::test
