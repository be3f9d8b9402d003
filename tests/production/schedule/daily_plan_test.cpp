// The daily plan as a client drives it: approval inserts the day's header,
// unapproval deletes it, other words update it; the work date by database
// kind with Read's fallback date handed back; the header's Delete takes the
// day's lines.
#include <gtest/gtest.h>

#include "schedule_db.h"

namespace schedule_test {
namespace {

// Headers and lines are written by SQL, past the objects under test, so each test decides which
// rows exist before the first call. Rights come from Grant and belong to the user an object is
// made for.
class DailyPlan : public ScheduleDb {
 protected:
  void Header(const std::string& day, const std::string& addby = "u1") {
    Sql("Insert Into MDAILYPLANHD (WORKDT, ADDBY) Values ('" + day + "', " + vb::Quote(addby) + ")");
  }
  // CONO and ROUTENO are fixed at O1 and R1, so lines of one day are told apart by their
  // department alone.
  void Line(const std::string& day, const std::string& dept, const std::string& part = "P1") {
    Sql("Insert Into MDAILYPLANDT (WORKDT, DEPTNO, CONO, ROUTENO, PARTNO, ADDBY) Values ('" + day + "', " +
        vb::Quote(dept) + ", 'O1', 'R1', " + vb::Quote(part) + ", 'u1')");
  }
  // The order is that of the header's Update and Insert: day, field names, values, status word.
  // Names and values belong together by position, so both lists need the same length.
  Args HeaderArgs(const Variant& day, std::initializer_list<const char*> n, std::initializer_list<Variant> v,
                  const char* word) {
    return {day, Variant(Names(n)), Variant(Values(v)), Variant(word)};
  }
};

TEST_P(DailyPlan, StatusWordsOfTheHeader) {
  // Each word is tried against single flags. "APPROVED" passes on the fifth alone and "UNAPPROVED"
  // on the eighth. Words are matched by letter case: "approved" with the fifth flag is refused,
  // since it counts as a plain update, which the second flag allows to the user who added the
  // header.
  struct Case {
    const char* flags;
    const char* word;
    bool header_before;
    float result;
    bool header_after;
  } cases[] = {
      {"00001000", "APPROVED", false, 100, true},     // inserts the header
      {"01110111", "APPROVED", false, 0, false},      // no owner alternative
      {"00000001", "UNAPPROVED", true, 100, false},   // deletes it
      {"01111110", "UNAPPROVED", true, 0, true},
      {"00000001", "UNAPPROVED", false, 100, false},  // nothing to delete
      {"00100000", "CANCEL", true, 100, true},        // plain updates
      {"00000110", "FINISHED", true, 0, true},
      {"00001000", "approved", true, 0, true},
      {"01000000", "approved", true, 100, true},      // the owner rule: u3 added it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " " + c.word);
    // All cases share one database, so header, lines and H3's rights are removed first; otherwise
    // the row counts and flags of the case before would decide this one.
    Sql("Delete From MDAILYPLANHD");
    Sql("Delete From MDAILYPLANDT");
    Sql("Delete From POWERDT Where HDUSERID='H3'");
    Grant("H3", "MPS016DPLAN", c.flags);
    if (c.header_before) Header("2024-03-05", "u3");
    Line("2024-03-05", "D1");
    auto o = Make("Gantor.CDailyPlanHD", "u3");
    Args a = HeaderArgs(D(2024, 3, 5), {"WORKDT", "EDITBY"}, {D(2024, 3, 5), Variant("u3")}, c.word);
    EXPECT_EQ(Call(o, "Update", a), c.result);
    // A refusal for lack of rights is reported as result 0 with 10000016, and the header count
    // below shows that nothing was changed.
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    EXPECT_EQ(Count("MDAILYPLANHD"), c.header_after ? 1 : 0);
    EXPECT_EQ(Count("MDAILYPLANDT"), 1);  // lines stay
  }
  // "APPROVED" makes no existence test: the table's own key refuses a second header.
  auto o = Make("Gantor.CDailyPlanHD");
  // The last case of the table leaves the header of 2024-03-05 in place, and this second approval
  // runs into it. Reordering the cases can take that header away.
  Args first = HeaderArgs(D(2024, 3, 5), {"WORKDT"}, {D(2024, 3, 5)}, "APPROVED");
  EXPECT_EQ(Call(o, "Update", first), 0);
  EXPECT_NE(Err(o), 0);
  // "UNAPPROVED" still needs matching collections.
  Args empty = HeaderArgs(D(2024, 3, 5), {}, {}, "UNAPPROVED");
  // Deleting needs no field values, yet two empty collections end the call with 10000002 before
  // the header is touched.
  EXPECT_EQ(Call(o, "Update", empty), 0);
  EXPECT_EQ(Err(o), 10000002);
  EXPECT_EQ(Count("MDAILYPLANHD"), 1);
  auto un = Trace(o, "Update", HeaderArgs(D(2024, 3, 5), {"WORKDT"}, {D(2024, 3, 5)}, "UNAPPROVED"));
  EXPECT_EQ(un.result, 100);
  EXPECT_TRUE(Ran(un.texts, "DELETE FROM MDAILYPLANHD WHERE WORKDT=#2024/03/05#"));
}

TEST_P(DailyPlan, WorkDateByKindAndReadsFallback) {
  struct Case {
    const char* kind;
    Variant day;
    const char* literal;  // nullptr: no date
  } cases[] = {
      {"MSACCESS", D(2024, 3, 5), "#2024/03/05#"},
      {"MSACCESS", Variant("2024-03-05"), "#2024/03/05#"},
      {"MSSQLSERVER", Variant("2024/3/5"), "'2024/03/05'"},
      {"", D(2024, 3, 5), "'2024/03/05'"},
      {"MSACCESS", Variant(""), nullptr},
      {"MSACCESS", Variant(), nullptr},
      {"MSSQLSERVER", Variant::Null(), nullptr},
      {"MSACCESS", Variant("abc"), nullptr},
  };
  // This is the header of the fallback date. Without it, Read on a non-date would end with
  // 10000003 like the other days.
  Header("1990-01-01");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + (c.literal ? c.literal : "no date"));
    // Only MSACCESS puts # around dates; the other kinds tried, the empty one included, use single
    // quotes.
    const std::string q = std::string(c.kind) == "MSACCESS" ? "#" : "'";
    auto o = Make("Gantor.CDailyPlanHD");
    o->Let("SystemDatabase", Variant(c.kind));
    Args read{c.day, Variant(Names({})), Variant(Values({}))};
    data::StatementRecorder rec;
    // Read returns 100 whether or not the header exists. The error number tells the two apart:
    // 10000003 for no row, 0 for a row found.
    EXPECT_EQ(Call(o, "Read", read), 100);
    if (c.literal) {
      EXPECT_EQ(rec.texts().back(), std::string("Select * From MDAILYPLANHD Where WORKDT=") + c.literal);
      EXPECT_EQ(Err(o), 10000003);
      // With a real date the caller's variable is left alone: a string stays a string and is not
      // handed back as a date.
      EXPECT_EQ(read.values[0].type(), c.day.type());
    } else {
      // The variable now holds the fallback date, whose header exists.
      EXPECT_EQ(read.values[0].ToString(), "1990/01/01");
      EXPECT_EQ(rec.texts().back(), "Select * From MDAILYPLANHD Where WORKDT=" + q + "1990/01/01" + q);
      EXPECT_EQ(Err(o), 0);
      EXPECT_EQ(AsCollection(read.values[1])->Count(), 5);
    }
    // The lines' Read does the same.
    auto line = Make("Gantor.CDAILYPLANDT");
    line->Let("SystemDatabase", Variant(c.kind));
    Args lr{c.day, Variant("D1"), Variant("O1"), Variant("R1"), Variant(Names({})), Variant(Values({}))};
    EXPECT_EQ(Call(line, "Read", lr), 100);
    EXPECT_EQ(lr.values[0].ToString(), c.literal ? c.day.ToString() : "1990/01/01");
    // Update, Insert and Delete take the date by value and fail with 13 on a non-date.
    for (const char* op : {"Update", "Insert", "Delete"}) {
      SCOPED_TRACE(op);
      rec.clear();
      Args a = std::string(op) == "Delete" ? Args{c.day} : HeaderArgs(c.day, {"EDITBY"}, {Variant("x")}, "");
      float r = Call(o, op, a);
      EXPECT_EQ(a.values[0].type(), c.day.type());
      if (c.literal) {
        // The result is not checked here, because it depends on which rows exist; only the date
        // literal in the statement matters.
        EXPECT_TRUE(RanLike(rec.texts(), std::string("WORKDT=") + c.literal));
      } else {
        EXPECT_EQ(r, 0);
        // 13 is Visual Basic's type mismatch. No fallback date applies to the writing calls, and
        // the failure comes before any statement is sent. The message's front() is evaluated only
        // when the list is not empty.
        EXPECT_EQ(Err(o), 13);
        EXPECT_TRUE(rec.texts().empty()) << rec.texts().front();
      }
    }
    if (!c.literal) {
      // The date is read before the collections are counted and before the
      // rights are looked up, by the header and the lines alike.
      Sql("Delete From POWERDT Where HDUSERID='H1' And PROGNO='MPS016DPLAN'");
      // The Insert now has three faults at once: no date, empty collections and no rights row.
      // Getting 13 with no statement recorded proves that the date is converted first.
      for (const auto& plan : {o, line}) {
        rec.clear();
        Args empty = plan == o ? HeaderArgs(c.day, {}, {}, "")
                               : Args{c.day, Variant("D1"), Variant("O1"), Variant("R1"), Variant(Names({})),
                                      Variant(Values({}))};
        EXPECT_EQ(Call(plan, "Insert", empty), 0);
        EXPECT_EQ(Err(plan), 13);
        EXPECT_TRUE(rec.texts().empty()) << rec.texts().front();
      }
      // The remaining cases run as the same user, so the rights removed above must be put back.
      Grant("H1", "MPS016DPLAN", kAll);
    }
  }
}

