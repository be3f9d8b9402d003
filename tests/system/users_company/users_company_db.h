// The fixture of the user, rights and company-settings tests: a fresh
// database per test and backend holding the tables a test names, a
// connection of the test's own to set rows up and read them back, rights
// rows by flag string, and the objects made by ProgID with a user's
// settings.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "schema.h"

namespace users_company_test {

using namespace erp;

class Db : public test::DbTest {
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

  void CreateTables(std::initializer_list<const char*> names) {
    for (const char* t : names)
      for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect_)) cn_->Execute(sql);
  }
  void Sql(const std::string& s) { cn_->Execute(s); }

  // A user row, and rights rows given as eight digits for L0..L7.
  void User(const std::string& hduser, const std::string& login, const std::string& addby = "") {
    Sql("Insert Into USERALL (HDUSERID, USERID, ADDBY) Values ('" + hduser + "', '" + login + "', " +
        (addby.empty() ? std::string("Null") : "'" + addby + "'") + ")");
  }
  void Grant(const std::string& hduser, const std::string& prog, const std::string& flags) {
    std::string v;
    for (char c : flags) v += std::string(",") + c;
    Sql("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) Values ('" + hduser + "','" +
        prog + "'" + v + ")");
  }

  // The first column of the first row, or Null without a row.
  Variant Scalar(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(Variant(sql), Variant(cn_), data::adOpenStatic, data::adLockReadOnly, -1);
    Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
    rs->Close();
    return v;
  }
  int32_t Count(const std::string& from_where) { return Scalar("Select Count(*) " + from_where).ToLong(); }

  ObjectPtr Make(const char* progid, const std::string& user, const char* kind = nullptr) {
    ObjectPtr o = CreateObject(progid);
    o->Let("Language", Variant("Unicode"));
    if (kind) o->Let("SystemDatabase", Variant(kind));
    o->Let("UserID", Variant(user));
    o->Let("ConnectionString", Variant(cs_));
    return o;
  }

  std::string cs_;
  std::shared_ptr<data::Connection> cn_;
  schema::Dialect dialect_ = schema::Dialect::SQLite;
};

inline std::shared_ptr<Collection> Items(std::initializer_list<Variant> values) {
  auto c = Collection::New();
  for (auto& v : values) c->Add(v);
  return c;
}
inline float Err(const ObjectPtr& o) { return o->Get("ErrNumber").ToSingle(); }
inline std::string Desc(const ObjectPtr& o) { return o->Get("ErrDescription").ToString(); }

}  // namespace users_company_test
