// The fixture of the tests of the order classes: the business-object test
// base with the order tables, the master lists, the part master and the
// rights tables; users with the rights of these tests; orders, lines and
// parts written directly; and the statements a call ran on the order
// tables, as written, without the rights lookups.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace orders_test {

using namespace erp;

class OrdersDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"COHD", "CODETAIL", "MMONOTES", "MMODTBOM", "CONOTE", "CUSTOMERS", "SELLERS", "SHIPADDR", "COTYPE",
                  "PARTS", "POWERDT", "USERALL"});
    // u1 holds every right of the order programs, u2 none at all; u3 and
    // u4 get what a test grants them.
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    AddUser("H4", "u4");
    for (const char* prog : {"CO01COHD", "MPS020MO", "CO02CONOTE", "CO05CUSTOMER", "CO05SELLER", "CO05ADDRESS",
                             "CO06COTYPE"})
      Grant("H1", prog, "11111111");
  }

  void Order(const std::string& no, const std::string& statussn = "0", const std::string& addby = "u1") {
    Sql("Insert Into COHD (CONO, COPROP, STATUSSN, ADDBY) Values (" + vb::Quote(no) + ", 0, " + statussn + ", " +
        vb::Quote(addby) + ")");
  }
  void Part(const std::string& no) {
    Sql("Insert Into PARTS (PARTNO, PARTNM, COLORNO, COLORNM, UNITNM) Values (" + vb::Quote(no) + ", 'name of " +
        vb::Replace(no, "'", "''") + "', 'C1', 'red', 'PCS')");
  }
  // Lines of an order, each with its original SN in NOTES ("L3").
  void Lines(const std::string& order, const std::vector<int>& sns, const std::string& addby = "u1") {
    for (int sn : sns)
      Sql("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, NOTES, ADDBY) Values (" + vb::Quote(order) + "," +
          std::to_string(sn) + ",'P1',1,'L" + std::to_string(sn) + "'," +
          (addby == "NULL" ? addby : vb::Quote(addby)) + ")");
  }
  // "SN:NOTES ..." of one order's lines in a table, in SN order.
  std::string State(const std::string& order, const std::string& table = "CODETAIL") {
    std::string out;
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("Select SN, NOTES From " + table + " Where CONO=" + vb::Quote(order) + " Order By SN", cn_,
             data::adOpenStatic, data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
      if (!out.empty()) out += ' ';
      const Variant& notes = rs->Field(1).Value();
      out += rs->Field(0).Value().ToString() + ":" + (notes.IsNull() ? "NULL" : notes.ToString());
    }
    rs->Close();
    return out;
  }

  // The statements of a recorder without the rights lookups.
  static std::vector<std::string> Statements(const data::StatementRecorder& rec) {
    std::vector<std::string> out;
    for (auto& s : rec.texts())
      if (s.find("POWERDT") == std::string::npos) out.push_back(s);
    return out;
  }
};

}  // namespace orders_test
