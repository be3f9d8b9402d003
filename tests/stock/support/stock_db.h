// The fixture of the stock tests: the business-object test base with the
// stock, parts, order, purchase and rights tables, a user who may do
// everything under the stock program codes (u1), one without any rights row
// (u2), and rows written directly.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace stock_test {

using namespace erp;

inline const char* const kStockPrograms[] = {
    "STK010POREV", "STK011PORTN", "STK020MISS", "STK024MRPL", "STK027CLOSE", "STK030SHIP",  "STK030SHIPN",
    "STK026CHECK", "STK028ADDR",  "STK032USER", "STK050PCOST", "STK021RTN1", "STKCHECKISS"};

class StockDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"STKTRANHD", "STKTRANDT", "STKSHIPNOTE", "STKCLOSEHD", "STKCHECKHD", "STKCHECKDT", "PARTS", "UNITS",
                  "ASSMBOM", "PROUTES", "DEPARTS", "SUPPLIERS", "POHD", "PODT", "COHD", "CODETAIL", "SOHD", "SODTBOM",
                  "REVADDR", "STKCONTROLLER", "PARTCOSTSET", "CURATE", "TABLEKEY", "POWERDT", "USERALL"});
    InsertRequiredRows({"TABLEKEY"});
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* prog : kStockPrograms) Grant("H1", prog, "11111111");
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
  }

  void Part(const std::string& no, int mtype = 1, int pricetype = 0) {
    Sql("Insert Into PARTS (PARTNO, PARTNM, UNITNM, MTYPESN, PRICETYPESN) Values (" + vb::Quote(no) + ", " +
        vb::Quote("name of " + no) + ", 'PCS', " + std::to_string(mtype) + ", " + std::to_string(pricetype) + ")");
  }
  void Bom(const std::string& assm, const std::string& comp, double engqty, double wsrate = 0, double urate = 1) {
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values (" + vb::Quote(assm) + "," +
        vb::Quote(comp) + "," + vb::FormatDouble(engqty) + "," + vb::FormatDouble(wsrate) + "," +
        vb::FormatDouble(urate) + ")");
  }
  // A header: number, type, date (YYYY/MM/DD), department from and to.
  void Head(const std::string& no, const std::string& type, const std::string& date, const std::string& from = "D1",
            const std::string& to = "", int status = 1, const std::string& addby = "u1") {
    Sql("Insert Into STKTRANHD (TRANNO, TRANTYPE, TRANDT, DEPTNOFR, DEPTNOTO, STATUSSN, ADDBY) Values (" +
        vb::Quote(no) + "," + vb::Quote(type) + "," + DateText(date) + "," + vb::Quote(from) + "," + vb::Quote(to) +
        "," + std::to_string(status) + "," + vb::Quote(addby) + ")");
  }
  void Line(const std::string& no, const std::string& ref, int sn, const std::string& part, double qty,
            double uprice = 0, const std::string& notes = "") {
    Sql("Insert Into STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY, UPRICE, NOTES, ADDBY) Values (" + vb::Quote(no) +
        "," + vb::Quote(ref) + "," + std::to_string(sn) + "," + vb::Quote(part) + "," + vb::FormatDouble(qty) + "," +
        vb::FormatDouble(uprice) + "," + vb::Quote(notes) + ",'u1')");
  }
  // A date literal the test database reads.
  static std::string DateText(const std::string& ymd) { return "'" + ymd + "'"; }

  // An object made as the client makes it, with the quoted date form.
  ObjectPtr MakeStock(const std::string& cls, const std::string& user = "u1") {
    ObjectPtr o = Make("Hodrin." + cls, user);
    o->Let("SystemDatabase", Variant("MSSQLSERVER"));
    return o;
  }
};

}  // namespace stock_test
