// The fixture of the tests of the part lists, detail lists, replacement
// parts, cross-references and the BOM explosion: the business-object test
// base with the tables these classes read and write and the rights tables,
// the users and rights of these tests, and part and BOM rows written
// directly.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace lists_test {

using namespace erp;

class ListsDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "ASSMBOM", "CATEGORYS", "COLORS", "PROUTES", "PARTSNOTE", "PARTQCNOTE", "AMBOMRPL",
                  "PARTREF", "POWERDT", "USERALL"});
    // u1 holds every right of the programs below, u2 none at all.
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* prog : {"ENG001PARTP", "ENG002BOM", "ENG003ROUTE", "ENG005PREF", "ENG016CATES", "ENG016COLOR"})
      Grant("H1", prog, "11111111");
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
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
};

}  // namespace lists_test
