// The transaction lines: keys by line number or by part, the return-line
// Update that changes exactly one line, InsertRTN's moves with their exact
// statements and their rollback, and the received check.
#include <gtest/gtest.h>

#include "erp/data/trace.h"
#include "stock_db.h"

namespace stock_test {
namespace {

// Drives CTranDetail against STKTRANDT lines written directly by the fixture, then judges each
// call by its result (100 or 0), its error number and the rows left in the table. Positions folds
// a transaction's lines into one string, so a test can compare numbering and notes in a single
// check. Where the order or wording of the SQL matters, a StatementRecorder is created just before
// the call and its texts are compared afterwards. Failures inside InsertRTN are provoked with
// unique indexes that one chosen statement breaks.
class DetailTest : public StockDb {
 protected:
  // "SN:NOTES" of a transaction's lines, in SN order.
  std::string Positions(const std::string& tranno) {
    // The rows "1|L1" and "2|L2" come out as "1:L1 2:L2". The query sorts by SN, so a line that
    // was moved shows up at its new place, and a transaction without lines gives an empty string.
    std::string out;
    for (auto& row : Split(Rows("Select SN, NOTES From STKTRANDT Where TRANNO='" + tranno + "' Order By SN")))
      out += (out.empty() ? "" : " ") + row;
    return out;
  }
  // Every row has to end with a newline: text after the last one is dropped, and empty input gives
  // no rows. Each '|' becomes ':', also one inside a note, so the notes used in these tests
  // contain neither character.
  static std::vector<std::string> Split(const std::string& rows) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t nl; (nl = rows.find('\n', from)) != std::string::npos; from = nl + 1) {
      std::string r = rows.substr(from, nl - from);
      std::replace(r.begin(), r.end(), '|', ':');
      out.push_back(r);
    }
    return out;
  }
  // The arguments are taken by value, so an argument that the member replaces is lost to the
  // caller. Tests that look at handed-back values call the object directly with their own Args.
  Variant Call(const ObjectPtr& o, const char* member, Args a) { return o->Call(member, a); }
};

