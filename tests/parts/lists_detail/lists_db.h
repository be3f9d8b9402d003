// The fixture of the tests of the part lists, detail lists, replacement
// parts, cross-references and the BOM explosion: a fresh database per test
// and backend with the tables these classes read and write, the rights
// tables, a connection of the test's own for rows set up and read back, and
// the classes made by ProgID as a client makes them.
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

namespace lists_test {

using namespace erp;

class ListsDb : public test::DbTest {
 protected:
  void SetUp() override {
    cs_ = ConnectionString();
    cn_ = std::make_shared<data::Connection>();
    cn_->Open(cs_);
    const auto dialect =
        cn_->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
    for (auto& sql : schema::SetupSql(dialect)) cn_->Execute(sql);
    for (const char* t : {"PARTS", "ASSMBOM", "CATEGORYS", "COLORS", "PROUTES", "PARTSNOTE", "PARTQCNOTE",
                          "AMBOMRPL", "PARTREF", "POWERDT", "USERALL"})
      for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect)) cn_->Execute(sql);
    // u1 holds every right of the programs below, u2 none at all.
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'u1')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H2', 'u2')");
    Sql("Insert Into USERALL (HDUSERID, USERID) Values ('H3', 'u3')");
    for (const char* prog : {"ENG001PARTP", "ENG002BOM", "ENG003ROUTE", "ENG005PREF", "ENG016CATES", "ENG016COLOR"})
      Grant("H1", prog, "11111111");
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    cn_->Close();
    test::DbTest::TearDown();
  }

  void Sql(const std::string& s) { cn_->Execute(s); }
  // flags: L0..L7, one digit each (L1 owner and insert, L2 update, L3 delete).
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
  // The rows of a query as "a|b|c" lines, in the query's order.
  std::string Rows(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    std::string out = Rows(*rs);
    rs->Close();
    return out;
  }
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

  void Part(const std::string& no, const std::string& category = "", int status = 0) {
    Sql("Insert Into PARTS (PARTNO, PARTNM, CATEGORYNO, COLORNO, COLORNM, UNITNM, STATUSSN, ADDBY) Values (" +
        vb::Quote(no) + ", 'name of " + vb::Replace(no, "'", "''") + "', " + vb::Quote(category) +
        ", 'C1', 'red', 'PCS', " + std::to_string(status) + ", 'u1')");
  }
  void Line(const std::string& assm, const std::string& comp, double qty = 1) {
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE, ENGUNIT, RPLSTATUS) Values (" + vb::Quote(assm) +
        "," + vb::Quote(comp) + "," + vb::FormatDouble(qty) + ",0,1,'PCS','')");
  }

  ObjectPtr Make(const std::string& progid, const std::string& user = "u1") {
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
};

}  // namespace lists_test
