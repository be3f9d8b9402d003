// The material requirement of a subcontracting order: the spread of its
// lines through the order requirement object, the rounding by unit with the
// whole-piece tolerance, the lead times, a shared sub-assembly, a looping
// bill, one unit read for all unit names, and the result against the
// spreading calls and per-unit tests it stands for.
#include <gtest/gtest.h>

#include "contract/whole_number.h"
#include "subcontract_db.h"

namespace subcontract_test {
namespace {

class MoMrp : public SubcontractDb {
 protected:
  // The requirement, or null for Nothing.
  std::shared_ptr<data::Recordset> Fetch(const ObjectPtr& o, const std::string& so) {
    Args a{Variant(so)};
    Variant r = o->Call("FetchMOMRP", a);
    return r.IsObject() ? r.As<data::Recordset>() : nullptr;
  }
  // "level|part|qty|lead" rows in the recordset's order.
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

TEST_P(MoMrp, RoundsByUnitWithTheWholePieceTolerance) {
  Unit("PCS", 1);
  Unit("KG", 0);
  Part("A", "PCS", "2");
  Part("NOISE", "PCS", "1");  // 1 x 100 x 1.1 is 110.00000000000001
  Part("FRAC", "PCS", "1");
  Part("FINE", "KG", "3");
  Part("HALF", "KG", "1");
  Part("EMPTY", "", "1");  // no unit query
  Bom("A", "NOISE", "100", "0.1");
  Bom("A", "FRAC", "2.1");
  Bom("A", "FINE", "2.12345");
  Bom("A", "HALF", "0.0625");
  Bom("A", "EMPTY", "2.12345");
  Sql("Insert Into SODT (SONO, PARTNO, MQTY) Values ('O''1', 'A', 1)");
  auto o = Make("Gantor.CSOHD");
  data::StatementRecorder rec;
  auto rs = Fetch(o, "O'1");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  // Sorted by level, category and part; lead times add up.
  EXPECT_EQ(Req(*rs), "1|EMPTY|2.123|3\n1|FINE|2.123|5\n1|FRAC|3|3\n1|HALF|0.062|3\n1|NOISE|110|3\n");
  rs->MoveFirst();
  EXPECT_TRUE(rs->Field("COLORNO").Value().IsNull());
  // PCS and KG, once each, in one read.
  EXPECT_EQ(Naming(rec, "FROM UNITS"),
            (std::vector<std::string>{"SELECT UNITNM,INDIVI FROM UNITS WHERE UNITNM IN ('KG','PCS')"}));
  EXPECT_EQ(Naming(rec, "TEMPMRP"),
            (std::vector<std::string>{"Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNO,"
                                      "PARTS.COLORNM,PARTS.UNITNM,TEMPMRP.REQQTY1 AS MRPQTY,PARTS.LEADTIME  FROM TEMPMRP "
                                      "INNER JOIN PARTS ON TEMPMRP.PARTNO2=PARTS.PARTNO WHERE PARTS.PARTNO=''"}));
  EXPECT_EQ(Naming(rec, "FROM SODT"),
            (std::vector<std::string>{"Select SODT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,"
                                      "PARTS.LEADTIME  FROM SODT INNER JOIN PARTS ON SODT.PARTNO=PARTS.PARTNO  Where "
                                      "SODT.SONO='O''1' ORDER BY SODT.PARTNO"}));
}

TEST_P(MoMrp, SharedSubAssemblyAndLineParts) {
  Unit("PCS", 1);
  Part("A", "PCS", "1");
  Part("B", "PCS", "4");
  Part("S", "PCS", "2");
  Part("C", "PCS", "3");
  Bom("A", "S");
  Bom("B", "S");
  Bom("S", "C");
  Bom("A", "B", "2");  // B is also a component of A
  OrderLine("O1", "A", "1");
  OrderLine("O1", "B", "1");
  Part("LONE", "PCS", "1");  // a line part without a bill adds nothing
  OrderLine("O1", "LONE", "5");
  auto o = Make("Gantor.CSOHD", "u2");  // no rights are tested
  auto rs = Fetch(o, "O1");
  ASSERT_TRUE(rs) << Desc(o);
  // S: 1 from A, 2 through A's two B, 1 from line B; C follows S; B's own
  // line quantity is not added to its row.
  EXPECT_EQ(Req(*rs), "1|B|2|5\n2|S|4|7\n3|C|4|10\n");
  // An order without lines: the empty recordset.
  auto empty = Fetch(o, "NONE");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->EOF() && empty->BOF());
  EXPECT_EQ(Err(o), 0);
}

TEST_P(MoMrp, FailuresGiveNoRecordset) {
  Unit("PCS", 1);
  Part("L1", "PCS", "1");
  Part("L2", "PCS", "1");
  Bom("L1", "L2");
  Bom("L2", "L1");
  OrderLine("LOOP", "L1");
  Part("NOLEAD", "PCS", "NULL");
  Part("C", "PCS", "1");
  Bom("NOLEAD", "C");
  OrderLine("NULLLEAD", "NOLEAD");
  struct Case {
    const char* so;
    float err;
  } cases[] = {{"LOOP", 10000015}, {"NULLLEAD", 94}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.so);
    auto o = Make("Gantor.CSOHD");
    EXPECT_FALSE(Fetch(o, c.so));
    EXPECT_EQ(Err(o), c.err);
  }
}

// The first call of any operation creates the order requirement object;
// without its class the call fails and the next one tries again.
TEST_P(MoMrp, FirstCallCreatesTheOrderRequirementObject) {
  Unit("PCS", 1);
  Part("A");
  Part("C");
  Bom("A", "C", "2");
  OrderLine("O1", "A", "3");
  auto o = Make("Gantor.CSOHD");
  CreateObject("Velmora.CCOMRP");  // loaded, so unregistering it sticks
  UnregisterClass("Velmora.CCOMRP");
  Args read{Variant("O1"), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(o->Call("Read", read).ToSingle(), 0);
  EXPECT_EQ(Err(o), kErrCantCreate);
  RegisterDeliverable("Velmora");
  EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);
  auto rs = Fetch(o, "O1");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Req(*rs), "1|C|6|2\n");
}