// Each line carries a note of its own, which tells the test which line was found. Only P1 and P2
// get a PARTS row; GHOST stays without one.
TEST_P(DetailTest, LinesByNumberOrByPart) {
  Part("P1");
  Part("P2");
  Line("T1", "PO1", 0, "P1", 5, 0, "zero");
  Line("T1", "PO1", 3, "P2", 7, 0, "three");
  Line("T1", "PO1", 4, "GHOST", 1, 0, "no part");
  auto o = MakeStock("CTranDetail");
  struct Case {
    Variant sn;
    const char* part;
    float err;
    const char* notes;
  } cases[] = {{Variant(0), "", 0, "zero"},
               {Variant(3), "", 0, "three"},
               {Variant::Missing(), "P2", 0, "three"},
               {Variant(-1), "P1", 0, "zero"},
               {Variant(), "P2", 0, "zero"},  // an Empty number is line 0, not the part
               {Variant(4), "", 10000003, ""}};  // its part is not in PARTS
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    Variant names(Names({})), values(Values({}));
    Args a{Variant("T1"), Variant("PO1"), Variant(c.part), names, values};
    // A missing number is tested by leaving the sixth argument out altogether, not by passing a
    // placeholder.
    if (!c.sn.IsMissing()) a.values.push_back(c.sn);
    // Read answers 100 even when it finds no line; only the error number tells the two outcomes
    // apart.
    EXPECT_EQ(o->Call("Read", a).ToDouble(), 100);
    EXPECT_EQ(Err(o), c.err);
    // The results are read through the variants built above, so Read has to fill the very
    // collections it was given. CTranHead's Read differs: it hands back new ones.
    auto n = AsCollection(names);
    auto v = AsCollection(values);
    if (c.err == 0) {
      std::string found;
      // Names and values are parallel and counted from 1: the value of a column sits at the
      // position of its name.
      for (int32_t i = 1; i <= n->Count(); ++i)
        if (n->Item(Variant(i)).ToString() == "NOTES") found = v->Item(Variant(i)).ToString();
      EXPECT_EQ(found, c.notes);
      EXPECT_EQ(n->Item(Variant(n->Count())).ToString(), "UNITNM");
    }
  }
  // Insert's existence test by number and by part.
  EXPECT_EQ(Call(o, "Insert", {Variant("T1"), Variant("STK010POREV"), Variant("PO1"), Variant(""),
                               Variant(Names({"TRANNO"})), Variant(Values({Variant("T1")})), Variant(3)})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_EQ(Call(o, "Insert", {Variant("T1"), Variant("STK010POREV"), Variant("PO1"), Variant("P1"),
                               Variant(Names({"TRANNO"})), Variant(Values({Variant("T1")}))})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_EQ(Call(o, "Delete", {Variant("T1"), Variant("STK010POREV"), Variant("PO1"), Variant("P2")}).ToDouble(), 100);
  EXPECT_EQ(Positions("T1"), "0:zero 4:no part");
}

TEST_P(DetailTest, ReturnLineUpdateByNumberChangesOneLine) {
  // Lines that a looser condition would also touch: another reference and
  // another number under the return, and a line filed under the number of
  // the type itself.
  Line("R1", "PO1", 2, "P1", -5, 0, "target");
  Line("R1", "PO1", 3, "P1", -1, 0, "other number");
  Line("R1", "PO2", 2, "P1", -1, 0, "other reference");
  Line("STK011PORTN", "PO1", 2, "P1", -1, 0, "type as number");
  auto o = MakeStock("CTranDetail");
  data::StatementRecorder rec;
  Variant r = Call(o, "Update", {Variant("R1"), Variant("STK011PORTN"), Variant("PO1"), Variant(""),
                                 Variant(Names({"NOTES"})), Variant(Values({Variant("changed")})), Variant(2)});
  ASSERT_EQ(r.ToDouble(), 100) << Desc(o);
  EXPECT_EQ(rec.texts().back(),
            "Update STKTRANDT Set NOTES='changed'  WHERE STKTRANDT.TRANNO='R1' AND STKTRANDT.REFERENCE='PO1' AND "
            "STKTRANDT.SN=2");
  // The first count shows that one row changed in the whole table, the second that it is the
  // intended one.
  EXPECT_EQ(Count("STKTRANDT", "NOTES='changed'"), 1);
  EXPECT_EQ(Count("STKTRANDT", "NOTES='changed' And TRANNO='R1' And REFERENCE='PO1' And SN=2"), 1);
}

TEST_P(DetailTest, InsertRtnMakesRoomLastLineFirst) {
  // For position 2, L3 goes to 4, L2 goes to 3, and the new line takes the freed 2. Position 4 is
  // still free, so the position test is the only statement before the INSERT.
  struct Case {
    int at;
    std::vector<std::string> statements;  // from the position test on
    const char* after;
  } cases[] = {
      {1,
       {"Select * From STKTRANDT Where TRANNO='R1'  And SN=1",
        "Select STKTRANDT.* FROM STKTRANDT Where STKTRANDT.TRANNO='R1' AND STKTRANDT.SN>=1  ORDER BY STKTRANDT.SN DESC ",
        "UPDATE STKTRANDT SET SN=4 Where TRANNO='R1' AND SN=3", "UPDATE STKTRANDT SET SN=3 Where TRANNO='R1' AND SN=2",
        "UPDATE STKTRANDT SET SN=2 Where TRANNO='R1' AND SN=1"},
       "1:new 2:L1 3:L2 4:L3"},
      {2,
       {"Select * From STKTRANDT Where TRANNO='R1'  And SN=2",
        "Select STKTRANDT.* FROM STKTRANDT Where STKTRANDT.TRANNO='R1' AND STKTRANDT.SN>=2  ORDER BY STKTRANDT.SN DESC ",
        "UPDATE STKTRANDT SET SN=4 Where TRANNO='R1' AND SN=3", "UPDATE STKTRANDT SET SN=3 Where TRANNO='R1' AND SN=2"},
       "1:L1 2:new 3:L2 4:L3"},
      {3,
       {"Select * From STKTRANDT Where TRANNO='R1'  And SN=3",
        "Select STKTRANDT.* FROM STKTRANDT Where STKTRANDT.TRANNO='R1' AND STKTRANDT.SN>=3  ORDER BY STKTRANDT.SN DESC ",
        "UPDATE STKTRANDT SET SN=4 Where TRANNO='R1' AND SN=3"},
       "1:L1 2:L2 3:new 4:L3"},
      {4, {"Select * From STKTRANDT Where TRANNO='R1'  And SN=4"}, "1:L1 2:L2 3:L3 4:new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    Sql("Delete From STKTRANDT");
    for (int i = 1; i <= 3; ++i) Line("R1", "PO1", i, "P1", -1, 0, "L" + std::to_string(i));
    // Another return with a line at number 2 shows that the moves stay within R1.
    Line("R2", "PO1", 2, "P1", -1, 0, "other return");
    auto o = MakeStock("CTranDetail");
    data::StatementRecorder rec;
    Variant r = Call(o, "InsertRTN", {Variant("R1"), Variant(c.at), Variant(Names({"TRANNO", "REFERENCE", "SN", "PARTNO", "NOTES"})),
                                      Variant(Values({Variant("R1"), Variant("PO1"), Variant(c.at), Variant("P1"),
                                                      Variant("new")}))});
    ASSERT_EQ(r.ToDouble(), 100) << Desc(o);
    auto texts = rec.texts();
    // Whatever runs before the position test is skipped, so it can change without breaking this
    // comparison. The assertion below must stop the test when nothing is found, as the range built
    // after it would be invalid.
    auto from = std::find(texts.begin(), texts.end(), c.statements.front());
    ASSERT_NE(from, texts.end());
    std::vector<std::string> got(from, texts.end() - 1);  // the INSERT comes last
    EXPECT_EQ(got, c.statements);
    EXPECT_EQ(texts.back().rfind("Insert Into STKTRANDT", 0), 0u) << texts.back();
    EXPECT_EQ(Positions("R1"), c.after);
    EXPECT_EQ(Positions("R2"), "2:other return");
  }
}

TEST_P(DetailTest, AFailedInsertRtnMovesNothing) {
  // Both cases insert at position 2 of three lines, so two moves precede the INSERT. They differ
  // in how far the work gets before a statement fails.
  struct Case {
    const char* what;
    const char* index;   // a unique index that makes one statement fail
    const char* other;   // a line of another transaction, or nullptr
    const char* notes;   // the new line's NOTES
    const char* failed;  // the statement that fails
  } cases[] = {
      // Every move passes; the new line repeats line 1's notes.
      {"the INSERT fails after the moves", "(TRANNO, NOTES)", nullptr, "L1", "Insert Into STKTRANDT"},
      // Moving line 3 to 4 passes; moving line 2 to 3 meets the other line.
      {"the second move fails after the first", "(SN, PARTNO, NOTES)", "L2", "new",
       "UPDATE STKTRANDT SET SN=3 Where TRANNO='R1' AND SN=2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one table and one index name, so both are cleared first; otherwise the
    // second round would meet the first round's lines, and creating its index would fail.
    Sql("Delete From STKTRANDT");
    Sql("Drop Index If Exists STKTRANDT_ONE");
    for (int i = 1; i <= 3; ++i) Line("R1", "PO1", i, "P1", -1, 0, "L" + std::to_string(i));
    if (c.other) Line("OTHER", "PO9", 3, "P1", -1, 0, c.other);
    Sql(std::string("Create Unique Index STKTRANDT_ONE On STKTRANDT ") + c.index);
    auto o = MakeStock("CTranDetail");
    data::StatementRecorder rec;
    Variant r = Call(o, "InsertRTN", {Variant("R1"), Variant(2), Variant(Names({"TRANNO", "SN", "PARTNO", "NOTES"})),
                                      Variant(Values({Variant("R1"), Variant(2), Variant("P1"), Variant(c.notes)}))});
    EXPECT_EQ(r.ToDouble(), 0);
    EXPECT_NE(Err(o), 0);
    ASSERT_FALSE(rec.statements().empty());
    // The failing statement has to be the last one recorded, which shows that neither another move
    // nor the INSERT was tried after it.
    EXPECT_FALSE(rec.statements().back().ok);
    EXPECT_EQ(rec.texts().back().rfind(c.failed, 0), 0u) << rec.texts().back();
    EXPECT_EQ(Positions("R1"), "1:L1 2:L2 3:L3");
  }
}

TEST_P(DetailTest, AFailedMoveUndoesTheMovesBeforeIt) {
  Line("R1", "PO1", 1, "P1", -1, 0, "L1");
  Line("R1", "PO1", 2, "P2", -1, 0, "L2");
  Line("R1", "PO1", 3, "P3", -1, 0, "L3");
  // Line 3 moves to 4, then line 2 cannot take 3: another return holds P2 there.
  Line("R9", "PO1", 3, "P2", -1, 0, "other");
  Sql("Create Unique Index STKTRANDT_SN_PART On STKTRANDT (SN, PARTNO)");
  auto o = MakeStock("CTranDetail");
  data::StatementRecorder rec;
  Variant r = Call(o, "InsertRTN", {Variant("R1"), Variant(1), Variant(Names({"TRANNO", "SN", "PARTNO"})),
                                    Variant(Values({Variant("R1"), Variant(1), Variant("P9")}))});
  EXPECT_EQ(r.ToDouble(), 0);
  EXPECT_NE(Err(o), 0);
  auto s = rec.statements();
  // The size is unsigned, so with fewer than two statements the index below would wrap round.
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[s.size() - 2].sql, "UPDATE STKTRANDT SET SN=4 Where TRANNO='R1' AND SN=3");
  EXPECT_TRUE(s[s.size() - 2].ok);
  EXPECT_EQ(s.back().sql, "UPDATE STKTRANDT SET SN=3 Where TRANNO='R1' AND SN=2");
  EXPECT_FALSE(s.back().ok);
  EXPECT_EQ(Positions("R1"), "1:L1 2:L2 3:L3");
}

// The supplier is the return header's DEPTNOTO. SUP1 delivered P1 but never P2, so with the check
// on, P2 is refused for RTN.
TEST_P(DetailTest, ReceivedCheckWithAndWithoutSupplier) {
  Sql("Insert Into SUPPLIERS (SUPPLIERNO) Values ('SUP1')");
  Head("RCV", "STK010POREV", "2026/01/03", "D1", "SUP1", 0);  // any status counts
  Line("RCV", "PO1", 1, "P1", 10);
  Head("RTN", "STK011PORTN", "2026/01/04", "D1", "SUP1");
  Head("RTNX", "STK011PORTN", "2026/01/04", "D1", "NOT-A-SUPPLIER");
  // The part is taken from the item named PARTNO in any case; filed under NOTES it does not count,
  // and even P1 is refused. The check lets the line pass when it is switched off with 0, when
  // DEPTNOTO is no known supplier (RTNX), and when there is no header at all (NOHEAD).
  struct Case {
    const char* tranno;
    const char* part_name;  // the name of the part item in the collections
    const char* part;
    int check;
    double result;
    float err;
  } cases[] = {{"RTN", "PARTNO", "P1", 1, 100, 0},        {"RTN", "partNo", "P1", 1, 100, 0},
               {"RTN", "PARTNO", "P2", 1, 0, 10000115},   {"RTN", "NOTES", "P1", 1, 0, 10000115},
               {"RTN", "PARTNO", "P2", 0, 100, 0},        {"RTNX", "PARTNO", "P2", 1, 100, 0},
               {"NOHEAD", "PARTNO", "P2", 1, 100, 0}};
  // The number rises with each case, so every new line goes behind the existing ones and no line
  // has to be moved.
  int sn = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tranno) + " " + c.part_name + " " + c.part);
    ++sn;
    auto o = MakeStock("CTranDetail");
    const int before = Count("STKTRANDT");
    Variant r = Call(o, "InsertRTN", {Variant(c.tranno), Variant(sn), Variant(Names({"TRANNO", "SN", c.part_name})),
                                      Variant(Values({Variant(c.tranno), Variant(sn), Variant(c.part)})),
                                      Variant(int16_t(c.check))});
    EXPECT_EQ(r.ToDouble(), c.result);
    EXPECT_EQ(Err(o), c.err);
    if (c.err) { EXPECT_EQ(Desc(o), "Never received the part of the supplier!"); }
    EXPECT_EQ(Count("STKTRANDT"), before + (c.result == 100 ? 1 : 0));
  }
}