TEST_P(DailyPlan, HeaderDeleteTakesTheDaysLinesOnly) {
  Header("2024-03-05");
  Line("2024-03-05", "D1");
  Line("2024-03-05", "D2");
  Line("2024-03-06", "D1");
  auto o = Make("Gantor.CDailyPlanHD");
  auto del = Trace(o, "Delete", {D(2024, 3, 5)});
  EXPECT_EQ(del.result, 100);
  EXPECT_TRUE(Ran(del.texts, "Delete From MDAILYPLANHD Where WORKDT=#2024/03/05#"));
  EXPECT_TRUE(Ran(del.texts, "Delete From MDAILYPLANDT Where WORKDT=#2024/03/05#"));
  EXPECT_EQ(Count("MDAILYPLANHD"), 0);
  // The one line left is that of 03-06, so the lines are deleted by date and not all together.
  EXPECT_EQ(Rows("Select DEPTNO From MDAILYPLANDT"), "D1\n");
  // The second statement failing leaves header and lines.
  Header("2024-03-06");
  // The lines' table is swapped for a view of the same name. A DISTINCT view takes no DELETE, so
  // the header's statement can run while the lines' statement fails.
  Sql("ALTER TABLE MDAILYPLANDT RENAME TO MDAILYPLANDT_KEPT");
  Sql("CREATE VIEW MDAILYPLANDT AS SELECT DISTINCT * FROM MDAILYPLANDT_KEPT");
  EXPECT_EQ(Do(o, "Delete", {D(2024, 3, 6)}), 0);
  EXPECT_NE(Err(o), 0);
  // The header is still there, so the two deletions stand or fall together. The lines are counted
  // under the table's new name.
  EXPECT_EQ(Count("MDAILYPLANHD"), 1);
  EXPECT_EQ(Count("MDAILYPLANDT_KEPT"), 1);
}

