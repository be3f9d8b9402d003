// The fixture of the rights and services tests: a fresh database per test
// and backend with the tables a test asks for, a connection of the test's
// own for setting rows up and reading them back, and the switch that takes
// a catalog class out of the registry to show how the objects fail and
// recover when it cannot be created.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "schema.h"

namespace kernwal_test {

using namespace erp;

class KernwalDb : public test::DbTest {
 protected:
  void SetUp() override {
    cs_ = ConnectionString();
    cn_ = std::make_shared<data::Connection>();
    cn_->Open(cs_);
    dialect_ = cn_->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
    for (auto& sql : schema::SetupSql(dialect_)) cn_->Execute(sql);
  }
  void TearDown() override {
    cn_->Close();
    test::DbTest::TearDown();
  }

  // Creates tables of the system's schema by name.
  void CreateTables(std::initializer_list<const char*> names) {
    for (const char* t : names) CreateTable(*schema::Get().find(t));
  }
  void CreateTable(const schema::Table& t) {
    for (auto& sql : schema::CreateTableSql(t, dialect_)) cn_->Execute(sql);
  }
  void Sql(const std::string& s) { cn_->Execute(s); }

  // A client-side static recordset of the test's own connection.
  std::shared_ptr<data::Recordset> Query(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    return rs;
  }

  std::string cs_;
  std::shared_ptr<data::Connection> cn_;
  schema::Dialect dialect_ = schema::Dialect::SQLite;
};

// A collection of the given values.
inline std::shared_ptr<Collection> Items(std::initializer_list<Variant> values) {
  auto c = Collection::New();
  for (auto& v : values) c->Add(v);
  return c;
}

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
