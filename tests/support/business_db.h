// The fixture base of the tests that drive business objects against a fresh
// database: a connection of the test's own on the database DbTest makes,
// with the schema's setup in place; tables of the system's schema created by
// name (and the rows the schema requires in them); rows set up and read
// back; users and rights rows; and objects made by ProgID with a user's
// settings, as the client makes them.
//
//   class MyTest : public erp::test::BusinessDb {
//    protected:
//     void SetUp() override {
//       BusinessDb::SetUp();
//       CreateTables({"USERALL", "POWERDT"});
//       AddUser("H1", "u1");
//       Grant("H1", "SYS0044", "11110000");
//     }
//   };
//   TEST_P(MyTest, Works) { auto o = Make("Kernwal.CCurrency", "u1"); ... }
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"

namespace erp::test {

class BusinessDb : public DbTest {
 public:
  // These need no database; public so that a test on a bare DbTest can use
  // them as well.

  // The collections of field names and values the contract's calls take.
  static std::shared_ptr<Collection> Names(std::initializer_list<const char*> names) {
    auto c = Collection::New();
    for (const char* n : names) c->Add(Variant(n));
    return c;
  }
  static std::shared_ptr<Collection> Values(std::initializer_list<Variant> values) {
    auto c = Collection::New();
    for (const Variant& v : values) c->Add(v);
    return c;
  }
  // The error an object reports after a call.
  static float Err(const ObjectPtr& o) { return o->Get("ErrNumber").ToSingle(); }
  static std::string Desc(const ObjectPtr& o) { return o->Get("ErrDescription").ToString(); }

  // The statements recorded that name `text`, in order, leaving out the
  // rights checks (whose program codes may hold the name).
  static std::vector<std::string> Naming(const data::StatementRecorder& rec, const std::string& text) {
    std::vector<std::string> out;
    for (auto& s : rec.texts())
      if (s.find(text) != std::string::npos && s.find("POWERDT") == std::string::npos) out.push_back(s);
    return out;
  }

  // Every row of a recordset from its first, as "a|b|c" lines ("NULL" for
  // Null), e.g. of one an object handed back.
  static std::string Rows(data::Recordset& rs) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    rs.MoveFirst();
    for (; !rs.EOF(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const Variant& v = rs.Field(i).Value();
        out += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out += "\n";
    }
    return out;
  }

 protected:
  void SetUp() override {
    DbTest::SetUp();
    cs_ = ConnectionString();
    cn_ = std::make_shared<data::Connection>();
    cn_->Open(cs_);
    dialect_ = cn_->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
    for (auto& sql : schema::SetupSql(dialect_)) cn_->Execute(sql);
  }
  void TearDown() override {
    if (cn_ && cn_->State() == data::adStateOpen) cn_->Close();
    DbTest::TearDown();
  }

  // Creates tables of the system's schema by name.
  void CreateTables(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const schema::Table* t = schema::Get().find(name);
      if (!t) throw std::invalid_argument(std::string("no table ") + name + " in the schema");
      CreateTable(*t);
    }
  }
  void CreateTable(const schema::Table& t) {
    for (auto& sql : schema::CreateTableSql(t, dialect_)) cn_->Execute(sql);
  }
  // Writes the rows the schema requires in the given tables (as `erp init`
  // does), in the schema's order.
  void InsertRequiredRows(std::initializer_list<const char*> tables) {
    for (const auto& row : schema::Get().rows)
      for (const char* t : tables)
        if (row.table == t) cn_->Execute(schema::InsertRowSql(row));
  }

  void Sql(const std::string& s) { cn_->Execute(s); }

  // A user row: the user's key and login name.
  void AddUser(const std::string& hduserid, const std::string& userid) {
    Sql("Insert Into USERALL (HDUSERID, USERID) Values (" + vb::Quote(hduserid) + ", " + vb::Quote(userid) + ")");
  }
  // A rights row; flags: one digit each for L0..L7 (L1 owner and insert, L2
  // update, L3 delete, ...).
  void Grant(const std::string& hduserid, const std::string& program, const std::string& flags) {
    std::string v;
    for (char c : flags) v += std::string(",") + c;
    Sql("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) Values (" + vb::Quote(hduserid) +
        "," + vb::Quote(program) + v + ")");
  }

  // The first column of the first row, or Null without a row.
  Variant Scalar(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
    rs->Close();
    return v;
  }
  // The rows of a table, or of those rows that meet `where`.
  int Count(const std::string& table, const std::string& where = "") {
    return Scalar("Select Count(*) From " + table + (where.empty() ? "" : " Where " + where)).ToLong();
  }
  // The rows of a query as "a|b|c" lines, in the query's order.
  std::string Rows(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    std::string out = Rows(*rs);
    rs->Close();
    return out;
  }

  // An object made by ProgID as the client makes it: English texts, the
  // user's login name, and this test's database.
  ObjectPtr Make(const std::string& progid, const std::string& user = "u1") {
    ObjectPtr o = CreateObject(progid);
    o->Let("Language", Variant("Unicode"));
    o->Let("UserID", Variant(user));
    o->Let("ConnectionString", Variant(cs_));
    return o;
  }

  std::string cs_;
  std::shared_ptr<data::Connection> cn_;

 private:
  schema::Dialect dialect_ = schema::Dialect::SQLite;
};

}  // namespace erp::test
