// A part's routing steps, note lines and QC-standard lines as a client
// drives them by ProgID: the insert, move and delete of each list land in
// its own table; the part check of Insert and Delete; the rights and the
// owner rule; and a refused write that leaves the list as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "lists_db.h"

namespace lists_test {
namespace {

class DetailLists : public ListsDb {
 protected:
  void SetUp() override {
    ListsDb::SetUp();
    Part("P1");
    Part("LOCKED", "", 1);
  }
  void Lines(const std::string& table, const std::string& part, const std::vector<int>& sns,
             const std::string& addby = "u1") {
    for (int sn : sns)
      Sql("Insert Into " + table + " (PARTNO, SN, NOTES, ADDBY) Values (" + vb::Quote(part) + "," +
          std::to_string(sn) + ",'L" + std::to_string(sn) + "'," + (addby == "NULL" ? addby : vb::Quote(addby)) +
          ")");
  }
  std::string State(const std::string& table, const std::string& part) {
    std::string out;
    std::istringstream rows(
        Rows("Select SN, NOTES From " + table + " Where PARTNO=" + vb::Quote(part) + " Order By SN"));
    for (std::string row; std::getline(rows, row);) {
      if (!out.empty()) out += ' ';
      out += row.replace(row.find('|'), 1, ":");
    }
    return out;
  }
  float Insert(const ObjectPtr& o, const std::string& part, int at, int sn_item, const char* notes = "new") {
    Args a{Variant(part), Variant(at), Variant(Names({"PARTNO", "SN", "NOTES"})),
           Variant(Values({Variant(part), Variant(sn_item), Variant(notes)}))};
    return o->Call("Insert", a).ToSingle();
  }
  float Update(const ObjectPtr& o, const std::string& part, int old_sn, std::shared_ptr<Collection> names,
               std::shared_ptr<Collection> values) {
    Args a{Variant(part), Variant(old_sn), Variant(names), Variant(values)};
    return o->Call("Update", a).ToSingle();
  }
  float Delete(const ObjectPtr& o, Variant& part, int sn) {
    Args a{part, Variant(sn)};
    float r = o->Call("Delete", a).ToSingle();
    part = a.values[0];
    return r;
  }
};

struct ListClass {
  const char* progid;
  const char* table;
};
const ListClass kLists[] = {
    {"Brisel.CPRoutes", "PROUTES"}, {"Brisel.CPartsNote", "PARTSNOTE"}, {"Brisel.CPARTQCNOTE", "PARTQCNOTE"}};

TEST_P(DetailLists, EachListKeepsItsOwnTableInOrder) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Lines(l.table, "P1", {1, 2, 3});
    auto o = Make(l.progid);
    EXPECT_EQ(Insert(o, "P1", 2, 2), 100);
    EXPECT_EQ(State(l.table, "P1"), "1:L1 2:new 3:L2 4:L3");
    // Move line 4 to SN 1: parked, the lines between shifted up.
    EXPECT_EQ(Update(o, "P1", 4, Names({"SN", "NOTES"}), Values({Variant(1), Variant("moved")})), 100);
    EXPECT_EQ(State(l.table, "P1"), "1:moved 2:L1 3:new 4:L2");
    Variant part(" P1 ");
    EXPECT_EQ(Delete(o, part, 2), 100);
    EXPECT_EQ(part.ToString(), "P1");  // the trimmed part number comes back
    EXPECT_EQ(State(l.table, "P1"), "1:moved 2:new 3:L2");
    EXPECT_EQ(Err(o), 0);
  }
  // Nothing leaked into another list's table.
  EXPECT_EQ(Scalar("Select Count(*) From PROUTES").ToLong(), 3);
}

