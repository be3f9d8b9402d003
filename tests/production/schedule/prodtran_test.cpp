// Production transaction headers and lines as a client drives them: rights
// per transaction type, new collections from the header's Read, trimmed keys
// of the Deletes, and the part check of a line's Insert.
#include <gtest/gtest.h>

#include "schedule_db.h"

namespace schedule_test {
namespace {

// Seeds rows by plain SQL, past the business objects, so a test's starting state depends on no
// rights or checks of the classes it is testing.
class ProdTran : public ScheduleDb {
 protected:
  void Header(const std::string& no, const std::string& addby = "u1") {
    Sql("Insert Into MPTRANHD (TRANNO, ADDBY) Values (" + vb::Quote(no) + ", " + vb::Quote(addby) + ")");
  }
  // Writes no header, so a line can stand under a number that has none, as T2 does in the header
  // Delete test.
  void Line(const std::string& no, const std::string& mono, const std::string& part) {
    Sql("Insert Into MPTRANDT (TRANNO, MONO, PARTNO, ADDBY) Values (" + vb::Quote(no) + "," + vb::Quote(mono) + "," +
        vb::Quote(part) + ",'u1')");
  }
};

TEST_P(ProdTran, HeaderReadReplacesTheCollectionsAlsoOnAMiss) {
  Header("T1");
  auto o = Make("Gantor.CMPTranHD");
  auto names = Names({"OLD"});
  auto values = Values({Variant(1)});
  // The arguments sit in a named Args because Read writes new collections into slots 2 and 3, and
  // the test has to look at them after the call.
  Args miss{Variant("NONE"), Variant("MPT01"), Variant(names), Variant(values)};
  // A miss still returns 100; only the error number tells it from a hit.
  EXPECT_EQ(Call(o, "Read", miss), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_NE(AsCollection(miss.values[2]), names);
  EXPECT_EQ(AsCollection(miss.values[2])->Count(), 0);
  EXPECT_EQ(AsCollection(miss.values[3])->Count(), 0);
  EXPECT_EQ(names->Count(), 1);  // the old collection is not touched
  Args hit{Variant("T1"), Variant(""), miss.values[2], miss.values[3]};
  EXPECT_EQ(Call(o, "Read", hit), 100);
  // The hit gets the empty collections the miss left behind. Five names after it and five again
  // after the next Read show replacement; appending would give ten.
  EXPECT_EQ(AsCollection(hit.values[2])->Count(), 5);
  Args again{Variant("T1"), Variant(""), hit.values[2], hit.values[3]};
  EXPECT_EQ(Call(o, "Read", again), 100);
  EXPECT_EQ(AsCollection(again.values[2])->Count(), 5);  // replaced, not appended
}

TEST_P(ProdTran, EachTransactionTypeHasItsOwnRights) {
  Header("T1", "u1");
  // The third flag is the update right and the fourth the delete right. The owner flag, the
  // second, stays 0, and T1 belongs to u1, so no owner rule can let u3 through.
  Grant("H3", "MPT01", "00100000");  // u3 may update type MPT01 only
  Grant("H3", "MPT02", "00010000");  // and delete type MPT02 only
  auto o = Make("Gantor.CMPTranHD", "u3");
  struct Case {
    const char* op;
    const char* type;
    const char* word;
    float result;
  } cases[] = {
      {"Update", "MPT01", "", 100}, {"Update", "MPT02", "", 0},     {"Update", "MPT01", "CANCEL", 0},
      {"Insert", "MPT01", "", 0},   {"Delete", "MPT01", "", 0},     {"Delete", "MPT02", "", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.type + " " + c.word);
    Args a{Variant("T1"), Variant(c.type)};
    // Delete takes only the number and the type; Insert and Update add names and values, and
    // Update also a status word.
    if (std::string(c.op) != "Delete") {
      a.values.push_back(Variant(Names({"ADDBY"})));
      a.values.push_back(Variant(Values({Variant("u1")})));
    }
    if (std::string(c.op) == "Update") a.values.push_back(Variant(c.word));
    // A fresh recorder for each case, so the rights query of an earlier case cannot satisfy the
    // check below.
    data::StatementRecorder rec;
    EXPECT_EQ(Call(o, c.op, a), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    // The type passed in is the program number the rights are looked up under, in refused cases
    // too.
    EXPECT_TRUE(RanLike(rec.texts(), std::string("POWERDT.ProgNo='") + c.type + "'"));
  }
  EXPECT_EQ(Count("MPTRANHD"), 0);
}

TEST_P(ProdTran, HeaderDeleteTrimsItsNumberAndTakesTheLines) {
  Header("T1");
  Line("T1", "M1", "P1");
  Line("T1", "M2", "P1");
  Line("T2", "M1", "P1");
  auto o = Make("Gantor.CMPTranHD");
  Args a{Variant("  T1 "), Variant("MPT01")};
  data::StatementRecorder rec;
  EXPECT_EQ(Call(o, "Delete", a), 100);
  EXPECT_EQ(a.values[0].ToString(), "  T1 ");  // by value
  EXPECT_TRUE(Ran(rec.texts(), "Delete From MPTRANHD Where TRANNO='T1'"));
  EXPECT_TRUE(Ran(rec.texts(), "Delete From MPTRANDT Where TRANNO='T1'"));
  EXPECT_EQ(Count("MPTRANHD"), 0);
  // T2's line survives although it shares order M1 and part P1 with a deleted one: the transaction
  // number alone selects the lines.
  EXPECT_EQ(Rows("Select TRANNO From MPTRANDT"), "T2\n");
  // Insert runs untrimmed and inside a transaction.
  rec.clear();
  EXPECT_EQ(Do(o, "Insert", {Variant("T5"), Variant("MPT01"), Variant(Names({"TRANNO"})), Variant(Values({Variant("T5")}))}),
            100);
  EXPECT_TRUE(Ran(rec.texts(), "Select * From MPTRANHD where TRANNO='T5'"));
  EXPECT_TRUE(Ran(rec.texts(), "Insert Into MPTRANHD (TRANNO) Values('T5')"));
  // The empty last argument is the status word, which makes this a plain update.
  EXPECT_EQ(Do(o, "Update", {Variant("T5"), Variant("MPT01"), Variant(Names({"ADDBY"})), Variant(Values({Variant("u9")})),
                             Variant("")}),
            100);
  // Needs no Where, since T1 is deleted and T5 is the only header left.
  EXPECT_EQ(Scalar("Select ADDBY From MPTRANHD").ToString(), "u9");
}

TEST_P(ProdTran, LineInsertNeedsThePartAndLineDeleteHandsBackTheTrimmedOrder) {
  Part("P1");
  auto o = Make("Gantor.CMPTRANDT");
  // Both lambdas build new collections at each use, so no call sees what an earlier one did to its
  // arguments.
  auto cols = [] { return Variant(Names({"TRANNO", "MONO", "PARTNO"})); };
  auto row = [](const char* part) { return Variant(Values({Variant("T1"), Variant("M1"), Variant(part)})); };
  auto missing = Trace(o, "Insert", {Variant("T1"), Variant("MPT01"), Variant("M1"), Variant("PX"), cols(), row("PX")});
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(Err(o), 10000025);
  EXPECT_EQ(Desc(o), "Void Part_No.");
  EXPECT_TRUE(Ran(missing.texts, "Select PARTNO from PARTS WHERE PARTS.PARTNO='PX'"));
  // The part is tested before the line table is touched, so a refusal runs neither the existence
  // test nor the insert.
  EXPECT_FALSE(RanLike(missing.texts, "MPTRANDT"));
  // A line needs no header.
  auto ok = Trace(o, "Insert", {Variant("T1"), Variant("MPT01"), Variant("M1"), Variant("P1"), cols(), row("P1")});
  EXPECT_EQ(ok.result, 100);
  EXPECT_TRUE(Ran(ok.texts, "Select MPTRANDT.* From  MPTRANDT  WHERE MPTRANDT.TRANNO='T1' And MPTRANDT.MONO='M1' And "
                            "MPTRANDT.PARTNO='P1'"));
  // The same order, part and transaction number again: the existence test finds the row just
  // written.
  EXPECT_EQ(Do(o, "Insert", {Variant("T1"), Variant("MPT01"), Variant("M1"), Variant("P1"), cols(), row("P1")}), 0);
  EXPECT_EQ(Err(o), 10000004);

  // Read(cTRANNO, cMONO, cPartNO, names, values[, intSN]) appends the part's columns.
  auto names = Names({});
  Args read{Variant("T1"), Variant("M1"), Variant("P1"), Variant(names), Variant(Values({})), Variant(3)};
  EXPECT_EQ(Call(o, "Read", read), 100);
  EXPECT_EQ(Err(o), 0);
  // Unlike the header's Read, this fills the collection it was given. The line's 7 columns come
  // first, then 6 of the part, so item 8, counted from 1, is the first of the part's.
  EXPECT_EQ(names->Count(), 7 + 6);
  EXPECT_EQ(names->Item(Variant(8)).ToString(), "PARTNM");

  auto up = Trace(o, "Update", {Variant("T1"), Variant("MPT01"), Variant(" M1"), Variant("P1"),
                                Variant(Names({"ADDBY"})), Variant(Values({Variant("u7")}))});
  EXPECT_EQ(up.result, 100);  // the other operations do not trim: no row matched
  EXPECT_TRUE(Ran(up.texts, "Update MPTRANDT Set ADDBY='u7'  WHERE MPTRANDT.TRANNO='T1' AND MPTRANDT.MONO=' M1' AND "
                            "MPTRANDT.PARTNO='P1' "));
  // A result of 100 therefore does not prove that a row changed.
  EXPECT_EQ(Count("MPTRANDT", "ADDBY='u7'"), 0);

  Args del{Variant("T1"), Variant("MPT01"), Variant("  M1  "), Variant("P1")};
  EXPECT_EQ(Call(o, "Delete", del), 100);
  // Here the trimmed order goes back to the caller, whereas the header's Delete leaves its
  // argument alone.
  EXPECT_EQ(del.values[2].ToString(), "M1");
  EXPECT_EQ(Count("MPTRANDT"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, ProdTran, test::Backends(), test::BackendName);

}  // namespace
}  // namespace schedule_test