// Bills that name one component in two letter cases: one row for it,
// spelled as PARTS spells it, with the need that the database's own join
// gives; the order's material list made from it holds that one row.
TEST_P(MoMrp, OneRowPerComponentWhateverItsCase) {
  Part("A1");
  Part("A2");
  Part("P1", "pcs", "2");
  Unit("PCS", 1);
  Bom("a1", "p1", "2");
  Bom("A2", "P1", "3");
  Order("SO1");
  OrderLine("SO1", "A1", "10");
  OrderLine("SO1", "a2", "1.1");
  auto need = std::make_shared<data::Recordset>();
  need->Open("SELECT SUM(SODT.MQTY*ASSMBOM.ENGQTY) FROM SODT INNER JOIN ASSMBOM ON SODT.PARTNO=ASSMBOM.ASSMNO "
             "WHERE SODT.SONO='SO1' AND ASSMBOM.PARTNO='P1'",
             cn_, data::adOpenStatic, data::adLockReadOnly);
  EXPECT_NEAR(need->Field(0).Value().ToDouble(), 23.3, 1e-9);  // whole pieces: 24
  need->Close();
  auto o = Make("Gantor.CSOHD");
  auto rs = Fetch(o, "SO1");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Req(*rs), "1|P1|24|3\n");
  auto list = Make("Gantor.CSODTBOM");
  Args a{Variant("SO1"), Variant(rs)};
  EXPECT_EQ(list->Call("InsertByRQMRP", a).ToSingle(), 100) << Desc(list);
  EXPECT_EQ(Rows("Select PARTNO, QTY From SODTBOM Order By PARTNO"), "P1|24\n");
}

