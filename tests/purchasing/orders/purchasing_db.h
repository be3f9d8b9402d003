// The fixture of the purchasing tests: the business-object test base with
// the purchasing tables, the part master and the rights tables; u1 holds
// every right of the purchasing programs, u2 none, u3 only the owner (and
// insert) column; and rows written directly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace purchasing_test {

using namespace erp;

inline constexpr const char* kPrograms[] = {"PO010PO", "PO091SUPP", "PO090BUYERS"};

class PurchasingDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "SUPPLIERS", "BUYERS", "POHD", "PODT", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* p : kPrograms) {
      Grant("H1", p, "11111111");
      Grant("H3", p, "01000000");
    }
  }

  static std::string Q(const std::string& s) { return s == "NULL" ? s : vb::Quote(s); }

  void Part(const std::string& no) {
    Sql("Insert Into PARTS (PARTNO, PARTNM, CATEGORYNO, COLORNO, COLORNM, UNITNM) Values (" + Q(no) +
        ", 'name', 'CAT', 'C1', 'red', 'PCS')");
  }
  void Supplier(const std::string& no, const std::string& addby = "u1") {
    Sql("Insert Into SUPPLIERS (SUPPLIERNO, ADDBY) Values (" + Q(no) + "," + Q(addby) + ")");
  }
  void Header(const std::string& po, const std::string& addby = "u1") {
    Sql("Insert Into POHD (PONO, SUPPLIERNO, STATUSSN, ADDBY) Values (" + Q(po) + ", 'S1', 0, " + Q(addby) + ")");
  }
  // A line whose NOTES hold "L" and its first SN, so that moves show.
  void Line(const std::string& po, int sn, const std::string& part = "P1", const std::string& addby = "u1") {
    Sql("Insert Into PODT (PONO, SN, PARTNO, POQTY, DEDUCTQTY, UPRICE, NOTES, ADDBY) Values (" + Q(po) + "," +
        std::to_string(sn) + "," + Q(part) + ",10,0,2.5,'L" + std::to_string(sn) + "'," + Q(addby) + ")");
  }
  // "SN:NOTES ..." of an order's lines in SN order.
  std::string Lines(const std::string& po) {
    std::string rows = Rows("Select SN, NOTES From PODT Where PONO=" + Q(po) + " Order By SN");
    for (char& c : rows) {
      if (c == '|') c = ':';
      if (c == '\n') c = ' ';
    }
    if (!rows.empty()) rows.pop_back();
    return rows;
  }
};

}  // namespace purchasing_test
