// The fixture of the services tests: a fresh database per test and backend
// with the tables a test names, a connection of the test's own for setting
// rows up and reading them back, and CSystem objects made by ProgID as the
// client makes them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "schema.h"

namespace erp::test {

class ServicesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    cs_ = ConnectionString();
    cn_ = std::make_shared<data::Connection>();
    cn_->Open(cs_);
    for (auto& sql : schema::SetupSql(dialect())) cn_->Execute(sql);
  }
  void TearDown() override {
    if (cn_ && cn_->State() == data::adStateOpen) cn_->Close();
    DbTest::TearDown();
  }

  schema::Dialect dialect() const {
    return cn_->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
  }
  void Tables(std::initializer_list<const char*> names) {
    for (const char* t : names)
      for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect())) cn_->Execute(sql);
  }
  void Sql(const std::string& s) { cn_->Execute(s); }
  Variant Scalar(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly, -1);
    Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
    rs->Close();
    return v;
  }
  double Count(const std::string& table, const std::string& where = "") {
    return Scalar("Select Count(*) From " + table + (where.empty() ? "" : " Where " + where)).ToDouble();
  }

  // A CSystem with English texts on this test's database.
  ObjectPtr MakeSystem(const std::string& database_name = "") {
    ObjectPtr s = CreateObject("Kernwal.CSystem");
    s->Let("Language", Variant("Unicode"));
    s->Let("ConnectionString", Variant(cs_));
    s->Let("DatabaseName", Variant(database_name));
    return s;
  }
  static float Err(const ObjectPtr& o) { return o->Get("ErrNumber").ToSingle(); }
  static std::string Desc(const ObjectPtr& o) { return o->Get("ErrDescription").ToString(); }

  std::string cs_;
  std::shared_ptr<data::Connection> cn_;
};

}  // namespace erp::test
