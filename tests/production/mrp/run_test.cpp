// CheckMRP and CalcMRP by ProgID: bad input, the result set's shape, BOM
// levels and pruning, demand and supply gathering, the dependent-demand
// explosion, rounding and projection, a bill that loops, the progress
// events with their counters, a run started from inside a run, and a
// generated factory on both backends.
#include <gtest/gtest.h>

#include "erp/registry.h"
#include "mrp_db.h"

namespace mrp_test {
namespace {

using MrpRun = MrpDb;

TEST_P(MrpRun, BadInput) {
  struct Case {
    const char* from;
    const char* to;
    float err;
  } cases[] = {{kFrom, kFrom, -1}, {kTo, kFrom, -1}, {"someday", kTo, 13}, {kFrom, "later", 13}};
  Part("A");
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    auto o = Mrp(c.from, c.to);
    EXPECT_FALSE(Calc(o));
    EXPECT_EQ(Err(o), c.err);
    if (c.err == -1) { EXPECT_EQ(Desc(o), "Init date is not valid!"); }
    EXPECT_FALSE(Check(o, "A"));
    EXPECT_EQ(Err(o), c.err);
  }
  // CheckMRP with neither a part nor a list: the missing object.
  auto o = Mrp();
  Args a;
  EXPECT_TRUE(o->Call("CheckMRP", a).IsObject());
  EXPECT_FALSE(o->Call("CheckMRP", a).As<data::Recordset>());
  EXPECT_EQ(Err(o), 91);
  // No parts, or only parts left out of the run.
  Sql("UPDATE PARTS SET POTYPESN=1");
  EXPECT_FALSE(Calc(o));
  EXPECT_EQ(Err(o), 1);
  EXPECT_EQ(Desc(o), "No parts list!");
  Sql("DELETE FROM PARTS");
  EXPECT_FALSE(Check(o, "A"));
  EXPECT_EQ(Err(o), 1);
}

TEST_P(MrpRun, ResultSetShape) {
  Part("B", 1);
  Part("A", 1);
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(rs->FieldCount(), 202);
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  EXPECT_EQ(rs->CursorLocation(), data::adUseClient);
  EXPECT_EQ(rs->Sort(), "CATEGORYNM,PARTNM,PARTNO");
  EXPECT_FALSE(rs->EOF());
  EXPECT_EQ(rs->Field("PARTNO").Value().ToString(), "A");
  EXPECT_EQ(rs->Field("REQQTY1").Type(), data::adDouble);
  // 18 buckets are filled; the columns above them stay Null.
  EXPECT_EQ(Buckets(*rs, "A", "ONMO", 1), "0");
  EXPECT_TRUE(At(*rs, "A", "REQQTY18").IsNumber());
  EXPECT_TRUE(At(*rs, "A", "REQQTY19").IsNull());
  EXPECT_TRUE(At(*rs, "A", "ONHANDNET19").IsNull());
}

TEST_P(MrpRun, Levels) {
  // P holds A and B, A holds B: B is on level 2 whatever the order.
  Part("P");
  Part("A");
  Part("B", 1);
  Part("Q", 1, "PCS", "0", "1");  // left out of CalcMRP, its components still walked
  Part("C", 1);
  Part("LONE", 1);
  Bom("P", "A");
  Bom("A", "B");
  Bom("P", "B");
  Bom("A", "Q");
  Bom("Q", "C");
  // Demand on every part, so that the clean-up keeps the rows walked.
  for (const char* p : {"P", "A", "B", "C", "LONE"}) Order(std::string("O") + p, 0, p, "1", "2030/01/09");
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs);
  rs->SetSort("PARTNO");
  EXPECT_EQ(Parts(*rs), "A:1 B:2 C:3 LONE:0 P:0 ");

