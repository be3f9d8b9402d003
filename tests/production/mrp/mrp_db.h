// The fixture of the planning run's tests: the tables the run reads and
// its two column templates, rows written by SQL, a CMRP made by ProgID,
// and the run's result read back by part and family.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "business_db.h"
#include "erp/data/recordset.h"
#include "factory.h"

namespace mrp_test {

using namespace erp;

// Horizons start on Monday 2030/01/07: bucket 1 ends on Sunday 2030/01/13,
// bucket i on 2030/01/13 + 7(i-1) days.
constexpr const char* kFrom = "2030/01/07";
constexpr const char* kTo = "2030/01/21";  // 2 weeks: 18 buckets

class MrpDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    for (const auto& t : bench::FactoryTables()) CreateTables({t.c_str()});
    CreateTables({"TEMPMRP", "TEMPMRP2"});
    Sql("INSERT INTO UNITS (UNITNM,UPROPSN) VALUES ('PCS',0)");
    Sql("INSERT INTO UNITS (UNITNM,UPROPSN) VALUES ('KG',1)");
  }

  void Part(const std::string& no, int mtype = 2, const std::string& unit = "PCS", const std::string& lead = "0",
            const std::string& potype = "0") {
    Sql("INSERT INTO PARTS (PARTNO,PARTNM,CATEGORYNM,UNITNM,LEADTIME,MTYPESN,POTYPESN) VALUES (" + vb::Quote(no) +
        ",'n " + no + "','c'," + (unit == "NULL" ? unit : vb::Quote(unit)) + "," + lead + "," +
        std::to_string(mtype) + "," + potype + ")");
  }
  void Bom(const std::string& assm, const std::string& part, const std::string& eng = "1",
           const std::string& ws = "0", const std::string& urate = "1") {
    Sql("INSERT INTO ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) VALUES (" + vb::Quote(assm) + "," +
        vb::Quote(part) + "," + eng + "," + ws + "," + urate + ")");
  }
  // A posted stock transaction of one line.
  void Stock(const std::string& type, const std::string& date, const std::string& ref, const std::string& part,
             const std::string& qty) {
    const std::string no = "T" + std::to_string(++tran_);
    Sql("INSERT INTO STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) VALUES ('" + no + "','" + type + "','" + date +
        "',1)");
    Sql("INSERT INTO STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY) VALUES ('" + no + "'," + vb::Quote(ref) + ",1," +
        vb::Quote(part) + "," + qty + ")");
  }
  // A schedule line of order `cono` line 1 on `day` (finishing in 2099).
  void Schedule(const std::string& cono, const std::string& day, const std::string& qty) {
    const std::string mo = "M" + std::to_string(++tran_);
    Sql("INSERT INTO MPSHD (MONO,STATUSSN) VALUES ('" + mo + "',1)");
    Sql("INSERT INTO MPSDT (MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN) VALUES ('" + mo + "','" + cono + "',1,'" +
        day + "','2099/01/01'," + qty + ",0)");
  }
  // An order line 1 of `part`: customer order (prop 0) or stock build (1).
  void Order(const std::string& cono, int prop, const std::string& part, const std::string& qty,
             const std::string& ship, const std::string& make = "2030/01/09", int defbom = 0) {
    Sql("INSERT INTO COHD (CONO,COPROP,ISDEFBOM,STATUSSN,SHIPDT,MAKEDT) VALUES ('" + cono + "'," +
        std::to_string(prop) + "," + std::to_string(defbom) + ",1,'" + ship + "','" + make + "')");
    Sql("INSERT INTO CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY) VALUES ('" + cono + "',1," + vb::Quote(part) + "," +
        qty + ",0)");
  }

  ObjectPtr Mrp(const char* from = kFrom, const char* to = kTo) {
    ObjectPtr o = Make("Gantor.CMRP");
    o->Let("MRPFromDate", Variant(from));
    o->Let("MRPToDate", Variant(to));
    return o;
  }
  std::shared_ptr<data::Recordset> Calc(const ObjectPtr& o) {
    Args a;
    return o->Call("CalcMRP", a).As<data::Recordset>();
  }
  std::shared_ptr<data::Recordset> Check(const ObjectPtr& o, const std::string& part) {
    Args a{Variant(part)};
    return o->Call("CheckMRP", a).As<data::Recordset>();
  }

  // The value of a column on the row of a part (Empty when no row has it).
  static Variant At(data::Recordset& rs, const std::string& part, const std::string& column) {
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
      if (rs.Field("PARTNO").Value().ToString() == part) return rs.Field(column).Value();
    return Variant();
  }
  // A family's buckets 1..n of a part as "a b c".
  static std::string Buckets(data::Recordset& rs, const std::string& part, const std::string& family, int n = 6) {
    std::string out;
    for (int i = 1; i <= n; ++i) {
      Variant v = At(rs, part, family + std::to_string(i));
      out += (i > 1 ? " " : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
    }
    return out;
  }
  static std::string Parts(data::Recordset& rs) {
    std::string out;
    if (rs.RecordCount() == 0) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
      out += rs.Field("PARTNO").Value().ToString() + ":" + rs.Field("BOMLEVEL").Value().ToString() + " ";
    return out;
  }

  int tran_ = 0;
};

}  // namespace mrp_test