TEST_P(DetailTest, UpdateRtnOwnerRuleAndPosition) {
  Line("R1", "PO1", 1, "P1", -1, 0, "L1");
  Line("R1", "PO1", 2, "P1", -1, 0, "L2");
  // This right covers only lines that u3 added, while the fixture's Line writes u1 as the adder.
  Grant("H3", "STK011PORTN", "01000000");
  auto refused = MakeStock("CTranDetail", "u3");  // the lines' adder is u1
  EXPECT_EQ(Call(refused, "UpdateRTN", {Variant("R1"), Variant(2), Variant(Names({"NOTES"})),
                                        Variant(Values({Variant("x")}))})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(refused), 10000016);
  auto o = MakeStock("CTranDetail");
  EXPECT_EQ(Call(o, "UpdateRTN", {Variant("R1"), Variant(2), Variant(Names({"NOTES"})), Variant(Values({Variant("x")}))})
                .ToDouble(),
            100);
  EXPECT_EQ(Positions("R1"), "1:L1 2:x");
  // A position beyond an Integer fails before anything runs.
  for (const char* member : {"UpdateRTN", "InsertRTN"}) {
    data::StatementRecorder rec;
    EXPECT_EQ(Call(o, member, {Variant("R1"), Variant(40000), Variant(Names({"NOTES"})), Variant(Values({Variant("y")}))})
                  .ToDouble(),
              0)
        << member;
    // 40000 is above 32767, the largest 16-bit Integer, and 6 is Visual Basic's overflow error.
    // The recorder stays empty, so the conversion comes before any query.
    EXPECT_EQ(Err(o), 6) << member;
    EXPECT_TRUE(rec.texts().empty()) << member;
  }
  EXPECT_EQ(Positions("R1"), "1:L1 2:x");
}

// The TEST_P bodies run only through this line, once for each backend that test::Backends()
// yields.
INSTANTIATE_TEST_SUITE_P(Db, DetailTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