  // CheckMRP keeps the wanted leaf and the assemblies above it.
  rs = Check(o, "B");
  ASSERT_TRUE(rs) << Err(o) << Desc(o);
  EXPECT_EQ(rs->Sort(), "BOMLEVEL,CATEGORYNM,PARTNM,PARTNO");
  EXPECT_EQ(Parts(*rs), "P:0 A:1 B:2 ");
  // An assembly is never wanted; an unknown part leaves nothing.
  rs = Check(o, "A");
  ASSERT_TRUE(rs) << Err(o) << Desc(o);
  EXPECT_EQ(rs->RecordCount(), 0);
  rs = Check(o, "NOSUCH");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 0);
  // Part numbers compare exactly: "b" is not B.
  rs = Check(o, "b");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_P(MrpRun, PartsList) {
  Part("P");
  Part("X", 1);
  Part("Y", 1);
  Part("Z", 1);
  Bom("P", "X");
  Bom("P", "Z");
  auto wanted_list = std::make_shared<data::Recordset>();
  wanted_list->Open("SELECT * FROM PARTS WHERE PARTNO IN ('X','Y') ORDER BY PARTNO", cn_, data::adOpenStatic,
             data::adLockReadOnly);
  auto o = Mrp();
  Args a{Variant(""), Variant(wanted_list)};
  auto rs = o->Call("CheckMRP", a).As<data::Recordset>();
  ASSERT_TRUE(rs) << Err(o) << Desc(o);
  // The wanted parts come back with their names; Y has no bill path to itself
  // but is a leaf in the list, so it stays with numbers.
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 2), "0 0");
  EXPECT_TRUE(At(*rs, "X", "BOMLEVEL").IsNull());
  EXPECT_TRUE(At(*rs, "X", "ONMO1").IsNull());
  EXPECT_EQ(Buckets(*rs, "Y", "ONHANDNET", 1), "0");

  // An empty list: the result set itself comes back.
  auto none = std::make_shared<data::Recordset>();
  none->Open("SELECT * FROM PARTS WHERE PARTNO='NONE'", cn_, data::adOpenStatic, data::adLockReadOnly);
  Args b{Variant(""), Variant(none)};
  rs = o->Call("CheckMRP", b).As<data::Recordset>();
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_P(MrpRun, DemandAndSupply) {
  Part("X", 1);
  // Customer orders: 10 with 4 shipped and 1 returned leaves 7 (bucket 2);
  // fully shipped leaves nothing.
  Order("C1", 0, "X", "10", "2030/01/15");
  Stock("STK030SHIP", "2030/01/08", "C1", "X", "-4");
  Stock("STK031RTN", "2030/01/08", "C1", "X", "1");
  Order("C2", 0, "X", "10", "2030/01/22");
  Stock("STK030SHIP", "2030/01/08", "C2", "X", "-10");
  // Subcontracting material of 50 with 30 issued and 5 returned: 25 on
  // STATUSDT + 3 days (lead time 0) = bucket 3.
  Sql("INSERT INTO SOHD (SONO,STATUSSN,STATUSDT,SHIPDT,EDITDT) VALUES ('S1',1,'2030/01/18','2030/03/01','2030/03/01')");
  Sql("INSERT INTO SODTBOM (SONO,PARTNO,QTY) VALUES ('S1','X',50)");
  Stock("STK020MISSSO", "2030/01/08", "S1", "X", "-30");
  Stock("STK021RTNSO", "2030/01/08", "S1", "X", "5");
  // Returns beyond the issues raise nothing: 50 stays 50 (bucket 4).
  Sql("INSERT INTO SOHD (SONO,STATUSSN,STATUSDT,SHIPDT,EDITDT) VALUES ('S2',1,'2030/01/25','2030/03/01','2030/03/01')");
  Sql("INSERT INTO SODTBOM (SONO,PARTNO,QTY) VALUES ('S2','X',50)");
  Stock("STK020MISSSO", "2030/01/08", "S2", "X", "-30");
  Stock("STK021RTNSO", "2030/01/08", "S2", "X", "40");
  // A purchase order of two lines (30 and 20) with 25 received: 5, by SHIPDT
  // in bucket 3 and by EDITDT in bucket 1.
  Sql("INSERT INTO POHD (PONO,STATUSSN,SHIPDT,EDITDT) VALUES ('P1',1,'2030/01/25','2030/01/02')");
  Sql("INSERT INTO PODT (PONO,SN,PARTNO,POQTY,DEDUCTQTY) VALUES ('P1',1,'X',30,0)");
  Sql("INSERT INTO PODT (PONO,SN,PARTNO,POQTY,DEDUCTQTY) VALUES ('P1',2,'X',20,0)");
  Stock("STK010POREV", "2030/01/08", "P1", "X", "25");
  // On hand since the close: the day after it counts, transfers do not.
  Sql("INSERT INTO STKCLOSEHD (CLOSEDT,STATUSSN) VALUES ('2029/12/31',1)");
  Stock("STK020MISS", "2029/12/31", "", "X", "-100");
  Stock("STK024MRPL", "2030/01/02", "", "X", "7");
  Stock("STK027CLOSE", "2030/01/02", "", "X", "9");
  // On hand since 2030/01/01: -4 + 1 - 10 - 30 + 5 - 30 + 40 + 25 = -3; a
  // negative stock opens the balance at 0.
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 5), "0 7 25 50 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONPOREV", 4), "0 0 5 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONPO", 2), "5 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONHAND", 3), "-3 -3 -3");
  EXPECT_EQ(Buckets(*rs, "X", "ONHANDNET", 5), "0 -7 -27 -77 -77");
}

