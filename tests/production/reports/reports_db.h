// The fixture of the production-order report tests: one small production
// order MO1 (lines of two parts, one of them on two lines; posted issues
// and returns, a line tied by MONO only, an unapproved and a counted
// document, a replacement issue; closes before and after the price date;
// receipts for the order and for the price periods), its routing and
// production records, all written by SQL.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace reports_test {

using namespace erp;

inline std::string Lit(const std::string& s) { return s == "NULL" ? s : vb::Quote(s); }

class ReportsDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "ASSMBOM", "UNITS", "COHD", "CODETAIL", "MMODTBOM", "TEMPMRP", "TEMPMOTRANDT",
                  "TEMPDAILYPSUM", "STKTRANHD", "STKTRANDT", "POHD", "STKCLOSEHD", "CURATE", "PROUTES", "MRECPHD",
                  "MRECPDT", "MRECPMAN"});
    for (const char* p : {"BIKE", "GEAR", "FRAME", "WHEEL", "SEAT", "BOLT"}) Part(p, "PCS");
    Part("PAINT", "KG");
    Sql("Insert Into UNITS (UNITNM,INDIVI) Values ('PCS',1)");
    Sql("Insert Into UNITS (UNITNM,INDIVI) Values ('KG',0)");
    Bom("BIKE", "FRAME", "1");
    Bom("BIKE", "WHEEL", "2");
    Bom("BIKE", "PAINT", "0.15", "0.1");
    Bom("BIKE", "SEAT", "1");
    Bom("GEAR", "WHEEL", "1");
    Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT,EDITDT) Values "
        "('MO1',1,0,2,'2026/02/10','2026/03/05')");
    OrderLine("MO1", 1, "BIKE", 10, "C-1");
    OrderLine("MO1", 2, "BIKE", 5, "NULL");
    OrderLine("MO1", 3, "GEAR", 10, "NULL");
    // Requirement one level: FRAME 15, WHEEL 40, PAINT 2.475, SEAT 15.
    Tran("T1", "STK020MISS", "2026/01/05", 1, "FRAME", -10, "MO1");
    Tran("T2", "STK020MISS", "2026/01/03", 1, "FRAME", -6, "MO1");
    Tran("T3", "STK021RTN1", "2026/01/06", 1, "FRAME", 1, "MO1");
    Tran("T4", "STK020MISS", "2026/01/07", 1, "WHEEL", -45, "MO1");
    Tran("T5", "STK020MISSRPL", "2026/01/07", 1, "BOLT", -3, "MO1", "NULL", 0, "PAINT");
    Tran("T6", "STK020MISS", "2026/01/08", 1, "PAINT", -2, "X", "MO1");  // tied by MONO only
    Tran("T7", "STK020MISS", "2026/01/08", 0, "WHEEL", -100, "MO1");     // not approved
    Tran("T8", "STK020MISS", "2026/01/08", 2, "FRAME", -1, "MO1");       // counted, not approved
    Tran("T9", "STK020MISS", "2026/01/09", 1, "BIKE", -1, "MO1");        // issued, not required
    Tran("T10", "STK020MISS", "2026/01/09", 1, "GEAR", -1, "MO1");
    Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2026/01/31')");
    Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2026/02/28')");
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO1',NULL)");
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO2','USD')");
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO3','XXX')");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('USD','2026/01/01',2)");
    // Average prices of the period after 01-31 up to 02-10.
    Tran("P1", "STK010POREV", "2026/02/01", 1, "FRAME", 10, "PO1", "NULL", 3);
    Tran("P2", "STK010POREV", "2026/02/05", 1, "WHEEL", 10, "PO1", "NULL", 4);
    Tran("P3", "STK010POREV", "2026/02/02", 1, "PAINT", 5, "PO1", "NULL", 10);
    Tran("P4", "STK010POREV", "2026/02/03", 1, "BOLT", 10, "PO1", "NULL", 1);
    // Bought for the order (before the period), and WHEEL after 02-28.
    Tran("B1", "STK010POREV", "2026/01/10", 1, "FRAME", 10, "PO2", "MO1", 2);    // 20 / rate 2 over 10 = 1
    Tran("B2", "STK010POREV", "2026/01/10", 1, "BIKE", 4, "PO1", "(C-1)", 5);    // by the customer PO
    Tran("B3", "STK010POREV", "2026/01/10", 1, "GEAR", 2, "PO3", "MO1", 3);      // no rate: unconverted
    Tran("B4", "STK010POREV", "2026/03/01", 1, "WHEEL", 10, "PO1", "NULL", 6);
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
  }

  void Part(const std::string& no, const std::string& unit) {
    Sql("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values (" + Lit(no) + ",'name " + no +
        "','CAT','red'," + Lit(unit) + ",0)");
  }
  void Bom(const std::string& a, const std::string& c, const std::string& engqty, const std::string& wsrate = "0",
           const std::string& urate = "1") {
    Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values (" + Lit(a) + "," + Lit(c) + "," + engqty +
        "," + wsrate + "," + urate + ")");
  }
  void OrderLine(const std::string& cono, int sn, const std::string& part, double qty, const std::string& cpono) {
    Sql("Insert Into CODETAIL (CONO,SN,PARTNO,CPONO,COQTY,TEMPLETQTY,SAVEQTY,NOTES) Values (" + Lit(cono) + "," +
        std::to_string(sn) + "," + Lit(part) + "," + Lit(cpono) + "," + vb::FormatDouble(qty) + ",0,0,'line " +
        std::to_string(sn) + "')");
  }
  void Tran(const std::string& no, const std::string& type, const std::string& date, int status,
            const std::string& part, double qty, const std::string& reference, const std::string& mono = "NULL",
            double uprice = 0, const std::string& refpart = "NULL", int sn = 0) {
    Sql("Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) Values (" + Lit(no) + "," + Lit(type) + ",'" + date +
        "'," + std::to_string(status) + ")");
    Sql("Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,MONO,UPRICE,REFPARTNO,SN,NOTES) Values (" + Lit(no) + "," +
        Lit(part) + "," + vb::FormatDouble(qty) + "," + Lit(reference) + "," + Lit(mono) + "," +
        vb::FormatDouble(uprice) + "," + Lit(refpart) + "," + std::to_string(sn) + ",'n " + no + "')");
  }

  // A report by name with its arguments; the recordset, or null for Nothing.
  std::shared_ptr<data::Recordset> Call(const ObjectPtr& o, const char* report, std::initializer_list<Variant> args) {
    Args a(args);
    return o->Call(report, a).As<data::Recordset>();
  }
  // The named columns of every row, "a|b|c" lines, Null as "NULL".
  static std::string Cols(data::Recordset& rs, std::initializer_list<const char*> cols) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      bool first = true;
      for (const char* c : cols) {
        const Variant& v = rs.Field(c).Value();
        out += (first ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToString());
        first = false;
      }
      out += "\n";
    }
    return out;
  }
};

}  // namespace reports_test
