// The material requirement of a subcontracting order: the spread of its
// lines through the order requirement object, the rounding by unit with the
// whole-piece tolerance, the lead times, a shared sub-assembly, a looping
// bill, and one unit query per unit name.
#include <gtest/gtest.h>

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
  EXPECT_EQ(Naming(rec, "FROM UNITS").size(), 2u);  // PCS and KG, once each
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

INSTANTIATE_TEST_SUITE_P(Db, MoMrp, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
