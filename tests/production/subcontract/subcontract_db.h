// The fixture of the subcontracting tests: the business-object test base
// with the subcontracting tables, the part, BOM, routing and unit tables,
// the requirement template and the rights tables. u1 holds every right of
// the subcontracting programs, u2 none, u3 only the owner (and insert)
// column. Rows are written directly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace subcontract_test {

using namespace erp;

// SetUp grants rights by looping over this list, so a program left out here has no rights row for
// u1 or u3.
inline constexpr const char* kPrograms[] = {"MPS090SUBCS", "MPS092SO", "MPS030SO"};

class SubcontractDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"SUBCONTRACTORS", "SORPRICEHD", "SORPRICE", "SOHD", "SODT", "SODTBOM", "SODTROUTE", "PARTS",
                  "ASSMBOM", "PROUTES", "UNITS", "TEMPMRP", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    AddUser("H2", "u2");
    AddUser("H3", "u3");
    for (const char* p : kPrograms) {
      // u2 is added as a user but gets no Grant, so its checks find no rights row at all, which
      // differs from a row of zeros.
      Grant("H1", p, "11111111");
      Grant("H3", p, "01000000");
    }
  }
  void TearDown() override {
    // The hook is set through a free function, not through the fixture, so it is cleared here
    // before the base teardown; otherwise one test's hook could still be in place for the next.
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
  }

  // The text NULL goes into the statement bare and becomes an SQL Null; other text is quoted. A
  // column can therefore not be given the four letters NULL as its value.
  static std::string Q(const std::string& s) { return s == "NULL" ? s : vb::Quote(s); }

  void Subcontractor(const std::string& no, const std::string& dept, const std::string& addby = "u1") {
    Sql("Insert Into SUBCONTRACTORS (SUBCNO, DEPTNO, ADDBY) Values (" + Q(no) + "," + Q(dept) + "," + Q(addby) + ")");
  }
  // A part; lead "NULL" writes a Null lead time.
  void Part(const std::string& no, const std::string& unit = "PCS", const std::string& lead = "1",
            const std::string& category = "CAT") {
    Sql("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNO,COLORNM,UNITNM,LEADTIME) Values (" + Q(no) +
        ",'name'," + Q(category) + ",'C1','red'," + Q(unit) + "," + lead + ")");
  }
  void Bom(const std::string& assm, const std::string& comp, const std::string& qty = "1",
           const std::string& waste = "0") {
    // qty and waste are spliced in without Q, so they must be number literals or NULL; text would
    // break the statement.
    Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values (" + Q(assm) + "," + Q(comp) + "," + qty +
        "," + waste + ",1)");
  }
  void Unit(const std::string& name, int whole) {
    Sql("Insert Into UNITS (UNITNM,INDIVI) Values (" + Q(name) + "," + std::to_string(whole) + ")");
  }
  void Order(const std::string& so, const std::string& addby = "u1") {
    // The order names subcontractor SC1 but does not create it; a test that needs the row calls
    // Subcontractor first.
    Sql("Insert Into SOHD (SONO, SUBCNO, SOBOMTAG, STATUSSN, ADDBY) Values (" + Q(so) + ", 'SC1', 'S', 0, " +
        Q(addby) + ")");
  }
  void OrderLine(const std::string& so, const std::string& part, const std::string& qty = "10",
                 const std::string& addby = "u1") {
    Sql("Insert Into SODT (SONO, PARTNO, MQTY, DQTY, UPRICE, NOTES, ADDBY) Values (" + Q(so) + "," + Q(part) + "," +
        qty + ",1,2.5,'n'," + Q(addby) + ")");
  }
  void Material(const std::string& so, const std::string& part, const std::string& qty = "4",
                const std::string& addby = "u1") {
    // NOTES is Null here, while OrderLine writes 'n', so the two tables give readers both cases.
    Sql("Insert Into SODTBOM (SONO, PARTNO, BOMLEVEL, QTY, UPRICE, NOTES, ADDBY) Values (" + Q(so) + "," + Q(part) +
        ",1," + qty + ",0.5,NULL," + Q(addby) + ")");
  }
  void Operation(const std::string& so, const std::string& part, const std::string& route,
                 const std::string& motype = "MO2", const std::string& addby = "u1") {
    // SN is 1 for each row, so operations of one order and part differ by their route, not by
    // their number.
    Sql("Insert Into SODTROUTE (SONO, PARTNO, ROUTENO, SN, ROUTENM, UQTY, UPRICE, MOTYPE, ADDBY) Values (" + Q(so) +
        "," + Q(part) + "," + Q(route) + ",1,'cut',2,0.3," + Q(motype) + "," + Q(addby) + ")");
  }

  // The arguments are held by value, so what a member writes back into them is lost to the test.
  // To check handed-back arguments, build an Args and use o->Call directly.
  float Call(const ObjectPtr& o, const char* member, Args a) { return o->Call(member, a).ToSingle(); }
};

}  // namespace subcontract_test