TEST_P(MrpRun, ReturnsLendingsAndSchedules) {
  Part("X", 1);
  // A return to a supplier of 12 with 5 replaced: 7 by its TRANDT in bucket 1
  // of ONPOREV (and ONPO).
  Stock("STK011PORTN", "2030/01/02", "", "X", "-12");
  const std::string ret = "T" + std::to_string(tran_);
  Stock("STK010POREV", "2030/01/08", ret, "X", "5");
  // A lending of 10 due back in bucket 2 with 4 returned: 6 in ONREV2; by its
  // TRANDT in ONPO1.
  Sql("INSERT INTO STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN,LENDRDT) VALUES ('L1','STK024LEND','2030/01/03',1,"
      "'2030/01/16')");
  Sql("INSERT INTO STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY) VALUES ('L1','',1,'X',-10)");
  Stock("STK024LEND", "2030/01/09", "L1", "X", "4");
  // Schedules: one in bucket 3 counts, one finished before today or marked
  // 1 never does.
  Order("S1", 0, "X", "1", "2030/03/01");
  Schedule("S1", "2030/01/22", "30");
  Sql("INSERT INTO MPSHD (MONO,STATUSSN) VALUES ('OLD',1)");
  Sql("INSERT INTO MPSDT (MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN) VALUES ('OLD','S1',1,'2030/01/08','2001/01/01',"
      "50,0)");
  Sql("INSERT INTO MPSHD (MONO,STATUSSN) VALUES ('NOT',1)");
  Sql("INSERT INTO MPSDT (MONO,CONO,SN,MODT,MOSHIPDT,MOQTY,MOPROPSN) VALUES ('NOT','S1',1,'2030/01/08','2099/01/01',"
      "50,1)");
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Buckets(*rs, "X", "ONPOREV", 3), "7 0 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONREV", 3), "0 6 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONPO", 3), "13 0 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONORDER", 4), "0 0 30 0");
  EXPECT_EQ(Buckets(*rs, "X", "ONMO", 3), "0 0 0");
}

TEST_P(MrpRun, Explosion) {
  // Y (lead 7) with 100 scheduled in bucket 3; X in Y's bill at 2 x 1.05.
  Part("Y", 2, "PCS", "7");
  Part("X", 1, "KG", "0");
  Part("W", 1, "KG", "0");  // not in Y's bill
  Bom("Y", "X", "2", "0.05", "1");
  Bom("Y", "W", "1", "0", "1");
  Order("S", 0, "Y", "100", "2030/03/01");
  Schedule("S", "2030/01/22", "100");
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  // BucketEnd(3) 2030/01/27 - 7 days + 3 days = 2030/01/23: bucket 3.
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 4), "0 0 210 0");

  // A stock-build order of 40 made in bucket 3: 60 x 2.1 = 126 from the
  // schedule, and 84 for the order less 20 issued = 64 on 2030/01/30.
  Order("B1", 1, "Y", "40", "2030/03/01", "2030/01/22");
  Stock("STK020MISS", "2030/01/08", "B1", "X", "-20");
  // Returned to the order beyond what was issued adds nothing for W.
  Stock("STK021RTN1", "2030/01/08", "B1", "W", "5");
  rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 4), "0 0 126 64");
  EXPECT_EQ(Buckets(*rs, "W", "REQQTY", 4), "0 0 60 40");

  // A subcontracting line of 30 on bucket 3 instead: 70 x 2.1 = 147.
  Sql("DELETE FROM COHD WHERE CONO='B1'");
  Sql("INSERT INTO SOHD (SONO,STATUSSN,STATUSDT,SHIPDT,EDITDT) VALUES ('S1',1,'2030/01/22','2030/03/01','2030/03/01')");
  Sql("INSERT INTO SODT (SONO,PARTNO,MQTY) VALUES ('S1','Y',30)");
  rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 4), "0 0 147 0");

  // URATE 0 ends the run with the division by zero.
  Sql("UPDATE ASSMBOM SET URATE=0 WHERE PARTNO='X'");
  EXPECT_FALSE(Calc(o));
  EXPECT_EQ(Err(o), 11);
}

