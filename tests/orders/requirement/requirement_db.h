// The fixture of the order requirement tests: the business-object test base
// with the part, BOM, unit and order tables, the empty templates, and the
// stock, purchase and close tables that the report reads (written here by
// SQL), with short writers for their rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "business_db.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace requirement_test {

using namespace erp;

inline std::string Num(double v) { return vb::FormatDouble(v); }
inline std::string Lit(const std::string& s) { return vb::Quote(s); }

class RequirementDb : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "ASSMBOM", "UNITS", "COHD", "CODETAIL", "MMODTBOM", "TEMPMRP", "TEMPMOTRANDT", "STKTRANHD",
                  "STKTRANDT", "POHD", "STKCLOSEHD", "CURATE"});
  }
  void TearDown() override {
    SetYieldHook(nullptr);
    BusinessDb::TearDown();
  }

  // A part; lead "NULL" writes a Null lead time.
  void Part(const std::string& no, const std::string& lead = "1", const std::string& unit = "PCS",
            const std::string& category = "CAT") {
    Sql("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values (" + Lit(no) + ",'name " + no +
        "'," + Lit(category) + ",'red'," + Lit(unit) + "," + lead + ")");
  }
  // A BOM line; factors as SQL literals so that NULL can be written.
  void Line(const std::string& assm, const std::string& comp, const std::string& engqty = "1",
            const std::string& wsrate = "0", const std::string& urate = "1") {
    Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values (" + Lit(assm) + "," + Lit(comp) + "," +
        engqty + "," + wsrate + "," + urate + ")");
  }
  void Unit(const std::string& name, const std::string& indivi) {
    Sql("Insert Into UNITS (UNITNM,INDIVI) Values (" + Lit(name) + "," + indivi + ")");
  }
  void Order(const std::string& cono, const std::string& coprop = "0", const std::string& isdefbom = "0") {
    Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM) Values (" + Lit(cono) + "," + coprop + "," + isdefbom + ")");
  }
  void OrderLine(const std::string& cono, int sn, const std::string& part, double qty,
                 const std::string& cpono = "", double templet = 0, double save = 0) {
    Sql("Insert Into CODETAIL (CONO,SN,PARTNO,CPONO,COQTY,TEMPLETQTY,SAVEQTY) Values (" + Lit(cono) + "," +
        std::to_string(sn) + "," + Lit(part) + "," + (cpono.empty() ? "NULL" : Lit(cpono)) + "," + Num(qty) + "," +
        Num(templet) + "," + Num(save) + ")");
  }

  // The empty requirement recordset a caller of SpreadBOM builds.
  std::shared_ptr<data::Recordset> Template() {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(
        "Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.COLORNM,PARTS.CATEGORYNM,PARTS.UNITNM,"
        "TEMPMRP.REQQTY1 AS MRPQTY,TEMPMRP.ONHAND1 AS LEADTIME From TEMPMRP INNER JOIN PARTS ON "
        "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE TEMPMRP.PARTNO2=''",
        cn_, data::adOpenStatic, data::adLockBatchOptimistic);
    rs->SetActiveConnection(nullptr);
    return rs;
  }

  // FetchCOMRP by name; the recordset, or null for Nothing.
  std::shared_ptr<data::Recordset> Fetch(const ObjectPtr& o, const std::string& cono, int spread = 0, int defbom = 0) {
    Args a{Variant(cono), Variant(int16_t(spread)), Variant(int16_t(defbom))};
    Variant r = o->Call("FetchCOMRP", a);
    return r.As<data::Recordset>();
  }
  float Spread(const ObjectPtr& o, const std::string& assm, double qty, int lead,
               const std::shared_ptr<data::Recordset>& rs, int level = 0, Variant level_spread = Variant::Missing()) {
    Args a{Variant(int32_t(level)), Variant(assm), Variant(qty), Variant(int32_t(lead)), Variant(rs), Variant(cn_),
           level_spread};
    return o->Call("SpreadBOM", a).ToSingle();
  }

  // "level|part|qty|lead" lines of a requirement recordset in its order.
  static std::string Req(data::Recordset& rs) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      auto s = [&](const char* c) {
        const Variant& v = rs.Field(c).Value();
        return v.IsNull() ? std::string("NULL") : v.ToString();
      };
      out += s("BOMLEVEL") + "|" + s("PARTNO") + "|" + s("MRPQTY") + "|" + s("LEADTIME") + "\n";
    }
    return out;
  }
};

}  // namespace requirement_test
