// The schedule header and lines as a client drives them by ProgID: status
// words and rights, the lines' date key by database kind, the overlap test
// of a new line, and the ISMO flag kept equal on an order's lines.
#include <gtest/gtest.h>

#include "schedule_db.h"

namespace schedule_test {
namespace {

class Schedule : public ScheduleDb {
 protected:
  void Header(const std::string& mono, const std::string& addby = "u1") {
    Sql("Insert Into MPSHD (MONO, STATUSSN, ADDBY) Values (" + vb::Quote(mono) + ", 0, " + vb::Quote(addby) + ")");
  }
  // A line of order O1 line 1, produced on modt and shipped on shipdt
  // ("NULL" for none), as SQL date texts.
  void Line(const std::string& mono, const std::string& modt, const std::string& shipdt, int ismo = 0,
            const std::string& cono = "O1", int sn = 1) {
    Sql("Insert Into MPSDT (MONO, CONO, SN, MODT, MOSHIPDT, MOQTY, ISMO, ADDBY) Values (" + vb::Quote(mono) + "," +
        vb::Quote(cono) + "," + std::to_string(sn) + ",'" + modt + "'," +
        (shipdt == "NULL" ? shipdt : "'" + shipdt + "'") + ",5," + std::to_string(ismo) + ",'u1')");
  }
  void SetUp() override {
    ScheduleDb::SetUp();
    Part("P1");
    OrderLine("O1", 1, "P1");
    OrderLine("O1", 2, "P1");
  }
  Args LineArgs(const Variant& date, std::shared_ptr<Collection> n = nullptr, std::shared_ptr<Collection> v = nullptr,
                const std::string& mono = "M1", int sn = 1) {
    Args a{Variant(mono), Variant("O1"), Variant(sn), date};
    if (n) {
      a.values.push_back(Variant(n));
      a.values.push_back(Variant(v));
    }
    return a;
  }
};

TEST_P(Schedule, HeaderReadAppendsAndMissLeavesCollections) {
  Header("M'1");
  auto o = Make("Gantor.CMPSHD");
  auto names = Names({});
  auto values = Values({});
  Args miss{Variant("NONE"), Variant(names), Variant(values)};
  EXPECT_EQ(Call(o, "Read", miss), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(Desc(o), "Record not found!");
  EXPECT_EQ(names->Count(), 0);
  Args hit{Variant("M'1"), Variant(names), Variant(values)};
  EXPECT_EQ(Call(o, "Read", hit), 100);
  EXPECT_EQ(Err(o), 0);
  const int columns = names->Count();
  EXPECT_EQ(columns, 6);
  EXPECT_EQ(Call(o, "Read", hit), 100);  // a second Read appends a second copy
  EXPECT_EQ(names->Count(), 2 * columns);
  EXPECT_EQ(values->Item(Variant(1)).ToString(), "M'1");
  EXPECT_EQ(names->Item(Variant(columns + 1)).ToString(), "MONO");
}

TEST_P(Schedule, HeaderStatusWordsTakeTheirOwnRight) {
  // u3: every right but approve, so approval is refused even to the row's adder.
  Header("M1", "u3");
  struct Case {
    const char* flags;
    const char* word;
    float result;
  } cases[] = {
      {"11111111", "APPROVED", 100},  {"11110111", "APPROVED", 0},   {"01000000", "APPROVED", 0},
      {"11111110", "UNAPPROVED", 0},  {"00000001", "UNAPPROVED", 100}, {"00000100", "CANCEL", 100},
      {"11111011", "CANCEL", 0},      {"00000010", "FINISHED", 100},  {"11111101", "FINISHED", 0},
      // A word in another case is a plain update: the update right or the owner rule.
      {"00001000", "approved", 0},    {"01000000", "approved", 100},  {"00100000", "", 100},
      {"01000000", "", 100},          {"00000000", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " " + c.word);
    Sql("Delete From POWERDT Where HDUSERID='H3'");
    Grant("H3", "MPS015MPS", c.flags);
    auto o = Make("Gantor.CMPSHD", "u3");
    Args a{Variant("M1"), Variant(Names({"STATUSSN"})), Variant(Values({Variant(7)})), Variant(c.word)};
    Sql("Update MPSHD Set STATUSSN=0");
    EXPECT_EQ(Call(o, "Update", a), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    EXPECT_EQ(Scalar("Select STATUSSN From MPSHD").ToLong(), c.result == 100 ? 7 : 0);
  }
  // Someone else's schedule: the owner rule refuses.
  Header("M2", "u1");
  auto o = Make("Gantor.CMPSHD", "u3");
  Args a{Variant("M2"), Variant(Names({"STATUSSN"})), Variant(Values({Variant(7)}))};
  EXPECT_EQ(Call(o, "Update", a), 0);
  EXPECT_EQ(Err(o), 10000016);
}

TEST_P(Schedule, HeaderStatementsAndDeleteTakesTheLines) {
  Header("M1");
  Line("M1", "2024-03-01", "2024-03-10");
  Line("M1", "2024-04-01", "2024-04-10", 0, "O1", 2);
  Line("M2", "2024-03-01", "2024-03-10");
  auto o = Make("Gantor.CMPSHD");
  auto up = Trace(o, "Update", {Variant("M1"), Variant(Names({"STATUSSN"})), Variant(Values({Variant(1)}))});
  EXPECT_EQ(up.result, 100);
  EXPECT_TRUE(Ran(up.texts, "Select top 1 * From MPSHD"));
  EXPECT_TRUE(Ran(up.texts, "Update MPSHD Set STATUSSN=1  Where MPSHD.MONO='M1'"));
  auto ins = Trace(o, "Insert", {Variant("M1"), Variant(Names({"MONO"})), Variant(Values({Variant("M1")}))});
  EXPECT_EQ(ins.result, 0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_TRUE(Ran(ins.texts, "Select * From MPSHD where MONO='M1'"));
  // The number serves the existence test; the new row's is in the collections.
  EXPECT_EQ(Do(o, "Insert", {Variant("M9"), Variant(Names({"MONO"})), Variant(Values({Variant("M3")}))}),
            100);
  EXPECT_EQ(Count("MPSHD", "MONO='M3'"), 1);
  auto del = Trace(o, "Delete", {Variant("M1")});
  EXPECT_EQ(del.result, 100);
  EXPECT_TRUE(Ran(del.texts, "Delete From MPSHD Where MONO='M1'"));
  EXPECT_TRUE(Ran(del.texts, "Delete From MPSDT Where MONO='M1' "));
  EXPECT_EQ(Count("MPSDT", "MONO='M1'"), 0);
  EXPECT_EQ(Count("MPSDT", "MONO='M2'"), 1);
  EXPECT_EQ(Do(o, "Delete", {Variant("NONE")}), 100);
  // The owner rule of Delete has its own query.
  Grant("H3", "MPS015MPS", kOwnerOnly);
  Header("M5", "u1");
  auto owner = Make("Gantor.CMPSHD", "u3");
  auto refused = Trace(owner, "Delete", {Variant("M5")});
  EXPECT_EQ(refused.result, 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_TRUE(Ran(refused.texts, "Select ADDBY from MPSHD WHERE MONO='M5'"));
}

TEST_P(Schedule, HeaderDeleteWhoseSecondStatementFailsLeavesHeaderAndLines) {
  Header("M1");
  Line("M1", "2024-03-01", "2024-03-10");
  // The lines' table behind a view that no DELETE can change.
  Sql("ALTER TABLE MPSDT RENAME TO MPSDT_KEPT");
  Sql("CREATE VIEW MPSDT AS SELECT DISTINCT * FROM MPSDT_KEPT");
  auto o = Make("Gantor.CMPSHD");
  EXPECT_EQ(Do(o, "Delete", {Variant("M1")}), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("MPSHD", "MONO='M1'"), 1);
  EXPECT_EQ(Count("MPSDT_KEPT"), 1);
}

TEST_P(Schedule, LineDateKeyByKindAndValue) {
  struct Case {
    const char* kind;
    Variant date;
    const char* literal;  // nullptr: the value is no date
  } cases[] = {
      {"MSACCESS", D(2024, 3, 5), "#2024/03/05#"},
      {"MSACCESS", Variant("2024-3-5"), "#2024/03/05#"},
      {"MSSQLSERVER", D(2024, 3, 5), "'2024/03/05'"},
      {"msaccess", Variant("2024/03/05"), "'2024/03/05'"},
      {"", Variant("2024/03/05"), "'2024/03/05'"},
      {"MSACCESS", Variant(), nullptr},
      {"MSACCESS", Variant::Null(), nullptr},
      {"MSSQLSERVER", Variant("abc"), nullptr},
      {"MSACCESS", Variant("2024/03/05' OR '1'='1"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + (c.literal ? c.literal : "no date"));
    auto o = Make("Gantor.CMPSDT");
    o->Let("SystemDatabase", Variant(c.kind));
    const std::string q = std::string(c.kind) == "MSACCESS" ? "#" : "'";
    const std::string lit = c.literal ? c.literal : q + "1911/01/01" + q;
    // Read looks for the fallback date and leaves the variable as it was.
    Args read = LineArgs(c.date, Names({}), Values({}));
    data::StatementRecorder rec;
    EXPECT_EQ(Call(o, "Read", read), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_TRUE(RanLike(rec.texts(), " WHERE MPSDT.MONO='M1' And MPSDT.CONO='O1' And MPSDT.SN=1 AND MODT=" + lit))
        << rec.texts().back();
    EXPECT_EQ(read.values[3].type(), c.date.type());
    // Update and Delete fail with 13 before any statement; so does Insert
    // once its rights are tested.
    for (const char* op : {"Update", "Insert", "Delete"}) {
      SCOPED_TRACE(op);
      rec.clear();
      Args a = std::string(op) == "Delete" ? LineArgs(c.date)
                                           : LineArgs(c.date, Names({"MOQTY"}), Values({Variant(1)}));
      if (std::string(op) == "Insert")
        a = LineArgs(c.date, Names({"MONO", "CONO", "SN", "MODT"}),
                     Values({Variant("M1"), Variant("O1"), Variant(1), c.date.IsString() ? Variant("2024/03/05") : c.date}));
      float r = Call(o, op, a);
      if (c.literal) {
        EXPECT_EQ(r, 100);
        EXPECT_TRUE(RanLike(rec.texts(), "MODT" + std::string(std::string(op) == "Insert" ? "<=" : "=") + lit));
      } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Err(o), 13);
        EXPECT_FALSE(RanLike(rec.texts(), "MPSDT"));
      }
    }
    Sql("Delete From MPSDT");
  }
}

TEST_P(Schedule, LineStatementTexts) {
  Line("M1", "2024-03-05", "2024-03-20");
  auto o = Make("Gantor.CMPSDT");
  auto read = Trace(o, "Read", LineArgs(D(2024, 3, 5), Names({}), Values({})));
  EXPECT_EQ(read.texts.back(),
            "Select MPSDT.*,CODETAIL.COQTY,CODETAIL.TEMPLETQTY,CODETAIL.NOTES AS CONOTES,PARTS.PARTNO,PARTS.PARTNM,"
            "PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From (MPSDT INNER JOIN CODETAIL ON "
            "(MPSDT.CONO=CODETAIL.CONO AND MPSDT.SN=CODETAIL.SN)) INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO  "
            "WHERE MPSDT.MONO='M1' And MPSDT.CONO='O1' And MPSDT.SN=1 AND MODT=#2024/03/05#");
  EXPECT_EQ(Err(o), 0);
  auto up = Trace(o, "Update", LineArgs(D(2024, 3, 5), Names({"MOQTY"}), Values({Variant(8)})));
  EXPECT_EQ(up.result, 100);
  EXPECT_TRUE(Ran(up.texts, "Update MPSDT Set MOQTY=8  WHERE MPSDT.MONO='M1'And MPSDT.CONO='O1' AND MPSDT.SN=1 AND "
                            "MODT=#2024/03/05#"));
  EXPECT_EQ(Scalar("Select MOQTY From MPSDT").ToDouble(), 8);
  auto del = Trace(o, "Delete", LineArgs(D(2024, 3, 5)));
  EXPECT_EQ(del.result, 100);
  EXPECT_TRUE(
      Ran(del.texts, "Delete From MPSDT WHERE MPSDT.MONO='M1' AND MPSDT.CONO='O1' AND MPSDT.SN=1 AND MODT=#2024/03/05#"));
  EXPECT_EQ(Count("MPSDT"), 0);
  // The owner query of a user who may update only his own lines.
  Line("M1", "2024-03-05", "2024-03-20");
  Grant("H3", "MPS015MPS", kOwnerOnly);
  auto owner = Make("Gantor.CMPSDT", "u3");
  auto refused = Trace(owner, "Update", LineArgs(D(2024, 3, 5), Names({"MOQTY"}), Values({Variant(9)})));
  EXPECT_EQ(refused.result, 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_TRUE(Ran(refused.texts, "Select ADDBY from MPSDT WHERE MPSDT.MONO='M1' AND MPSDT.CONO='O1' AND MPSDT.SN=1 "
                                 "AND MODT=#2024/03/05#"));
}

TEST_P(Schedule, LineInsertChecksOrderLineThenOverlap) {
  // The existing line of M1, order line O1/1, covers 2024/03/05 to 2024/03/20.
  Line("M1", "2024-03-05", "2024-03-20");
  Line("M1", "2024-05-01", "NULL");
  struct Case {
    Variant date;
    float result, err;
  } cases[] = {
      {D(2024, 3, 4), 100, 0},         // before the production date
      {D(2024, 3, 5), 0, 10000004},    // on it
      {D(2024, 3, 12), 0, 10000004},   // inside
      {D(2024, 3, 20), 0, 10000004},   // on the ship date
      {D(2024, 3, 21), 100, 0},        // after
      {D(2024, 5, 2), 100, 0},         // after a line without a ship date, which covers nothing
  };
  auto o = Make("Gantor.CMPSDT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.ToString());
    Args a = LineArgs(c.date, Names({"MONO", "CONO", "SN", "MODT", "MOSHIPDT"}),
                      Values({Variant("M1"), Variant("O1"), Variant(1), c.date, c.date}));
    const int before = Count("MPSDT");
    EXPECT_EQ(Call(o, "Insert", a), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Count("MPSDT"), before + (c.result == 100 ? 1 : 0));
  }
  // Another schedule's lines do not refuse; an order line that does not
  // exist is refused before the overlap test.
  EXPECT_EQ(Do(o, "Insert", LineArgs(D(2024, 3, 12), Names({"MONO", "CONO", "SN", "MODT"}),
                                                 Values({Variant("M2"), Variant("O1"), Variant(1), D(2024, 3, 12)}),
                                                 "M2")),
            100);
  auto missing = Trace(o, "Insert", LineArgs(D(2024, 3, 12), Names({"MONO"}), Values({Variant("M1")}), "M1", 9));
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(Err(o), 10000023);
  EXPECT_EQ(Desc(o), "Material is void! ");
  EXPECT_TRUE(Ran(missing.texts, "Select top 1 * from CODETAIL WHERE CONO='O1' AND SN=9"));
  EXPECT_FALSE(RanLike(missing.texts, "MOSHIPDT"));
}

TEST_P(Schedule, IsmoIsKeptEqualOnTheOrdersLines) {
  struct Case {
    const char* label;
    const char* name;
    Variant value;
    float result, err;
    int own, rest;  // the written line's ISMO and that of the order's other lines afterwards
  } cases[] = {
      {"1", "ISMO", Variant(1), 100, 0, 1, 1},
      {"2.5", "ISMO", Variant(2.5), 100, 0, 2, 2},     // halves to the even number
      {"3.5", "ISMO", Variant(3.5), 100, 0, 4, 4},
      {"text 7", "ISMO", Variant("7"), 100, 0, 7, 7},
      // Only the exact name is found: the column is written, nothing propagated.
      {"lower case", "ismo", Variant(5), 100, 0, 5, 0},
      {"abc", "ISMO", Variant("abc"), 0, 13, 0, 0},    // nothing written
      {"Null", "ISMO", Variant::Null(), 0, 94, 0, 0},
      {"40000", "ISMO", Variant(40000), 0, 6, 0, 0},
  };
  auto o = Make("Gantor.CMPSDT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Sql("Delete From MPSDT");
    Line("M1", "2024-03-05", "2024-03-06");
    Line("M1", "2024-04-05", "2024-04-06", 0, "O1", 2);
    Line("M2", "2024-03-05", "2024-03-06");
    // MOQTY tells whether the line's own UPDATE ran.
    Args up = LineArgs(D(2024, 3, 5), Names({"MOQTY", c.name}), Values({Variant(9), c.value}));
    data::StatementRecorder rec;
    EXPECT_EQ(Call(o, "Update", up), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Scalar("Select ISMO From MPSDT Where MONO='M1' AND SN=1").ToLong(), c.own);
    EXPECT_EQ(Scalar("Select ISMO From MPSDT Where MONO='M1' AND SN=2").ToLong(), c.rest);
    EXPECT_EQ(Count("MPSDT", "MONO='M2' AND ISMO=0"), 1);
    EXPECT_EQ(Count("MPSDT", "MOQTY=9"), c.result == 100 ? 1 : 0);
    EXPECT_EQ(RanLike(rec.texts(), "UPDATE MPSDT SET ISMO="), c.rest != 0);
    if (c.rest) {
      EXPECT_TRUE(Ran(rec.texts(), "UPDATE MPSDT SET ISMO=" + std::to_string(c.rest) +
                                       " WHERE MPSDT.MONO='M1' AND MPSDT.CONO='O1'"));
    }
    // Insert of a new line propagates its flag the same way.
    Sql("Update MPSDT Set ISMO=0");
    rec.clear();
    Args ins = LineArgs(D(2024, 6, 1), Names({"MONO", "CONO", "SN", "MODT", c.name}),
                        Values({Variant("M1"), Variant("O1"), Variant(1), D(2024, 6, 1), c.value}));
    EXPECT_EQ(Call(o, "Insert", ins), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Count("MPSDT", "MONO='M1'"), c.result == 100 ? 3 : 2);
    EXPECT_EQ(Count("MPSDT", "MONO='M1' AND ISMO=" + std::to_string(c.rest)), c.result == 100 ? 3 - (c.own != c.rest) : 2);
    if (c.rest) {
      EXPECT_TRUE(Ran(rec.texts(), "UPDATE MPSDT SET ISMO=" + std::to_string(c.rest) +
                                       " WHERE MPSDT.MONO='M1' AND CONO='O1'"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, Schedule, test::Backends(), test::BackendName);

}  // namespace
}  // namespace schedule_test