// The result with the units read at once, against the spreading calls made
// one per line and the per-unit test asked at each change of unit name,
// run on the same database: lines and bills in two letter cases, a line
// part that is a component of the others, units in several cases, a unit without a UNITS row, INDIVI
// Null and 2, a UNITS row for the empty name (asked when an empty name
// follows another), components of equal name and quantity.
TEST_P(MoMrp, AsItsSpreadingCallsAndPerUnitTests) {
  Unit("PCS", 1);
  Unit("kg", 0);
  Unit("", 1);
  Sql("Insert Into UNITS (UNITNM,INDIVI) Values ('BOX',2)");
  Sql("Insert Into UNITS (UNITNM,INDIVI) Values ('ROLL',NULL)");
  Part("A1", "PCS", "2");
  Part("A2", "PCS", "1");
  Part("S", "pcs", "1");
  struct Comp {
    const char* part;
    const char* unit;
    const char* assm;
    const char* qty;
  } comps[] = {{"C1", "pcs", "a1", "2.1"}, {"C2", "Pcs", "A1", "2.1"},   {"C3", "KG", "s", "2.12345"},
               {"C4", "", "S", "0.0625"},  {"C5", "none", "A2", "1.5"},  {"C6", "box", "a2", "1.5"},
               {"C7", "roll", "A2", "0.2"}, {"C8", "", "A1", "1.0005"}, {"C9", "PCS", "A2", "2.1"}};
  for (const auto& c : comps) {
    Part(c.part, c.unit, "1", "C");
    Bom(c.assm, c.part, c.qty);
  }
  Bom("A1", "s", "1.5");
  Bom("a2", "S", "0.5");
  OrderLine("MX", "a1", "3");
  OrderLine("MX", "A2", "1.7");
  OrderLine("MX", "s", "1");  // a component of both other lines
  auto o = Make("Gantor.CSOHD");
  data::StatementRecorder rec;
  auto rs = Fetch(o, "MX");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Naming(rec, "FROM UNITS").size(), 1u);

  auto requirement = Make("Velmora.CCOMRP");
  auto ref = std::make_shared<data::Recordset>();
  ref->SetCursorLocation(data::adUseClient);
  ref->Open(
      "Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,"
      "TEMPMRP.REQQTY1 AS MRPQTY,PARTS.LEADTIME  FROM TEMPMRP INNER JOIN PARTS ON TEMPMRP.PARTNO2=PARTS.PARTNO WHERE "
      "PARTS.PARTNO=''",
      cn_, data::adOpenStatic, data::adLockBatchOptimistic);
  ref->SetSort("BOMLEVEL,PARTNM");
  ref->SetActiveConnection(nullptr);
  auto lines = std::make_shared<data::Recordset>();
  lines->SetCursorLocation(data::adUseClient);
  lines->Open("Select SODT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME  FROM SODT INNER "
              "JOIN PARTS ON SODT.PARTNO=PARTS.PARTNO  Where SODT.SONO='MX' ORDER BY SODT.PARTNO",
              cn_, data::adOpenStatic, data::adLockReadOnly);
  for (; !lines->EOF(); lines->MoveNext()) {
    Args a{Variant(int32_t{0}), Variant(lines->Field("PARTNO").Value().ToString()),
           Variant(lines->Field("MQTY").Value().ToDouble()), Variant(lines->Field("LEADTIME").Value().ToLong()),
           Variant(ref), Variant(cn_)};
    ASSERT_GT(requirement->Call("SpreadBOM", a).ToDouble(), 0) << Desc(requirement);
  }
  lines->Close();
  std::string last;
  int16_t whole = 0;
  for (ref->MoveFirst(); !ref->EOF(); ref->MoveNext()) {
    const Variant& u = ref->Field("UNITNM").Value();
    if (!u.IsNull() && u.ToString() != last) {
      last = u.ToString();
      Args g{Variant(last), Variant(cn_)};
      whole = requirement->Call("GetUPropIsCount", g).ToInteger();
    }
    const double x = ref->Field("MRPQTY").Value().ToDouble();
    ref->Field("MRPQTY").SetValue(Variant(whole == 1 ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3)));
  }
  ref->SetSort("BOMLEVEL,CATEGORYNM,PARTNO");
  EXPECT_EQ(Req(*rs), Req(*ref));
  EXPECT_EQ(Rows(*rs), Rows(*ref));
  EXPECT_EQ(rs->RecordCount(), 10);
}

INSTANTIATE_TEST_SUITE_P(Db, MoMrp, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