TEST_P(DetailLists, ReadAppendsTheLineOrReportsNotFound) {
  Lines("PARTSNOTE", "P1", {1});
  auto o = Make("Brisel.CPartsNote");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  Args miss{Variant("P1"), Variant(2), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(Desc(o), "Record not found!");
  EXPECT_EQ(names->Count(), 1);
  Args hit{Variant("P1"), Variant(1), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
  EXPECT_EQ(Err(o), 0);
  ASSERT_EQ(names->Count(), 8);  // the item before, then the line's seven columns
  EXPECT_EQ(names->Item(Variant(2)).ToString(), "PARTNO");
  EXPECT_EQ(names->Item(Variant(4)).ToString(), "NOTES");
  EXPECT_EQ(values->Item(Variant(4)).ToString(), "L1");
  EXPECT_TRUE(values->Item(Variant(6)).IsNull());  // ADDDT
}

TEST_P(DetailLists, PartCheckOfInsertAndDelete) {
  Lines("PROUTES", "LOCKED", {1});
  struct Case {
    const char* progid;
    const char* part;
    float result;
    float err;
  } cases[] = {
      {"Brisel.CPRoutes", "NOPART", 0, 10000003},     // not in PARTS
      {"Brisel.CPRoutes", "LOCKED", 0, 10000008},     // verified
      {"Brisel.CPRoutes", "ALLSROUTE", 100, 0},       // the routing template needs no part
      {"Brisel.CPRoutes", "allsroute", 0, 10000003},  // only the exact letters
      {"Brisel.CPartsNote", "ALLSROUTE", 0, 10000003},  // other lists look it up
      {"Brisel.CPARTQCNOTE", "LOCKED", 0, 10000008},
      {"Brisel.CPARTQCNOTE", "P1", 100, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.progid) + " " + c.part);
    auto o = Make(c.progid);
    EXPECT_EQ(Insert(o, c.part, 5, 5), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Desc(o), c.err == 10000008 ? "This product project have been verified! "
                      : c.err                ? "Record not found!"
                                             : "");
    Variant part(c.part);
    EXPECT_EQ(Delete(o, part, 5), c.result);
    EXPECT_EQ(Err(o), c.err);
  }
  EXPECT_EQ(State("PROUTES", "LOCKED"), "1:L1");
  // A verified part's lines may still be updated and moved.
  auto o = Make("Brisel.CPRoutes");
  EXPECT_EQ(Update(o, "LOCKED", 1, Names({"NOTES"}), Values({Variant("edited")})), 100);
  EXPECT_EQ(State("PROUTES", "LOCKED"), "1:edited");
}

TEST_P(DetailLists, RightsAndOwnerRule) {
  Grant("H3", "ENG003ROUTE", "01000000");  // owner (and insert) only
  Sql("Insert Into PARTS (PARTNO, ADDBY) Values ('P3', 'u1')");
  Lines("PROUTES", "P3", {1}, " u3 ");
  Lines("PROUTES", "P3", {2}, "U3");
  Lines("PROUTES", "P3", {3}, "NULL");
  auto owner = Make("Brisel.CPRoutes", "u3");
  struct Case {
    int sn;
    float result;
  } cases[] = {{1, 100}, {2, 0}, {3, 100}, {9, 100}};  // trimmed equal, case differs, Null, no line
  for (auto& c : cases) {
    SCOPED_TRACE(c.sn);
    EXPECT_EQ(Update(owner, "P3", c.sn, Names({"EDITBY"}), Values({Variant("u3")})), c.result);
    EXPECT_EQ(Err(owner), c.result ? 0 : 10000016);
  }
  Variant part("P3");
  EXPECT_EQ(Delete(owner, part, 2), 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_EQ(Delete(owner, part, 1), 100);
  EXPECT_EQ(State("PROUTES", "P3"), "1:L2 2:L3");
  // Insert has no owner alternative, but L1 is also the insert right.
  EXPECT_EQ(Insert(owner, "P3", 9, 9), 100);

  // A user without any rights row, and one whose row lacks the right.
  Grant("H2", "ENG001PARTP", "10000000");
  auto none = Make("Brisel.CPartsNote", "u2");
  EXPECT_EQ(Insert(none, "P1", 1, 1), 0);
  EXPECT_EQ(Err(none), 10000016);
  EXPECT_EQ(Desc(none), "Power limited,can't pass!");
  EXPECT_EQ(Update(none, "P1", 1, Names({"NOTES"}), Values({Variant("x")})), 0);
  EXPECT_EQ(Err(none), 10000016);
  auto nobody = Make("Brisel.CPRoutes", "u2");  // no ENG003ROUTE row at all
  EXPECT_EQ(Insert(nobody, "P1", 1, 1), 0);
  EXPECT_EQ(Err(nobody), 10000016);
}

TEST_P(DetailLists, UpdateFindsTheSnItemExactly) {
  auto o = Make("Brisel.CPARTQCNOTE");
  struct Case {
    const char* name;
    std::shared_ptr<Collection> names, values;
    float result;
    const char* after;
    float err;
  } cases[] = {
      {"no SN item", Names({"NOTES"}), Values({Variant("x")}), 100, "1:L1 2:x 3:L3", 0},
      {"lower-case sn is a plain column", Names({"sn", "NOTES"}), Values({Variant(2), Variant("x")}), 100,
       "1:L1 2:x 3:L3", 0},
      {"SN 0 is written in place", Names({"SN", "NOTES"}), Values({Variant(0), Variant("x")}), 100, "0:x 1:L1 3:L3",
       0},
      // A conversion that fails reports its own error.
      {"SN that reads as no number", Names({"SN"}), Values({Variant("two")}), 0, "1:L1 2:L2 3:L3",
       static_cast<float>(kErrTypeMismatch)},
      {"SN beyond a 32-bit number", Names({"SN"}), Values({Variant(3e9)}), 0, "1:L1 2:L2 3:L3",
       static_cast<float>(kErrOverflow)},
      {"names and values differ in count", Names({"SN", "NOTES"}), Values({Variant(1)}), 0, "1:L1 2:L2 3:L3",
       10000002},
      {"no names", Names({}), Values({}), 0, "1:L1 2:L2 3:L3", 10000002},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From PARTQCNOTE");
    Lines("PARTQCNOTE", "P1", {1, 2, 3});
    EXPECT_EQ(Update(o, "P1", 2, c.names, c.values), c.result);
    EXPECT_EQ(State("PARTQCNOTE", "P1"), c.after);
    EXPECT_EQ(Err(o), c.err);
  }
  EXPECT_EQ(Err(o), 10000002);
}

// A new line that collides with a line staying in place: with a shift the
// rollback restores the shifted lines; without one nothing was written.
TEST_P(DetailLists, RefusedInsertLeavesTheListAsItWas) {
  Lines("PROUTES", "P1", {1, 2, 3});
  auto o = Make("Brisel.CPRoutes");
  EXPECT_EQ(Insert(o, "P1", 2, 1), 0);
  EXPECT_EQ(Err(o), static_cast<float>(data::kDbConstraint));
  EXPECT_FALSE(Desc(o).empty());
  EXPECT_EQ(State("PROUTES", "P1"), "1:L1 2:L2 3:L3");
  EXPECT_EQ(Insert(o, "P1", 4, 1), 0);
  EXPECT_EQ(Err(o), static_cast<float>(data::kDbConstraint));
  EXPECT_EQ(State("PROUTES", "P1"), "1:L1 2:L2 3:L3");
  // The next call works on its own connection again.
  EXPECT_EQ(Insert(o, "P1", 4, 4), 100);
  EXPECT_EQ(State("PROUTES", "P1"), "1:L1 2:L2 3:L3 4:new");
}

INSTANTIATE_TEST_SUITE_P(Db, DetailLists, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
