// The material requirement of a subcontracting order: the spread of its
// lines through the order requirement object, the rounding by unit with the
// whole-piece tolerance, the lead times, a shared sub-assembly, a looping
// bill, one unit read for all unit names, each BOM level read once for all
// the lines, and the result against the spreading calls (one per line) and
// per-unit tests it stands for.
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
  // Every column of every row, the quantities to the last bit.
  static std::string Exact(data::Recordset& rs) {
    std::string out = Rows(rs);
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      const Variant& v = rs.Field("MRPQTY").Value();
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g\n", v.IsNull() ? -1.0 : v.ToDouble());
      out += buf;
    }
    return out;
  }

  // What the requirement of order `so` is made of, done as the spreading
  // calls of the order requirement object, one per line into one
  // recordset, and the per-unit test asked at each change of unit name:
  // the sorted, rounded rows, or null with the first failure's number and
  // text (a line that does not convert fails before its call).
  struct Outcome {
    std::shared_ptr<data::Recordset> rs;
    float err = 0;
    std::string desc;
  };
  Outcome PerLineCalls(const std::string& so) {
    auto requirement = Make("Velmora.CCOMRP");
    auto ref = std::make_shared<data::Recordset>();
    ref->SetCursorLocation(data::adUseClient);
    ref->Open(
        "Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,"
        "TEMPMRP.REQQTY1 AS MRPQTY,PARTS.LEADTIME  FROM TEMPMRP INNER JOIN PARTS ON TEMPMRP.PARTNO2=PARTS.PARTNO "
        "WHERE PARTS.PARTNO=''",
        cn_, data::adOpenStatic, data::adLockBatchOptimistic);
    ref->SetSort("BOMLEVEL,PARTNM");
    ref->SetActiveConnection(nullptr);
    auto lines = std::make_shared<data::Recordset>();
    lines->SetCursorLocation(data::adUseClient);
    lines->Open("Select SODT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME  FROM SODT INNER "
                "JOIN PARTS ON SODT.PARTNO=PARTS.PARTNO  Where SODT.SONO=" + vb::Quote(so) + " ORDER BY SODT.PARTNO",
                cn_, data::adOpenStatic, data::adLockReadOnly);
    if (lines->EOF()) return {ref};  // as it was opened
    for (; !lines->EOF(); lines->MoveNext()) {
      Args a;
      try {
        a = Args{Variant(int32_t{0}), Variant(lines->Field("PARTNO").Value().ToString()),
                 Variant(lines->Field("MQTY").Value().ToDouble()), Variant(lines->Field("LEADTIME").Value().ToLong()),
                 Variant(ref), Variant(cn_)};
      } catch (const RuntimeError& e) {
        return {nullptr, static_cast<float>(e.number()), e.description()};
      }
      if (requirement->Call("SpreadBOM", a).ToDouble() <= 0) return {nullptr, Err(requirement), Desc(requirement)};
    }
    lines->Close();
    std::string last;
    int16_t whole = 0;
    if (!(ref->EOF() && ref->BOF()))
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
    return {ref};
  }
  // FetchMOMRP of `so` against PerLineCalls: the same rows in the same
  // order to the last bit, or Nothing with the same error.
  void ExpectAsPerLineCalls(const std::string& so) {
    SCOPED_TRACE(so);
    auto o = Make("Gantor.CSOHD");
    auto rs = Fetch(o, so);
    Outcome ref = PerLineCalls(so);
    if (!ref.rs) {
      EXPECT_FALSE(rs);
      EXPECT_EQ(Err(o), ref.err);
      EXPECT_EQ(Desc(o), ref.desc);
      return;
    }
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Exact(*rs), Exact(*ref.rs));
    EXPECT_EQ(rs->Sort(), ref.rs->Sort());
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

  Outcome out = PerLineCalls("MX");
  ASSERT_TRUE(out.rs) << out.desc;
  data::Recordset& ref = *out.rs;
  EXPECT_EQ(Req(*rs), Req(ref));
  EXPECT_EQ(Rows(*rs), Rows(ref));
  EXPECT_EQ(rs->RecordCount(), 10);
}

