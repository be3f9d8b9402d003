// The subcontractor master and the processing prices as a client drives
// them by ProgID: rights per class, the price header's key rewrite (rights,
// check and statement on the rewritten key), its subcontractor checks, and
// the Deletes that trim and hand back their key.
#include <gtest/gtest.h>

#include "subcontract_db.h"

namespace subcontract_test {
namespace {

// The dispatch interfaces of the subcontracting classes, in the order the
// client binds them.
TEST(SubcontractMembers, InInterfaceOrder) {
  // Members are compared as an ordered list, and these six open the list of each class below. A
  // change to this list therefore shifts the expectation for all seven classes at once.
  const std::vector<std::string> contract = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                             "ConnectionString"};
  // The operations go after a fresh copy of the shared members, so one class's list never leaks
  // into the next.
  auto with = [&](std::vector<std::string> ops) {
    std::vector<std::string> all = contract;
    all.insert(all.end(), ops.begin(), ops.end());
    return all;
  };
  const auto table = with({"Read", "Update", "Insert", "Delete"});
  struct Case {
    const char* progid;
    std::vector<std::string> members;
  } cases[] = {
      {"Gantor.CSubcontractor", table},
      {"Gantor.CSORPriceHD", table},
      {"Gantor.CSORPriceDt", table},
      {"Gantor.CSODTROUTE", table},
      {"Gantor.CSOHD", with({"Read", "Update", "Insert", "Delete", "FetchMOMRP"})},
      {"Gantor.CSODT", table},
      {"Gantor.CSODTBOM", with({"Read", "Update", "Insert", "InsertByRQMRP", "Delete"})},
  };
  for (const auto& c : cases) {
    auto o = erp::CreateObject(c.progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    // Vector equality checks order and length as well as names, so a member that is added, dropped
    // or moved fails here. The ProgID in the message tells which class broke.
    EXPECT_EQ(names, c.members) << c.progid;
  }
}

class Prices : public SubcontractDb {
 protected:
  void SetUp() override {
    SubcontractDb::SetUp();
    // The second argument is the department, and that is what price headers accept as their
    // SUBCNO. Below, "D1" passes as a header key while "SC1" is refused, with 20000006 on Insert
    // and 10000022 on Update.
    Subcontractor("SC1", "D1");
    Subcontractor("SC2", "D2");
  }
  // Seeds the row by plain SQL, past the class's own rights and subcontractor checks, so a test
  // can set up any owner. The default owner u1 means that u3 gets no owner rights unless the test
  // passes "u3".
  void Header(const std::string& subc, const std::string& part, const std::string& addby = "u1") {
    Sql("Insert Into SORPRICEHD (SUBCNO, PARTNO, ADDBY) Values (" + Q(subc) + "," + Q(part) + "," + Q(addby) + ")");
  }
  void Step(const std::string& subc, const std::string& part, const std::string& route,
            const std::string& addby = "u1") {
    Sql("Insert Into SORPRICE (SUBCNO, PARTNO, ROUTENO, ADDBY) Values (" + Q(subc) + "," + Q(part) + "," +
        Q(route) + "," + Q(addby) + ")");
  }
};

// Each class's rights: who may write what, with the owner rule where the
// right is missing.
TEST_P(Prices, RightsPerClass) {
  // The keys do double duty: they are the leading arguments of each call and the key columns of
  // the inserted row. The where text must name that same row, or the counts below look at the
  // wrong one.
  struct Case {
    const char* progid;
    std::vector<Variant> keys;
    const char* table;
    const char* where;
  } classes[] = {
      {"Gantor.CSubcontractor", {Variant("SC9")}, "SUBCONTRACTORS", "SUBCNO='SC9'"},
      {"Gantor.CSORPriceHD", {Variant("D1"), Variant("P1")}, "SORPRICEHD", "SUBCNO='D1' And PARTNO='P1'"},
      {"Gantor.CSORPriceDt", {Variant("D1"), Variant("P1"), Variant("R1")}, "SORPRICE",
       "SUBCNO='D1' And PARTNO='P1' And ROUTENO='R1'"},
  };
  for (auto& c : classes) {
    SCOPED_TRACE(c.progid);
    // Builds a new argument list on every call, so a key that one call hands back cannot reach the
    // next. Delete passes no extras and gets the keys alone.
    auto args = [&](std::vector<Variant> extra) {
      Args a;
      a.values = c.keys;
      for (auto& v : extra) a.values.push_back(v);
      return a;
    };
    auto cols = [&] {
      auto n = Collection::New();
      auto v = Collection::New();
      const char* names[] = {"SUBCNO", "PARTNO", "ROUTENO"};
      // Pairs names with keys by position: one key fills only SUBCNO, three keys fill SUBCNO,
      // PARTNO and ROUTENO.
      for (size_t i = 0; i < c.keys.size(); ++i) {
        n->Add(Variant(names[i]));
        v->Add(c.keys[i]);
      }
      // The row is stamped as u3's own, which the later Update and Delete by u3 rely on.
      n->Add(Variant("ADDBY"));
      v->Add(Variant("u3"));
      return std::pair{n, v};
    };
    // No rights row: refused, and Insert copies the rights check's error.
    auto nobody = Make(c.progid, "u2");
    auto [n0, v0] = cols();
    EXPECT_EQ(Call(nobody, "Insert", args({Variant(n0), Variant(v0)})), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    // The owner (and insert) column: inserts, then writes its own row.
    auto owner = Make(c.progid, "u3");
    auto [n, v] = cols();
    EXPECT_EQ(Call(owner, "Insert", args({Variant(n), Variant(v)})), 100);
    // The same key a second time is refused as a duplicate with 10000004, and the first row stays
    // for the steps that follow.
    EXPECT_EQ(Call(owner, "Insert", args({Variant(n), Variant(v)})), 0);
    EXPECT_EQ(Err(owner), 10000004);
    EXPECT_EQ(Call(owner, "Update", args({Variant(BusinessDb::Names({"EDITBY"})),
                                          Variant(BusinessDb::Values({Variant("u3")})), Variant("")})),
              100);
    EXPECT_EQ(Scalar(std::string("Select EDITBY From ") + c.table + " Where " + c.where).ToString(), "u3");
    // Hands the row to u1, so the same user with the same object now fails the owner rule on both
    // Update and Delete.
    Sql(std::string("Update ") + c.table + " Set ADDBY='u1'");
    EXPECT_EQ(Call(owner, "Update", args({Variant(BusinessDb::Names({"EDITBY"})),
                                          Variant(BusinessDb::Values({Variant("x")})), Variant("")})),
              0);
    EXPECT_EQ(Err(owner), 10000016);
    EXPECT_EQ(Call(owner, "Delete", args({})), 0);
    EXPECT_EQ(Err(owner), 10000016);
    EXPECT_EQ(Count(c.table, c.where), 1);
    // Spaces around the stored owner do not matter: ' u3 ' still counts as u3, and the Delete that
    // was just refused now goes through.
    Sql(std::string("Update ") + c.table + " Set ADDBY=' u3 '");
    EXPECT_EQ(Call(owner, "Delete", args({})), 100);
    EXPECT_EQ(Count(c.table, c.where), 0);
  }
}

TEST_P(Prices, SubcontractorInsertRefusedWithARightsRowReportsNothing) {
  AddUser("H4", "u4");
  Grant("H4", "MPS090SUBCS", "10110000");
  auto o = Make("Gantor.CSubcontractor", "u4");
  EXPECT_EQ(Call(o, "Insert", {Variant("SC9"), Variant(Names({"SUBCNO"})), Variant(Values({Variant("SC9")}))}), 0);
  // The caller sees only the result 0, with no error number or text. A user without any rights row
  // gets 10000016 from the same class.
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Desc(o), "");
  // A subcontractor that prices name is deleted alone.
  Header("D1", "P1");
  auto admin = Make("Gantor.CSubcontractor");
  EXPECT_EQ(Call(admin, "Delete", {Variant("SC1")}), 100);
  EXPECT_EQ(Count("SORPRICEHD"), 1);
}

// A rights row whose insert column is 0: only the subcontractor master
// copies what the rights check left (nothing); the others report 10000016.
TEST_P(Prices, InsertRefusedWithARightsRow) {
  AddUser("H4", "u4");
  // Every program gets a row, so each class below finds one and is refused by its insert column.
  // Without a row the subcontractor master would also report 10000016, and its special case would
  // not show.
  for (const char* p : kPrograms) Grant("H4", p, "10110000");
  struct Case {
    const char* progid;
    std::vector<Variant> keys;
    std::vector<Variant> after;  // the arguments after the collections
    float err;
  } cases[] = {
      {"Gantor.CSubcontractor", {Variant("SC9")}, {}, 0},
      {"Gantor.CSORPriceHD", {Variant("D1"), Variant("P1")}, {}, 10000016},
      {"Gantor.CSORPriceDt", {Variant("D1"), Variant("P1"), Variant("R1")}, {}, 10000016},
      {"Gantor.CSODTROUTE", {Variant("O1"), Variant("P1"), Variant("R1")}, {Variant(int16_t{0})}, 10000016},
      {"Gantor.CSOHD", {Variant("O1")}, {Variant("")}, 10000016},
      {"Gantor.CSODT", {Variant("O1"), Variant("P1")}, {}, 10000016},
      {"Gantor.CSODTBOM", {Variant("O1"), Variant("P1")}, {}, 10000016},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.progid);
    auto o = Make(c.progid, "u4");
    Args a;
    a.values = c.keys;
    a.values.push_back(Variant(Names({"ADDBY"})));
    a.values.push_back(Variant(Values({Variant("u4")})));
    a.values.insert(a.values.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(o->Call("Insert", a).ToSingle(), 0);
    EXPECT_EQ(Err(o), c.err);
    // A description must be present exactly when there is an error number, so the silent refusal
    // has to be silent in both.
    EXPECT_EQ(Desc(o).empty(), c.err == 0);
  }
}

// The header's Update takes its key from the first "DEPTNO" item, hands it
// back, and tests the rights, the subcontractor and the row on that key.
TEST_P(Prices, HeaderKeyRewrite) {
  // The two headers have different owners, so a case can tell which key was tested. For u3,
  // passing D1 with a DEPTNO of D2 succeeds, while passing D2 with a DEPTNO of D1 is refused.
  Header("D1", "P1", "u1");
  Header("D2", "P1", "u3");
  struct Case {
    const char* name;
    const char* user;
    const char* key;
    std::vector<const char*> names;
    std::vector<Variant> values;
    float result, err;
    const char* key_after;
    const char* edited;  // the row whose EDITDT the update set; nullptr: none
  } cases[] = {
      {"rewritten to another subcontractor", "u1", "D1", {"DEPTNO", "EDITBY"}, {Variant("D2"), Variant("u1")}, 100,
       0, "D2", "D2"},
      // The owner rule is tested on the rewritten key's row, u3's own.
      {"owner of the rewritten row", "u3", "D1", {"EDITBY", "DEPTNO"}, {Variant("u3"), Variant("D2")}, 100, 0, "D2",
       "D2"},
      {"owner of the passed row only", "u3", "D2", {"DEPTNO"}, {Variant("D1")}, 0, 10000016, "D1", nullptr},
      {"no such department", "u1", "D1", {"DEPTNO"}, {Variant("SC1")}, 0, 10000022, "SC1", nullptr},
      {"first item counts", "u1", "D1", {"DEPTNO", "DEPTNO"}, {Variant("D9"), Variant("D1")}, 0, 10000022, "D9",
       nullptr},
      {"no item, known key", "u1", "D1", {"EDITBY"}, {Variant("u1")}, 100, 0, "D1", "D1"},
      {"empty key skips the check", "u1", "", {"EDITBY"}, {Variant("u1")}, 100, 0, "", nullptr},
      {"Null item", "u1", "D1", {"DEPTNO"}, {Variant::Null()}, 0, 94, "D1", nullptr},
      // The count check comes first: the key is neither looked up nor
      // handed back.
      {"misaligned collections", "u1", "D1", {"EDITBY", "DEPTNO"}, {Variant("u1")}, 0, 10000002, "D1", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the marks of the previous case; otherwise an EDITDT left behind would be counted as
    // this case's edit.
    Sql("Update SORPRICEHD Set EDITDT=NULL, DEPTNO=NULL");
    auto o = Make("Gantor.CSORPriceHD", c.user);
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    // EDITDT goes last into both collections, so it marks the updated row without changing which
    // item comes first. The misaligned case stays misaligned, with three names against two values.
    n->Add(Variant("EDITDT"));
    v->Add(Variant(vb::MakeDate(2026, 1, 2)));
    // The arguments need a named variable because the key is read back from its first value after
    // the call.
    Args a{Variant(c.key), Variant("P1"), Variant(n), Variant(v), Variant("")};
    EXPECT_EQ(o->Call("Update", a).ToSingle(), c.result);
    EXPECT_EQ(Err(o), c.err);
    // The key can be handed back on a refusal too: "SC1" comes back along with 10000022. After the
    // Null item or the misaligned collections the passed D1 is unchanged.
    EXPECT_EQ(a.values[0].ToString(), c.key_after);
    // A result of 100 does not prove that a row changed: the empty key returns 100 but matches no
    // header, so no row is marked.
    EXPECT_EQ(Count("SORPRICEHD", "EDITDT Is Not Null"), c.edited ? 1 : 0);
    if (c.edited) { EXPECT_EQ(Count("SORPRICEHD", std::string("EDITDT Is Not Null And SUBCNO='") + c.edited + "'"), 1); }
  }
  if (true) {
    // Status words: exact, and only the right they select.
    auto o = Make("Gantor.CSORPriceHD", "u3");
    // u3 owns the D2 header, yet "APPROVED" is refused, so ownership does not stand in for the
    // right this word selects. In lower case the word is not recognised and the owner rule lets
    // the edit through.
    Args a{Variant("D2"), Variant("P1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("x")})),
           Variant("APPROVED")};
    EXPECT_EQ(o->Call("Update", a).ToSingle(), 0);
    EXPECT_EQ(Err(o), 10000016);
    Args lower{Variant("D2"), Variant("P1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("x")})),
               Variant("approved")};
    EXPECT_EQ(o->Call("Update", lower).ToSingle(), 100);
  }
}

TEST_P(Prices, HeaderInsertNeedsASubcontractorsDepartment) {
  auto o = Make("Gantor.CSORPriceHD");
  struct Case {
    const char* key;
    // A float holds whole numbers exactly up to 16777216 and only even ones from there to
    // 33554432. 20000006 is even and compares exactly, but an odd code in that range would be
    // rounded.
    float result, err;
  } cases[] = {{"D1", 100, 0}, {"SC1", 0, 20000006}, {"", 0, 20000006}, {"D1", 0, 10000004}};
  // The cases share one object and one table, so their order matters: the last "D1" is refused
  // only because the first one inserted that row.
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    Args a{Variant(c.key), Variant("P1"), Variant(Names({"SUBCNO", "PARTNO"})),
           Variant(Values({Variant(c.key), Variant("P1")}))};
    EXPECT_EQ(o->Call("Insert", a).ToSingle(), c.result);
    EXPECT_EQ(Err(o), c.err);
    if (c.err == 20000006) { EXPECT_EQ(Desc(o), "Void Subc_No."); }
  }
  EXPECT_EQ(Count("SORPRICEHD"), 1);
  // A step price needs no header.
  auto dt = Make("Gantor.CSORPriceDt");
  // D7 is no subcontractor's department and has no header, yet the step goes in, so the header's
  // checks do not apply here.
  Args a{Variant("D7"), Variant("P7"), Variant("R7"), Variant(Names({"SUBCNO", "PARTNO", "ROUTENO"})),
         Variant(Values({Variant("D7"), Variant("P7"), Variant("R7")}))};
  EXPECT_EQ(dt->Call("Insert", a).ToSingle(), 100);
}

TEST_P(Prices, DeletesTrimAndHandBackTheSubcontractor) {
  Header("D1", "P1");
  // Each step has its own fate: R1 goes with the step Delete, R2 with its header, R3 stays because
  // its part differs, and R4 because its department does.
  Step("D1", "P1", "R1");
  Step("D1", "P1", "R2");
  Step("D1", "P2", "R3");
  Step("D2", "P1", "R4");
  data::StatementRecorder rec;
  auto dt = Make("Gantor.CSORPriceDt");
  Args one{Variant(" D1 "), Variant("P1"), Variant("R1")};
  EXPECT_EQ(dt->Call("Delete", one).ToSingle(), 100);
  EXPECT_EQ(one.values[0].ToString(), "D1");
  auto hd = Make("Gantor.CSORPriceHD");
  Args head{Variant("D1  "), Variant("P1")};
  EXPECT_EQ(hd->Call("Delete", head).ToSingle(), 100);
  EXPECT_EQ(head.values[0].ToString(), "D1");
  // The statements must carry the trimmed key, and the header row goes before its steps. The last
  // statement has no route, so it takes every step left under D1 and P1.
  EXPECT_EQ(Naming(rec, "Delete"),
            (std::vector<std::string>{"Delete From SORPRICE Where SUBCNO='D1' AND PARTNO='P1' And ROUTENO='R1'",
                                      "Delete From SORPRICEHD Where SUBCNO='D1' AND PARTNO='P1'",
                                      "Delete From SORPRICE Where SUBCNO='D1' AND PARTNO='P1'"}));
  EXPECT_EQ(Rows("Select SUBCNO, ROUTENO From SORPRICE Order By ROUTENO"), "D1|R3\nD2|R4\n");
  // The step's owner query goes by subcontractor and route alone.
  rec.clear();
  auto owner = Make("Gantor.CSORPriceDt", "u3");
  // No step has part P9, since R3 belongs to P2, but the owner query still finds R3's row. Its
  // owner is u1, so u3 is refused.
  EXPECT_EQ(owner->Call("Delete", {Variant("D1"), Variant("P9"), Variant("R3")}).ToSingle(), 0);
  EXPECT_EQ(Naming(rec, "ADDBY"),
            (std::vector<std::string>{"Select ADDBY from SORPRICE WHERE SUBCNO='D1' AND SORPRICE.ROUTENO='R3'"}));
}

// Each TEST_P above runs once for every backend in the list, so expected statements and results
// must hold on all of them. The member order test is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Db, Prices, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
