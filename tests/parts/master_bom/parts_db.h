// The fixture of the part master and BOM tests: the business-object test
// base with the tables of parts, BOMs, routings, notes, units, unit rates,
// key numbering and rights, the users and rights of these tests, and part
// and BOM rows written directly.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace parts_test {

using namespace erp;

class PartsDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "UNITS", "ASSMBOM", "URATEEX", "PROUTES", "PARTSNOTE", "PARTQCNOTE", "PARTREF", "AMBOMRPL",
                  "TABLEKEY", "POWERDT", "USERALL"});
    InsertRequiredRows({"TABLEKEY"});
    // u1 may do everything, u2 has no rights row at all.
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* prog : {"ENG001PARTP", "ENG002BOM", "ENG016UNITS", "ENG016URATE"}) Grant("H1", prog, "11111111");
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
  }

  void Part(const std::string& no, const std::string& extra_cols = "", const std::string& extra_vals = "") {
    Sql("Insert Into PARTS (PARTNO, PARTNM, ADDBY" + extra_cols + ") Values (" + vb::Quote(no) + ", " +
        vb::Quote("name of " + no) + ", 'u1'" + extra_vals + ")");
  }
  void Line(const std::string& assm, const std::string& comp, double qty = 1) {
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE, ENGUNIT) Values (" + vb::Quote(assm) + "," +
        vb::Quote(comp) + "," + vb::FormatDouble(qty) + ",0,1,'PCS')");
  }
};

}  // namespace parts_test
