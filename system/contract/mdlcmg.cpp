// The per-thread shared objects of a business library and InitCommonObjects.
#include "mdlcmg.h"

#include "erp/registry.h"

namespace erp::contract {
namespace {

// The configuration is built on first use and shared by all threads, so ConfigureModule has to run
// before a thread first fills its slots.
ModuleConfig& Config() {
  static ModuleConfig config;
  return config;
}

struct Shared {
  ObjectPtr slot[4];
};

// One set per library (this file is linked into each library with hidden
// symbols) and per thread: objects are apartment-threaded.
Shared& ThreadShared() {
  static thread_local Shared shared;
  return shared;
}

// A configured factory wins over the ProgID, but only for the rights and services slots; messages
// and captions are always created by ProgID.
ObjectPtr Make(SharedSlot slot, const std::string& progid) {
  auto& c = Config();
  if (slot == SharedSlot::Rights && c.make_rights) return c.make_rights();
  if (slot == SharedSlot::Services && c.make_services) return c.make_services();
  return CreateObject(progid);
}

}  // namespace

void ConfigureModule(ModuleConfig config) { Config() = std::move(config); }

void InitCommonObjects(const std::string& language, const std::string& system_database,
                       const std::string& connection_string, const std::string& user_id) {
  Shared& s = ThreadShared();
  // All creations come before the first setting is handed over, so when one raises, the objects
  // already replaced stay in their slots without any settings.
  for (auto& [slot, progid] : Config().creation_order) s.slot[static_cast<int>(slot)] = Make(slot, progid);
  s.slot[0]->Let("Language", Variant(language));
  s.slot[2]->Let("Language", Variant(language));
  ObjectPtr& rights = s.slot[1];
  rights->Let("Language", Variant(language));
  rights->Let("ConnectionString", Variant(connection_string));
  rights->Let("UserID", Variant(user_id));
  rights->Let("SystemDatabase", Variant(system_database));
  ObjectPtr& services = s.slot[3];
  services->Let("Language", Variant(language));
  services->Let("ConnectionString", Variant(connection_string));
  services->Let("UserID", Variant(user_id));
  // The services object takes the database kind as DatabaseName, while the rights object takes the
  // same value as SystemDatabase.
  services->Let("DatabaseName", Variant(system_database));
}

ObjectPtr SharedObject(SharedSlot slot) {
  ObjectPtr& o = ThreadShared().slot[static_cast<int>(slot)];
  // An object made here is kept for later calls on this thread, but carries none of the caller's
  // settings until InitCommonObjects runs.
  if (!o) {
    auto& c = Config();
    if (slot == SharedSlot::Rights && c.make_rights) o = c.make_rights();
    else if (slot == SharedSlot::Services && c.make_services) o = c.make_services();
    else Raise(kErrObjectNotSet);
  }
  return o;
}

}  // namespace erp::contract
