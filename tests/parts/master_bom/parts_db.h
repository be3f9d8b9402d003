// The fixture of the part master and BOM tests: a fresh database per test
// and backend with the tables of parts, BOMs, routings, notes, units, unit
// rates, key numbering and rights; a connection of the test's own for rows
// set up and read back; and the classes made by ProgID as a client makes
// them.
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
#include "erp/vb.h"
#include "schema.h"

namespace parts_test {

using namespace erp;

class PartsDb : public test::DbTest {
 protected:
  void SetUp() override {
    cs_ = ConnectionString();
    cn_ = std::make_shared<data::Connection>();
    cn_->Open(cs_);
    dialect_ = cn_->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
    for (auto& sql : schema::SetupSql(dialect_)) cn_->Execute(sql);
    for (const char* t : {"PARTS", "UNITS", "ASSMBOM", "URATEEX", "PROUTES", "PARTSNOTE", "PARTQCNOTE", "PARTREF",
                          "AMBOMRPL", "TABLEKEY", "POWERDT", "USERALL"})
      for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect_)) cn_->Execute(sql);
    for (const auto& row : schema::Get().rows)
      if (row.table == "TABLEKEY") cn_->Execute(schema::InsertRowSql(row));
    // u1 may do everything, u2 has no rights row at all.
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'u1')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H2', 'u2')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H3', 'u3')");
    for (const char* prog : {"ENG001PARTP", "ENG002BOM", "ENG016UNITS", "ENG016URATE"}) Grant("H1", prog, "11111111");
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    cn_->Close();
    test::DbTest::TearDown();
  }

  void Sql(const std::string& s) { cn_->Execute(s); }
  // flags: L0..L7, one digit each.
  void Grant(const std::string& hduser, const std::string& prog, const std::string& flags) {
    std::string v;
    for (char c : flags) v += std::string(",") + c;
    Sql("Insert Into POWERDT (HDUSERID, PROGNO, L0, L1, L2, L3, L4, L5, L6, L7) Values ('" + hduser + "','" + prog +
        "'" + v + ")");
  }
  Variant Scalar(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
    rs->Close();
    return v;
  }
  int Count(const std::string& table, const std::string& where = "") {
    return Scalar("Select Count(*) From " + table + (where.empty() ? "" : " Where " + where)).ToLong();
  }
  // The rows of a query as "a|b|c" lines, in the query's order.
  std::string Rows(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    std::string out;
    for (; !rs->EOF(); rs->MoveNext()) {
      for (int i = 0; i < rs->FieldCount(); ++i) {
        const Variant& v = rs->Field(i).Value();
        out += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out += "\n";
    }
    rs->Close();
    return out;
  }

  void Part(const std::string& no, const std::string& extra_cols = "", const std::string& extra_vals = "") {
    Sql("Insert Into PARTS (PARTNO, PARTNM, ADDBY" + extra_cols + ") Values (" + vb::Quote(no) + ", 'name of " +
        no + "', 'u1'" + extra_vals + ")");
  }
  void Line(const std::string& assm, const std::string& comp, double qty = 1) {
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE, ENGUNIT) Values (" + vb::Quote(assm) + "," +
        vb::Quote(comp) + "," + vb::FormatDouble(qty) + ",0,1,'PCS')");
  }

  ObjectPtr Make(const char* progid, const std::string& user = "u1") {
    ObjectPtr o = CreateObject(progid);
    o->Let("Language", Variant("Unicode"));
    o->Let("UserID", Variant(user));
    o->Let("ConnectionString", Variant(cs_));
    return o;
  }
  static std::shared_ptr<Collection> Names(std::initializer_list<const char*> n) {
    auto c = Collection::New();
    for (auto s : n) c->Add(Variant(s));
    return c;
  }
  static std::shared_ptr<Collection> Values(std::initializer_list<Variant> v) {
    auto c = Collection::New();
    for (auto& s : v) c->Add(s);
    return c;
  }
  static float Err(const ObjectPtr& o) { return o->Get("ErrNumber").ToSingle(); }
  static std::string Desc(const ObjectPtr& o) { return o->Get("ErrDescription").ToString(); }

  std::string cs_;
  std::shared_ptr<data::Connection> cn_;
  schema::Dialect dialect_ = schema::Dialect::SQLite;
};

}  // namespace parts_test