TEST_P(MrpRun, RoundingAndProjection) {
  // 20 x 1.05 / 3 per piece is 7 in floating-point noise: 7 pieces, not 8.
  Part("Y", 2, "PCS", "0");
  Part("X", 1, "PCS", "0");
  Part("K", 1, "KG", "0");
  Part("N", 1, "NOUNIT", "0");
  Bom("Y", "X", "1.05", "0", "3");
  Order("S", 0, "Y", "20", "2030/03/01");
  Schedule("S", "2030/01/09", "20");
  Order("CK", 0, "K", "2.1234", "2030/01/09");
  Order("CN", 0, "N", "2.1234", "2030/01/09");
  // On hand -5, requirements of 3 and 4: -3 and -7.
  Order("C1", 0, "X", "3", "2030/01/09");
  Order("C2", 0, "X", "4", "2030/01/16");
  Stock("STK020MISS", "2030/01/02", "", "X", "-5");
  auto o = Mrp();
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  // 3, and 4 + 7 from Y on 2030/01/13 + 3 days.
  EXPECT_EQ(Buckets(*rs, "X", "REQQTY", 2), "3 11");
  EXPECT_EQ(Buckets(*rs, "X", "ONHANDNET", 2), "-3 -14");
  EXPECT_EQ(Buckets(*rs, "K", "REQQTY", 1), "2.123");
  EXPECT_EQ(Buckets(*rs, "N", "REQQTY", 1), "2.123");

  // A Null unit on the first row in unit order, or a Null lead time on an
  // assembly that drives demand, ends the run with 94.
  Sql("UPDATE PARTS SET UNITNM=NULL WHERE PARTNO='K'");
  EXPECT_FALSE(Calc(o));
  EXPECT_EQ(Err(o), 94);
  Sql("UPDATE PARTS SET UNITNM='KG' WHERE PARTNO='K'");
  Sql("UPDATE PARTS SET LEADTIME=NULL WHERE PARTNO='Y'");
  EXPECT_FALSE(Calc(o));
  EXPECT_EQ(Err(o), 94);
}

TEST_P(MrpRun, CycleEndsTheRun) {
  Part("A");
  Part("B");
  Part("C");
  Bom("A", "B");
  Bom("B", "C");
  Bom("C", "A");
  auto o = Mrp();
  EXPECT_FALSE(Calc(o));
  EXPECT_EQ(Err(o), 10000015);
  // Every walk meets the loop; the last walk's error stands.
  EXPECT_EQ(Desc(o), "Nested Error! The bill of material loops: C > A > B > C");
  EXPECT_FALSE(Check(o, "C"));
  EXPECT_EQ(Err(o), 10000015);
}

TEST_P(MrpRun, EventsAndCounters) {
  Part("P");
  Part("X", 1);
  Bom("P", "X");
  auto o = Mrp();
  std::vector<std::string> seen;
  o->Connect("NoticeProgress", [&](Args& a) {
    seen.push_back(std::to_string(a[0].ToLong()) + ":" + std::to_string(a[1].ToLong()) + "/" +
                   std::to_string(a[2].ToLong()));
    // The handler's write stays: the next event reports it plus 1.
    if (a[0].ToLong() == 2 && a[1].ToLong() == 1) a[1] = Variant(int32_t{7});
  });
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  ASSERT_TRUE(Calc(o));
  SetYieldHook(nullptr);
  EXPECT_EQ(testing::PrintToString(seen),
            testing::PrintToString(std::vector<std::string>{"1:1/2", "1:2/2", "2:1/2", "2:8/2", "3:1/2", "3:2/2",
                                                            "4:1/2", "4:2/2"}));
  // 17 bucket ends after the first, the rows of missions 1 to 3 (2 each),
  // and the one BOM line, read once for the levels and once for the usages.
  EXPECT_EQ(yields, 17 + 2 * 3 + 2);
}

TEST_P(MrpRun, RunInsideARunIsRefused) {
  Part("A", 1);
  auto o = Mrp();
  int refused = 0;
  // Refused with no recordset, raising nothing, and the running call's
  // error state untouched.
  o->Connect("NoticeProgress", [&](Args&) {
    Args a;
    const Variant nested = o->Call("CalcMRP", a);
    if (nested.IsObject() && !nested.As<Object>() && Err(o) == 0) ++refused;
  });
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(refused, 4);
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_P(MrpRun, GeneratedFactory) {
  bench::FactoryShape shape;
  shape.levels = {4, 6, 8};
  shape.open_lines = 12;
  shape.start = vb::DateAdd("d", 10, vb::Today());
  bench::BuildFactory(*cn_, shape);
  auto o = Mrp();
  o->Let("MRPFromDate", Variant(shape.start));
  o->Let("MRPToDate", Variant(vb::DateAdd("d", 56, shape.start)));
  auto rs = Calc(o);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(rs->RecordCount(), 18);
  rs = Check(o, bench::FactoryPart(2, 0));
  ASSERT_TRUE(rs) << Desc(o);
}

INSTANTIATE_TEST_SUITE_P(Db, MrpRun, test::Backends(), test::BackendName);

}  // namespace
}  // namespace mrp_test