// Orders over one set of bills in two letter cases, against the spreading
// calls made one per line: components met by several lines (at other
// depths, with other lead times), a line part that is a component of
// another line, lines of equal quantity, a part without a bill, and a
// failure in a later line (a Null quantity or lead time, a loop, a Null
// factor, a URATE of 0, a component's Null lead time) after an earlier line
// was spread, and a failing spread before a line that does not convert.
TEST_P(MoMrp, AsItsSpreadingCallsLineByLine) {
  Unit("PCS", 1);
  Unit("kg", 0);
  Part("A1", "PCS", "2");
  Part("A2", "PCS", "1");
  Part("S", "pcs", "1");
  Part("D", "PCS", "3");
  Part("C1", "pcs", "1", "C");
  Part("C2", "KG", "4", "C");
  Part("c3", "PCS", "2", "C");
  Part("C4", "kg", "1", "C");
  Part("C5", "kg", "1", "C");
  Bom("a1", "C1", "2.1");
  Bom("A1", "s", "1.5", "0.02");
  Bom("A1", "d", "0.5");
  Bom("A2", "S", "0.5");
  Bom("a2", "c1", "1.7", "0.1");
  Bom("A2", "C2", "0.3333");
  Bom("S", "C3", "2.12345");
  Bom("s", "C2", "1.1");
  Bom("D", "S", "1");
  Bom("D", "C4", "0.0625");
  Bom("D", "C5", "0.0625");  // ties C4 on level, category and quantity
  Part("NL", "PCS", "NULL");
  Bom("NL", "C1");
  Part("L1");
  Part("L2");
  Bom("L1", "L2");
  Bom("L2", "l1");
  Part("NF");
  Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values ('NF','C1',NULL,0,1)");
  Part("ZR");
  Sql("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values ('ZR','C1',1,0,0)");
  Part("CN");
  Part("NLC", "PCS", "NULL");
  Bom("CN", "C2");
  Bom("CN", "nlc");
  struct Line {
    const char* so;
    const char* part;
    const char* qty;
  } lines[] = {
      {"SUM", "A1", "3"},       {"SUM", "a2", "1.7"},      {"SUM", "s", "1"},       {"TIES", "a1", "2"},
      {"TIES", "A2", "2"},      {"TIES", "D", "2"},        {"LONE", "C4", "5"},     {"LONE", "A2", "1"},
      {"NULLQTY", "A1", "3"},   {"NULLQTY", "A2", "NULL"}, {"NULLQTY", "S", "1"},   {"NULLLEAD", "A1", "2"},
      {"NULLLEAD", "nl", "1"},  {"LOOP", "A1", "1"},       {"LOOP", "l1", "1"},     {"NULLFACTOR", "a1", "1"},
      {"NULLFACTOR", "NF", "1"}, {"ZERORATE", "A1", "1"},   {"ZERORATE", "zr", "1"}, {"NULLCOMPLEAD", "A1", "1"},
      {"NULLCOMPLEAD", "CN", "1"}, {"LOOPFIRST", "l1", "1"}, {"LOOPFIRST", "S", "NULL"},
  };
  for (const auto& l : lines) OrderLine(l.so, l.part, l.qty);
  // Summed line by line, HC's need is 3.0000000029999994, within the
  // whole-piece tolerance of 3; spread once for the two lines together (HS
  // passing down 0.1 + 0.2) it would be 3.0000000030000002, a fourth piece.
  Part("HA");
  Part("HB");
  Part("HS");
  Part("HC");
  Bom("HA", "HS");
  Bom("hb", "hs");
  Bom("HS", "HC", "10.000000009999999");
  OrderLine("EDGE", "HA", "0.1");
  OrderLine("EDGE", "HB", "0.2");
  struct Case {
    const char* so;
    float err;  // FetchMOMRP's, also checked against the calls
  } cases[] = {{"SUM", 0},      {"TIES", 0},       {"LONE", 0},       {"NOLINES", 0},       {"EDGE", 0},
               {"NULLQTY", 94}, {"NULLLEAD", 94},  {"LOOP", 10000015}, {"NULLFACTOR", 94},
               {"ZERORATE", 11}, {"NULLCOMPLEAD", 94}, {"LOOPFIRST", 10000015}};
  for (const auto& c : cases) {
    ExpectAsPerLineCalls(c.so);
    auto o = Make("Gantor.CSOHD");
    Fetch(o, c.so);
    EXPECT_EQ(Err(o), c.err) << c.so;
  }
  {
    auto o = Make("Gantor.CSOHD");
    auto rs = Fetch(o, "EDGE");
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_EQ(Req(*rs), "1|HS|1|2\n2|HC|3|3\n");
  }
  // C2 below three lines: its row holds their sum at the deepest level
  // (A1 > D > S > C2) with the longest lead time (2 + 3 + 1 + 4).
  auto o = Make("Gantor.CSOHD");
  auto rs = Fetch(o, "SUM");
  ASSERT_TRUE(rs) << Desc(o);
  for (rs->MoveFirst(); !rs->EOF() && rs->Field("PARTNO").Value().ToString() != "C2";) rs->MoveNext();
  ASSERT_FALSE(rs->EOF());
  EXPECT_EQ(rs->Field("BOMLEVEL").Value().ToLong(), 3);
  EXPECT_EQ(rs->Field("LEADTIME").Value().ToLong(), 10);
}

// The lines share the reading of the bills: an order of six lines reads
// its BOM levels with as many queries as an order of one.
TEST_P(MoMrp, ReadsEachBomLevelOnceForAllLines) {
  Unit("PCS", 1);
  for (int i = 0; i < 3; ++i) {
    Part("M" + std::to_string(i));
    Part("LEAF" + std::to_string(i));
    Bom("M" + std::to_string(i), "leaf" + std::to_string((i + 1) % 3));
  }
  for (int t = 0; t < 6; ++t) {
    const std::string top = "T" + std::to_string(t);
    Part(top);
    Bom(top, "m" + std::to_string(t % 3));
    Bom(top, "M" + std::to_string((t + 1) % 3));
    OrderLine("SIX", top, std::to_string(t + 1));
    if (t == 0) OrderLine("ONE", top);
  }
  size_t statements[2], level_reads[2];
  for (int k = 0; k < 2; ++k) {
    auto o = Make("Gantor.CSOHD");
    data::StatementRecorder rec;
    ASSERT_TRUE(Fetch(o, k ? "SIX" : "ONE")) << Desc(o);
    level_reads[k] = Naming(rec, "From ASSMBOM").size();
    statements[k] = Naming(rec, "").size();
  }
  EXPECT_EQ(level_reads[0], 3u);  // the lines' bills, the M bills, the leaves
  EXPECT_EQ(level_reads[1], 3u);
  EXPECT_EQ(statements[1], statements[0]);
  ExpectAsPerLineCalls("SIX");
}

INSTANTIATE_TEST_SUITE_P(Db, MoMrp, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
