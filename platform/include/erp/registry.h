// The class registry: creatable classes by ProgID ("Deliverable.Class").
// Each deliverable is a shared library with one registration entry point of
// its own; CreateObject loads the deliverable's library on first use. A
// business library reaches another library only through this registry.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "erp/object.h"

namespace erp {

using Factory = std::function<ObjectPtr()>;

void RegisterClass(std::string progid, Factory factory);
template <class T>
void RegisterClass(std::string progid) {
  RegisterClass(std::move(progid), [] { return std::make_shared<T>(); });
}
void UnregisterClass(std::string_view progid);
bool IsRegistered(std::string_view progid);
// The ProgIDs registered now, as they were registered, in name order.
std::vector<std::string> RegisteredClasses();

// Creates an object by ProgID (case-insensitive). When the class is not
// registered and the deliverable's library ("lib<Deliverable>.so") has not
// been loaded yet, loads it and runs its DllRegisterServer. Raises 429 when
// the class is still unknown.
ObjectPtr CreateObject(std::string_view progid);

// Folders searched for deliverable libraries, before the folder of the
// platform library itself, its erp folder (an installed tree) and the
// loader's own search path.
void AddLibraryPath(std::string folder);
// Loads a deliverable by name once and registers its classes; false when
// the library cannot be found or loaded, or was tried before.
bool LoadDeliverable(std::string_view deliverable);
// Loads the deliverable if needed and runs its DllRegisterServer again, so
// classes that were unregistered come back; false when it cannot be loaded.
bool RegisterDeliverable(std::string_view deliverable);

// One deliverable's class list, as its registration entry point declares it.
class ClassList {
 public:
  explicit ClassList(std::string deliverable) : deliverable_(std::move(deliverable)) {}
  template <class T>
  ClassList& Add(std::string class_name) {
    entries_.push_back({deliverable_ + "." + class_name, [] { return std::make_shared<T>(); }});
    return *this;
  }
  void RegisterAll() const;
  void UnregisterAll() const;
  ObjectPtr Create(std::string_view progid) const;

 private:
  std::string deliverable_;
  std::vector<std::pair<std::string, Factory>> entries_;
};

// The message-loop yield that long loops perform once per row. A no-op
// until a client sets a hook.
void SetYieldHook(std::function<void()> hook);
void DoEvents();

}  // namespace erp

// Defines the self-registration entry points of a deliverable from a
// function that fills its class list:
//   static void Classes(erp::ClassList& l) { l.Add<ErrMsg>("ErrMsg"); }
//   ERP_DELIVERABLE(Tessaly, Classes)
#define ERP_DELIVERABLE(NAME, FILL)                                              \
  static const erp::ClassList& erp_class_list() {                               \
    static const erp::ClassList list = [] {                                     \
      erp::ClassList l(#NAME);                                                  \
      FILL(l);                                                                  \
      return l;                                                                 \
    }();                                                                        \
    return list;                                                                \
  }                                                                             \
  extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {   \
    erp_class_list().RegisterAll();                                             \
    return 0;                                                                   \
  }                                                                             \
  extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() { \
    erp_class_list().UnregisterAll();                                           \
    return 0;                                                                   \
  }                                                                             \
  extern "C" __attribute__((visibility("default"))) void* DllGetClassObject(     \
      const char* progid) {                                                     \
    auto obj = erp_class_list().Create(progid);                                 \
    return obj ? new erp::ObjectPtr(std::move(obj)) : nullptr;                  \
  }                                                                             \
  extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow() { return 1; }
