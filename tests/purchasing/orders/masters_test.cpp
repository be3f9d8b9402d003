// The supplier and buyer masters as a client drives them by ProgID: the
// statements each runs, and the points where the two lists differ (what
// Read hands back, what a refused Insert reports, whether Delete trims).
#include <gtest/gtest.h>

#include "purchasing_db.h"

namespace purchasing_test {
namespace {

// One row for each master class. The tests run the same steps on both and take the differing
// expectations from the three flags, so a changed difference is recorded here and not in the test
// bodies.
struct Master {
  const char* progid;
  const char* table;
  const char* key;      // as the class writes it
  bool read_into_new;   // Read hands back new collections
  bool trims;           // Delete trims its key
  bool copies_rights;   // a refused Insert copies the rights check's error
};
// The key's spelling matters: StatementsOfEachOperation builds its expected texts from it and
// compares them exactly, so SupplierNO may not be put in capitals.
const Master kMasters[] = {
    {"Ardune.CSUPPERLIER", "SUPPLIERS", "SupplierNO", false, false, false},
    {"Ardune.CBuyers", "BUYERS", "BUYERNO", true, true, true},
};

class Masters : public PurchasingDb {
 protected:
  // The row is written past the class, so a test can set an owner without passing any rights
  // check.
  void Row(const Master& m, const std::string& key, const std::string& addby) {
    Sql(std::string("Insert Into ") + m.table + " (" + m.key + ", ADDBY) Values (" + Q(key) + "," + Q(addby) + ")");
  }
  // Row leaves EDITBY out, so it stays Null until an Update writes it; that is how a test sees
  // whether an Update reached the row.
  Variant EditBy(const Master& m, const std::string& key) {
    return Scalar(std::string("Select EDITBY From ") + m.table + " Where " + m.key + "=" + Q(key));
  }
  bool Has(const Master& m, const std::string& key) {
    return Count(m.table, std::string(m.key) + "=" + Q(key)) == 1;
  }
  // Insert and Update take the same three arguments, so the operation's name is the only thing
  // that varies.
  float Write(const ObjectPtr& o, const char* op, const std::string& key, std::shared_ptr<Collection> n,
              std::shared_ptr<Collection> v) {
    Args a{Variant(key), Variant(n), Variant(v)};
    return o->Call(op, a).ToSingle();
  }
};

// The dispatch interfaces of the purchasing classes, in the order the
// client binds them.
TEST(PurchasingMembers, InInterfaceOrder) {
  const std::vector<std::string> table = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                          "ConnectionString", "Read", "Update", "Insert", "Delete"};
  for (const char* progid : {"Ardune.CSUPPERLIER", "Ardune.CBuyers", "Ardune.CPOHEAD", "Ardune.CPODETAIL"}) {
    auto o = erp::CreateObject(progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    // The vectors are compared element by element, so a member that is added, renamed or moved
    // fails the test for that class.
    EXPECT_EQ(names, table) << progid;
  }
}

TEST_P(Masters, StatementsOfEachOperation) {
  for (const auto& m : kMasters) {
    SCOPED_TRACE(m.progid);
    const std::string t = m.table, k = m.key;
    auto o = Make(m.progid);
    // The recorder starts after Make, so statements run while the object is set up are not in it.
    data::StatementRecorder rec;
    EXPECT_EQ(Write(o, "Insert", "O'K", Names({"ADDBY", k.c_str()}), Values({Variant("u1"), Variant("O'K")})), 100);
    EXPECT_EQ(Write(o, "Update", "O'K", Names({"EDITBY"}), Values({Variant("u9")})), 100);
    Args read{Variant("O'K"), Variant(Collection::New()), Variant(Collection::New())};
    EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
    EXPECT_EQ(o->Call("Delete", {Variant("O'K")}).ToSingle(), 100);
    // The flag about Read also picks the text of Insert's check for an existing key: the class
    // that hands back new collections asks for one row, the other for all matches.
    const std::string exists = std::string(m.read_into_new ? "Select top 1 * From " : "Select * From ") + t +
                               " where " + k + "='O''K'";
    // In order: Insert looks for the key and writes, Update opens one row of the table and then
    // writes, Read selects, Delete deletes. Only texts naming the table are compared. The key O'K
    // must appear as 'O''K' throughout.
    EXPECT_EQ(Naming(rec, t), (std::vector<std::string>{
                                  exists,
                                  "Insert Into " + t + " (ADDBY," + k + ") Values('u1','O''K')",
                                  "Select top 1 * From " + t,
                                  "Update " + t + " Set EDITBY='u9'  Where " + k + "='O''K'",
                                  "Select * From " + t + " Where " + k + "='O''K'",
                                  "Delete From " + t + " Where " + k + "='O''K'",
                              }));
    EXPECT_EQ(Err(o), 0);
    EXPECT_FALSE(Has(m, "O'K"));
  }
}

TEST_P(Masters, ReadAppendsOrReplaces) {
  for (const auto& m : kMasters) {
    SCOPED_TRACE(m.progid);
    Row(m, "K1", "u1");
    auto o = Make(m.progid);
    auto names = Names({"KEEP"});
    auto values = Values({Variant(1)});
    Args miss{Variant("NONE"), Variant(names), Variant(values)};
    // A miss still returns 100; the caller learns of it from ErrNumber alone. Even the class that
    // makes new collections for a hit leaves the caller's in place here.
    EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_EQ(AsCollection(miss.values[1]), names);  // left as they were
    EXPECT_EQ(names->Count(), 1);

    Args hit{Variant("K1"), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
    auto got = AsCollection(hit.values[1]);
    EXPECT_EQ(got != names, m.read_into_new);
    // The row has five columns; the appending Read keeps the caller's item first.
    EXPECT_EQ(got->Count(), m.read_into_new ? 5 : 6);
    // The key is the row's first column, so its value is item 1 in a new collection and item 2
    // behind the caller's own item.
    EXPECT_EQ(AsCollection(hit.values[2])->Item(Variant(m.read_into_new ? 1 : 2)).ToString(), "K1");
  }
}

TEST_P(Masters, RightsAndOwnerRule) {
  for (const auto& m : kMasters) {
    SCOPED_TRACE(m.progid);
    // The blanks around u3 check that the owner comparison ignores them: MINE must still count as
    // u3's row.
    Row(m, "MINE", " u3 ");
    Row(m, "THEIRS", "u1");
    Row(m, "NOBODYS", "NULL");
    auto owner = Make(m.progid, "u3");
    struct Case {
      const char* key;
      // A row without an owner and a key without a row both pass the owner rule; only a row with
      // somebody else's name is refused.
      float result, err;
    } cases[] = {{"MINE", 100, 0}, {"THEIRS", 0, 10000016}, {"NOBODYS", 100, 0}, {"NONE", 100, 0}};
    for (auto& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(Write(owner, "Update", c.key, Names({"EDITBY"}), Values({Variant("u3")})), c.result);
      EXPECT_EQ(Err(owner), c.err);
      // EDITBY is Null exactly when the Update was refused. NONE is left out because it has no row
      // to look at.
      if (std::string(c.key) != "NONE") { EXPECT_EQ(EditBy(m, c.key).IsNull(), c.result == 0); }
    }
    // The deletes come after all updates because they remove the rows those need; the same
    // expectations hold for both operations.
    for (auto& c : cases) {
      SCOPED_TRACE(std::string("Delete ") + c.key);
      EXPECT_EQ(owner->Call("Delete", {Variant(c.key)}).ToSingle(), c.result);
      EXPECT_EQ(Err(owner), c.err);
    }
    EXPECT_TRUE(Has(m, "THEIRS"));
    EXPECT_FALSE(Has(m, "MINE"));

    // Insert: the owner column also grants it; u2 has no rights row.
    auto cols = [&] { return Names({m.key, "ADDBY"}); };
    EXPECT_EQ(Write(owner, "Insert", "N3", cols(), Values({Variant("N3"), Variant("u3")})), 100);
    // The same key a second time is refused as a duplicate, so the 0 here has nothing to do with
    // rights.
    EXPECT_EQ(Write(owner, "Insert", "N3", cols(), Values({Variant("N3"), Variant("u3")})), 0);
    EXPECT_EQ(Err(owner), 10000004);
    auto nobody = Make(m.progid, "u2");
    EXPECT_EQ(Write(nobody, "Insert", "N2", cols(), Values({Variant("N2"), Variant("u2")})), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    EXPECT_EQ(Desc(nobody), "Power limited,can't pass!");
    // Two names but one value: the error is 10000002 and not 10000016, although u2 has no rights
    // either. The counts are thus compared before the rights are checked.
    EXPECT_EQ(Write(nobody, "Insert", "N2", cols(), Values({Variant("N2")})), 0);
    EXPECT_EQ(Err(nobody), 10000002);
    EXPECT_FALSE(Has(m, "N2"));
  }
}

TEST_P(Masters, RefusedInsertWithARightsRow) {
  // A rights row whose insert column is 0.
  AddUser("H4", "u4");
  for (const char* p : kPrograms) Grant("H4", p, "10110000");
  for (const auto& m : kMasters) {
    SCOPED_TRACE(m.progid);
    auto o = Make(m.progid, "u4");
    Args a{Variant("N4"), Variant(Names({m.key})), Variant(Values({Variant("N4")}))};
    EXPECT_EQ(o->Call("Insert", a).ToSingle(), 0);
    // For the buyers a refused Insert leaves the number 0 and the text empty, so only the returned
    // 0 shows the refusal; the suppliers report 10000016 with a text.
    EXPECT_EQ(Err(o), m.copies_rights ? 0 : 10000016);
    EXPECT_EQ(Desc(o).empty(), m.copies_rights);
    EXPECT_FALSE(Has(m, "N4"));
  }
}

TEST_P(Masters, DeleteTrimsOnlyTheBuyerKey) {
  for (const auto& m : kMasters) {
    SCOPED_TRACE(m.progid);
    Row(m, "K1", "u1");
    auto o = Make(m.progid);
    Args a{Variant("  K1 ")};
    EXPECT_EQ(o->Call("Delete", a).ToSingle(), 100);
    // Without trimming, the key with its leading blanks matches no row, so the supplier stays
    // although Delete returned 100.
    EXPECT_EQ(Has(m, "K1"), !m.trims);
    EXPECT_EQ(a.values[0].ToString(), "  K1 ");  // the caller's key stays
  }
}

TEST_P(Masters, DeletingASupplierThatOrdersNameIsNotRefused) {
  Supplier("S1");
  Header("PO1");
  auto o = Make("Ardune.CSUPPERLIER");
  EXPECT_EQ(o->Call("Delete", {Variant("S1")}).ToSingle(), 100);
  EXPECT_EQ(Count("SUPPLIERS"), 0);
  // The order header survives too: deleting a supplier does not cascade to its orders.
  EXPECT_EQ(Count("POHD"), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, Masters, test::Backends(), test::BackendName);

}  // namespace
}  // namespace purchasing_test
