// The module every business library builds in: the library's per-thread
// shared objects (message catalog, rights object, caption catalog, services
// object) and InitCommonObjects, which replaces them with new ones carrying
// the settings of the business object whose first call came last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "erp/object.h"

namespace erp::contract {

enum class SharedSlot { Messages, Rights, Captions, Services };

struct ModuleConfig {
  // ProgIDs in creation order; each names the slot it fills.
  std::vector<std::pair<SharedSlot, std::string>> creation_order = {
      {SharedSlot::Messages, "Tessaly.ErrMsg"},
      {SharedSlot::Rights, "Kernwal.CPowerCheck"},
      {SharedSlot::Captions, "Tessaly.CPartF"},
      {SharedSlot::Services, "Kernwal.CSystem"},
  };
  // The system library's in-library form: it makes its own rights and
  // services objects directly instead of by ProgID.
  std::function<ObjectPtr()> make_rights;
  std::function<ObjectPtr()> make_services;
};

// Set once by the library's registration entry point when it differs from
// the default (the system library, the customer-orders library).
void ConfigureModule(ModuleConfig config);

// Creates the four shared objects of this library on this thread and sets
// their settings, by name. A creation that fails raises its error at that
// point: the slots filled so far keep their new objects, the rest their old.
void InitCommonObjects(const std::string& language, const std::string& system_database,
                       const std::string& connection_string, const std::string& user_id);

// The shared object of a slot; raises 91 when it is still empty (in the
// system library the rights and services slots fill themselves instead).
ObjectPtr SharedObject(SharedSlot slot);

}  // namespace erp::contract