TEST_P(DailyPlan, LinesStatementsAndRights) {
  Part("P1");
  Line("2024-03-05", "D1");
  Line("2024-03-05", "D2", "NOPART");
  auto o = Make("Gantor.CDAILYPLANDT");
  // The collection is kept in a variable to show that Read puts new collections into the arguments
  // and leaves the caller's own one empty.
  auto names = Names({});
  Args read{D(2024, 3, 5), Variant("D2"), Variant("O1"), Variant("R1"), Variant(names), Variant(Values({}))};
  EXPECT_EQ(Call(o, "Read", read), 100);
  auto got_names = AsCollection(read.values[4]);
  auto got_values = AsCollection(read.values[5]);
  // PARTNM comes from the part master and is the tenth and last name; Item counts from 1. A line
  // whose part is unknown is still read, with a Null there.
  ASSERT_EQ(got_names->Count(), 10);
  EXPECT_EQ(got_names->Item(Variant(10)).ToString(), "PARTNM");
  EXPECT_TRUE(got_values->Item(Variant(10)).IsNull());  // no part master row
  EXPECT_EQ(names->Count(), 0);

  // Update, Insert's test for an existing line and Delete all pick the line by these four key
  // fields, so one text serves for all three.
  const std::string key = "Where WORKDT=#2024/03/05# AND DEPTNO='D1' AND CONO='O1' AND ROUTENO='R1'";
  auto up = Trace(o, "Update", {D(2024, 3, 5), Variant("D1"), Variant("O1"), Variant("R1"),
                                Variant(Names({"PARTNO"})), Variant(Values({Variant("P9")}))});
  EXPECT_EQ(up.result, 100);
  EXPECT_TRUE(Ran(up.texts, "Update MDAILYPLANDT Set PARTNO='P9' " + key));
  // The line exists already, so Insert's own look-up finds it and answers 10000004. The header's
  // "APPROVED" leaves this to the table's key.
  auto ins = Trace(o, "Insert", {D(2024, 3, 5), Variant("D1"), Variant("O1"), Variant("R1"),
                                 Variant(Names({"WORKDT"})), Variant(Values({D(2024, 3, 5)}))});
  EXPECT_EQ(ins.result, 0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_TRUE(Ran(ins.texts, "Select top 1 * From MDAILYPLANDT " + key));
  // A line needs no header; a refused Insert with a rights row reports 0.
  Grant("H3", "MPS016DPLAN", "00100000");
  // The third flag alone is enough for a plain update of the header but not for inserting a line.
  // Err stays 0 here, so a caller can recognise this refusal only by the result.
  auto weak = Make("Gantor.CDAILYPLANDT", "u3");
  EXPECT_EQ(Do(weak, "Insert", {D(2024, 3, 7), Variant("D1"), Variant("O1"), Variant("R1"),
                                Variant(Names({"WORKDT", "DEPTNO", "CONO", "ROUTENO"})),
                                Variant(Values({D(2024, 3, 7), Variant("D1"), Variant("O1"), Variant("R1")}))}),
            0);
  EXPECT_EQ(Err(weak), 0);
  o = Make("Gantor.CDAILYPLANDT");  // the shared rights object is the last first caller's
  // The same Insert now succeeds under the default user, although this test writes no header at
  // all.
  EXPECT_EQ(Do(o, "Insert", {D(2024, 3, 7), Variant("D1"), Variant("O1"), Variant("R1"),
                             Variant(Names({"WORKDT", "DEPTNO", "CONO", "ROUTENO"})),
                             Variant(Values({D(2024, 3, 7), Variant("D1"), Variant("O1"), Variant("R1")}))}),
            100);
  auto del = Trace(o, "Delete", {D(2024, 3, 5), Variant("D1"), Variant("O1"), Variant("R1")});
  EXPECT_EQ(del.result, 100);
  EXPECT_TRUE(Ran(del.texts, "Delete From MDAILYPLANDT " + key));
  // Left are D2 of 03-05 and the line just inserted for 03-07.
  EXPECT_EQ(Count("MDAILYPLANDT"), 2);
}

INSTANTIATE_TEST_SUITE_P(Db, DailyPlan, test::Backends(), test::BackendName);

}  // namespace
}  // namespace schedule_test
