// What every backend shares: the nesting of transactions on a session and
// the list of registered backends.
#include <mutex>

#include "erp/data/backend.h"
#include "erp/error.h"
#include "erp/object.h"

namespace erp::data {
namespace {

std::string SavepointName(int level) { return "erp_sp" + std::to_string(level); }

struct Backends {
  std::mutex mu;
  std::vector<std::shared_ptr<Backend>> list;
};
Backends& AllBackends() {
  static Backends* b = new Backends;  // never destroyed: sessions may outlive static teardown
  return *b;
}

}  // namespace

int Session::BeginLevel(bool snapshot) {
  if (depth_ == 0) snapshot ? BeginSnapshot() : Begin();
  else Savepoint(SavepointName(depth_ + 1));
  return ++depth_;
}

void Session::CommitLevel(int level) {
  if (level < 1 || level > depth_) return;
  if (level == 1) Commit();
  else ReleaseSavepoint(SavepointName(level));  // releases the deeper savepoints too
  depth_ = level - 1;
}

void Session::RollbackLevel(int level) {
  if (level < 1 || level > depth_) return;
  if (level == 1) {
    Rollback();
  } else {
    // ROLLBACK TO keeps the savepoint itself open; release it so that the
    // level is gone, as after a commit.
    RollbackToSavepoint(SavepointName(level));
    ReleaseSavepoint(SavepointName(level));
  }
  depth_ = level - 1;
}

void RegisterBackend(std::shared_ptr<Backend> backend) {
  auto& b = AllBackends();
  std::lock_guard lock(b.mu);
  b.list.push_back(std::move(backend));
}

std::vector<Backend*> RegisteredBackends() {
  auto& b = AllBackends();
  std::lock_guard lock(b.mu);
  std::vector<Backend*> out;
  for (auto& be : b.list) out.push_back(be.get());
  return out;
}

Backend& FindBackend(const ConnectionString& cs) {
  auto& b = AllBackends();
  {
    std::lock_guard lock(b.mu);
    for (auto& be : b.list)
      if (be->Accepts(cs)) return *be;
  }
  if (auto provider = cs.Get("provider"))
    Raise(kAdoProvider, ErrorText(kAdoProvider) + " (Provider=" + *provider + ")");
  Raise(kDbOther, "The connection string names no database (Data Source= is missing)");
}

}  // namespace erp::data
