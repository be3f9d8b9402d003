// The class registry by ProgID, deliverable loading, and the yield hook.
#include "erp/registry.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace erp {
namespace {

struct Registry {
  std::mutex mu;
  std::map<std::string, Factory> classes;   // by lower-case ProgID
  std::map<std::string, std::string> spelling;  // lower-case ProgID -> as registered
  std::set<std::string> loaded;             // lower-case deliverable names tried
  std::map<std::string, void*> handles;     // lower-case deliverable name -> library
  // Held while a library loads and registers, so that a thread that asks for
  // a class of a library another thread is loading waits for its classes.
  // Recursive: a library's own start-up may create objects of another.
  std::recursive_mutex load_mu;
  std::vector<std::string> paths;
};

Registry& Reg() {
  static Registry* r = new Registry;  // never destroyed: libraries may outlive static teardown
  return *r;
}

std::string PlatformFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PlatformFolder), &info) && info.dli_fname)
    return std::filesystem::path(info.dli_fname).parent_path().string();
  return {};
}


}  // namespace

void RegisterClass(std::string progid, Factory factory) {
  auto& r = Reg();
  std::lock_guard lock(r.mu);
  std::string key = Lower(progid);
  r.classes[key] = std::move(factory);
  r.spelling[key] = std::move(progid);
}

void UnregisterClass(std::string_view progid) {
  auto& r = Reg();
  std::lock_guard lock(r.mu);
  r.classes.erase(Lower(progid));
  r.spelling.erase(Lower(progid));
}

bool IsRegistered(std::string_view progid) {
  auto& r = Reg();
  std::lock_guard lock(r.mu);
  return r.classes.count(Lower(progid)) > 0;
}

std::vector<std::string> RegisteredClasses() {
  auto& r = Reg();
  std::lock_guard lock(r.mu);
  std::vector<std::string> out;
  for (auto& [key, progid] : r.spelling) out.push_back(progid);
  return out;
}

void AddLibraryPath(std::string folder) {
  auto& r = Reg();
  std::lock_guard lock(r.mu);
  r.paths.push_back(std::move(folder));
}

// A deliverable's name becomes part of a file name: only letters, digits and
// '_' may reach the loader, so no ProgID can name a path.
static bool PlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool LoadDeliverable(std::string_view deliverable) {
  if (!PlainName(deliverable)) return false;
  auto& r = Reg();
  std::lock_guard load(r.load_mu);
  std::vector<std::string> folders;
  {
    std::lock_guard lock(r.mu);
    if (!r.loaded.insert(Lower(deliverable)).second) return false;
    folders = r.paths;
  }
  // Beside the platform library (the build tree), then in its erp folder
  // (the installed tree, which keeps the deliverables out of the library
  // folder itself).
  const std::string platform = PlatformFolder();
  folders.push_back(platform);
  if (!platform.empty()) folders.push_back((std::filesystem::path(platform) / "erp").string());
  std::string file = "lib" + std::string(deliverable) + ".so";
  void* handle = nullptr;
  for (auto& f : folders) {
    if (f.empty()) continue;
    auto p = std::filesystem::path(f) / file;
    if (std::filesystem::exists(p) && (handle = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
  }
  if (!handle) handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  {
    std::lock_guard lock(r.mu);
    r.handles[Lower(deliverable)] = handle;
  }
  auto reg = reinterpret_cast<long (*)()>(dlsym(handle, "DllRegisterServer"));
  if (!reg) return false;
  reg();
  return true;
}

bool RegisterDeliverable(std::string_view deliverable) {
  auto& r = Reg();
  std::lock_guard load(r.load_mu);
  void* handle = nullptr;
  {
    std::lock_guard lock(r.mu);
    auto it = r.handles.find(Lower(deliverable));
    if (it != r.handles.end()) handle = it->second;
  }
  if (!handle) return LoadDeliverable(deliverable);
  auto reg = reinterpret_cast<long (*)()>(dlsym(handle, "DllRegisterServer"));
  if (!reg) return false;
  reg();
  return true;
}

ObjectPtr CreateObject(std::string_view progid) {
  auto find = [&]() -> Factory {
    auto& r = Reg();
    std::lock_guard lock(r.mu);
    auto it = r.classes.find(Lower(progid));
    return it == r.classes.end() ? Factory() : it->second;
  };
  Factory f = find();
  if (!f) {
    auto dot = progid.find('.');
    // Look again even when this thread did not load it: another may have.
    if (dot != std::string_view::npos && dot > 0) {
      LoadDeliverable(progid.substr(0, dot));
      f = find();
    }
  }
  if (!f) Raise(kErrCantCreate);
  ObjectPtr o = f();
  if (!o) Raise(kErrCantCreate);
  return o;
}

void ClassList::RegisterAll() const {
  for (auto& [id, f] : entries_) RegisterClass(id, f);
}

void ClassList::UnregisterAll() const {
  for (auto& e : entries_) UnregisterClass(e.first);
}

ObjectPtr ClassList::Create(std::string_view progid) const {
  for (auto& [id, f] : entries_)
    if (Lower(id) == Lower(progid)) return f();
  return nullptr;
}

namespace {
std::function<void()>& YieldHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetYieldHook(std::function<void()> hook) { YieldHook() = std::move(hook); }
void DoEvents() {
  if (auto& h = YieldHook()) h();
}

}  // namespace erp
