// The fixture of the rights and services tests: the business-object test
// base (a fresh database per test and backend with the tables a test asks
// for, and a connection of the test's own) with client-side recordsets of
// that connection, and the switch that takes a catalog class out of the
// registry to show how the objects fail and recover when it cannot be
// created.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "business_db.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"

namespace kernwal_test {

using namespace erp;

class KernwalDb : public test::BusinessDb {
 protected:
  // A client-side static recordset of the test's own connection.
  std::shared_ptr<data::Recordset> Query(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    return rs;
  }
};

// Takes one class of the catalog library out of the registry while it
// lives, and registers the library's classes again when it ends (or on
// Restore), as a client machine where the class is not registered and then
// is.
class UnregisteredClass {
 public:
  explicit UnregisteredClass(std::string progid) : progid_(std::move(progid)) {
    CreateObject(progid_);  // the library is loaded and its classes registered
    UnregisterClass(progid_);
  }
  ~UnregisteredClass() { Restore(); }
  void Restore() {
    if (restored_) return;
    restored_ = true;
    void* lib = dlopen("libTessaly.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto reg = reinterpret_cast<long (*)()>(dlsym(lib, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    reg();
    dlclose(lib);
  }

 private:
  std::string progid_;
  bool restored_ = false;
};

}  // namespace kernwal_test
