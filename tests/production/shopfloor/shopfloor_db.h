// The fixture of the shop-floor tests: the business-object test base with
// the production record, report and issue-note tables, the personnel tables
// the wage report reads, users with and without rights, and rows written
// directly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace shopfloor_test {

using namespace erp;

inline constexpr float kDbSyntax = -2147217900.0f;

class ShopFloorDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"MRECPHD", "MRECPMAN", "MRECPDT", "MOISSNOTE", "SOISSNOTE", "TEMPDAILYPSUM", "EMPLOYEES",
                  "HROUTWORK", "PROUTES", "PARTS", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* prog : {"HR021DPREC", "MPS021ISSNOTE"}) Grant("H1", prog, "11111111");
  }

  void Header(const std::string& rec, const std::string& day = "2024-03-01", const std::string& addby = "u1") {
    Sql("Insert Into MRECPHD (RECID, WORKDT, DEPTNO, DEPTNM, ADDBY) Values (" + vb::Quote(rec) + ",'" + day +
        "','D1','Dept 1'," + vb::Quote(addby) + ")");
  }
  void Worker(const std::string& rec, const std::string& emp, const std::string& efficiency = "1",
              const std::string& group = "G1") {
    Sql("Insert Into MRECPMAN (RECID, EMPLOYEEID, EMPLOYEENO, EFFICIENCY, GROUPID, ADDBY) Values (" + vb::Quote(rec) +
        "," + vb::Quote(emp) + "," + vb::Quote(emp) + "," + efficiency + "," + vb::Quote(group) + ",'u1')");
  }
  void Line(const std::string& rec, const std::string& mono, const std::string& part, const std::string& route,
            double qty = 10, int sn = 1, const std::string& group = "G1") {
    Sql("Insert Into MRECPDT (RECID, MONO, PARTNO, ROUTENO, SN, QTY, HQTY, GROUPID, ADDBY) Values (" +
        vb::Quote(rec) + "," + vb::Quote(mono) + "," + vb::Quote(part) + "," + vb::Quote(route) + "," +
        std::to_string(sn) + "," + vb::FormatDouble(qty) + ",1," + vb::Quote(group) + ",'u1')");
  }
  void Part(const std::string& no) {
    Sql("Insert Into PARTS (PARTNO, PARTNM) Values (" + vb::Quote(no) + ", 'name of " + no + "')");
  }

  float Call(const ObjectPtr& o, const char* op, Args& a) { return o->Call(op, a).ToSingle(); }
  float Do(const ObjectPtr& o, const char* op, Args a) { return o->Call(op, a).ToSingle(); }
  // A recordset a report handed back, or null.
  static std::shared_ptr<data::Recordset> AsRs(const Variant& v) {
    // A failed report hands back Nothing.
    EXPECT_TRUE(v.IsObject()) << v.TypeName();
    return v.As<data::Recordset>();
  }
  // One column of every row, "|"-joined ("NULL" for Null).
  static std::string Column(data::Recordset& rs, const char* name) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    bool first = true;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext(), first = false) {
      const Variant& v = rs.Field(name).Value();
      out += (first ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToString());
    }
    return out;
  }
  static Variant D(int y, int m, int d) { return Variant(vb::MakeDate(y, m, d)); }
};

}  // namespace shopfloor_test
