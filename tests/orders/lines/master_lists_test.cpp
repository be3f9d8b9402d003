// The customer-order master lists as the client drives them by ProgID: the
// statements of each operation with a key that holds a quote, the rights
// and their refusals, and where CShipAddr differs (keys by reference, Read
// appending to the caller's collections, Delete handing its trimmed key
// back).
#include <gtest/gtest.h>

#include "orders_db.h"

namespace orders_test {
namespace {

struct MasterList {
  const char* progid;
  const char* table;
  const char* key;
  const char* name;  // a column beside the key
  const char* program;
  bool ship_addr;
};
const MasterList kLists[] = {
    {"Velmora.CCustomers", "CUSTOMERS", "CUSTOMERNO", "CUSTOMERNM", "CO05CUSTOMER", false},
    {"Velmora.CSellers", "SELLERS", "SELLERNO", "SELLERNM", "CO05SELLER", false},
    {"Velmora.CShipAddr", "SHIPADDR", "ADDRNO", "ADDRNM", "CO05ADDRESS", true},
    {"Velmora.CCOType", "COTYPE", "COTYPENO", "COTYPENM", "CO06COTYPE", false},
};

class MasterLists : public OrdersDb {
 protected:
  void Row(const MasterList& l, const std::string& key, const std::string& addby) {
    Sql(std::string("Insert Into ") + l.table + " (" + l.key + ", " + l.name + ", ADDBY) Values (" + vb::Quote(key) +
        ", 'n', " + (addby == "NULL" ? addby : vb::Quote(addby)) + ")");
  }
  Variant NameOf(const MasterList& l, const std::string& key) {
    return Scalar(std::string("Select ") + l.name + " From " + l.table + " Where " + l.key + "=" + vb::Quote(key));
  }
};

TEST_P(MasterLists, StatementsOfEachOperation) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    const std::string t = l.table, k = l.key, n = l.name;
    Grant("H3", l.program, "01110000");  // owner, insert, update, delete: no owner query
    Grant("H4", l.program, "01000000");  // owner only
    auto o = Make(l.progid, "u3");
    data::StatementRecorder rec;
    Args ins{Variant("O'NEIL"), Variant(Names({l.key, l.name, "ADDBY"})),
             Variant(Values({Variant("O'NEIL"), Variant("it's"), Variant("u4")}))};
    EXPECT_EQ(o->Call("Insert", ins).ToSingle(), 100);
    Args read{Variant("O'NEIL"), Variant(Names({})), Variant(Values({}))};
    EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
    auto owner = Make(l.progid, "u4");
    Args upd{Variant("O'NEIL"), Variant(Names({l.name})), Variant(Values({Variant("x")}))};
    EXPECT_EQ(owner->Call("Update", upd).ToSingle(), 100);
    Args del{Variant("O'NEIL")};
    EXPECT_EQ(owner->Call("Delete", del).ToSingle(), 100);
    const std::vector<std::string> expected = {
        "Select top 1 * From " + t + " where " + k + "='O''NEIL'",
        "Insert Into " + t + " (" + k + "," + n + ",ADDBY) Values('O''NEIL','it''s','u4')",
        "Select * From " + t + " Where " + k + "='O''NEIL'",
        "Select ADDBY from " + t + " WHERE " + k + "='O''NEIL'",
        "Select top 1 * From " + t,
        "Update " + t + " Set " + n + "='x'  Where " + k + "='O''NEIL'",
        "Select ADDBY from " + t + " WHERE " + k + "='O''NEIL'",
        "Delete From " + t + " Where " + k + "='O''NEIL'",
    };
    EXPECT_EQ(Statements(rec), expected);
    EXPECT_EQ(Count(t), 0);
  }
}

TEST_P(MasterLists, RightsAndRefusals) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Grant("H3", l.program, "10110000");  // a rights row without the insert right, and no update
    Grant("H4", l.program, "01000000");  // owner only
    Row(l, "MINE", " u4 ");
    Row(l, "THEIRS", "U4");  // differs in letter case only
    Row(l, "NOBODY", "NULL");
    auto cols = [&] { return Variant(Names({l.key, l.name})); };
    auto row = [&](const char* key) { return Variant(Values({Variant(key), Variant("n")})); };

    // A refused Insert copies what the rights check left: 0 and an empty
    // text with a rights row, 10000016 without one.
    auto weak = Make(l.progid, "u3");
    Args a1{Variant("K"), cols(), row("K")};
    EXPECT_EQ(weak->Call("Insert", a1).ToSingle(), 0);
    EXPECT_EQ(Err(weak), 0);
    EXPECT_EQ(Desc(weak), "");
    auto nobody = Make(l.progid, "u2");
    Args a2{Variant("K"), cols(), row("K")};
    EXPECT_EQ(nobody->Call("Insert", a2).ToSingle(), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    EXPECT_TRUE(NameOf(l, "K").IsNull());
    // An existing key.
    auto admin = Make(l.progid);
    Args a3{Variant("MINE"), cols(), row("MINE")};
    EXPECT_EQ(admin->Call("Insert", a3).ToSingle(), 0);
    EXPECT_EQ(Err(admin), 10000004);

    // Update by the owner rule: both sides trimmed, case counts, a Null
    // ADDBY and a missing row pass.
    auto owner = Make(l.progid, "u4");
    struct C {
      const char* key;
      float result, err;
    } cases[] = {{"MINE", 100, 0}, {"THEIRS", 0, 10000016}, {"NOBODY", 100, 0}, {"NONE", 100, 0}};
    for (auto& c : cases) {
      SCOPED_TRACE(c.key);
      Args u{Variant(c.key), Variant(Names({l.name})), Variant(Values({Variant("x")}))};
      EXPECT_EQ(owner->Call("Update", u).ToSingle(), c.result);
      EXPECT_EQ(Err(owner), c.err);
      if (c.result == 0) {
        EXPECT_EQ(NameOf(l, c.key).ToString(), "n");
      }
    }
    // Without the update right or the owner flag: refused.
    Args u3{Variant("MINE"), Variant(Names({l.name})), Variant(Values({Variant("y")}))};
    EXPECT_EQ(nobody->Call("Update", u3).ToSingle(), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    // Delete by the owner rule.
    for (auto& c : cases) {
      SCOPED_TRACE(std::string("Delete ") + c.key);
      Args d{Variant(c.key)};
      EXPECT_EQ(owner->Call("Delete", d).ToSingle(), c.result);
      EXPECT_EQ(Err(owner), c.err);
    }
    EXPECT_FALSE(NameOf(l, "THEIRS").IsNull());
    EXPECT_TRUE(NameOf(l, "MINE").IsNull());
  }
}

TEST_P(MasterLists, ReadAndDeleteKeys) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Row(l, "A", "u1");
    Row(l, "B", "u1");
    auto o = Make(l.progid);
    auto names = Names({"KEEP"});
    auto values = Values({Variant(1)});
    Args miss{Variant("NONE"), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_EQ(AsCollection(miss.values[1]), names);
    EXPECT_EQ(names->Count(), 1);
    for (int call = 1; call <= 2; ++call) {
      Args hit{Variant("A"), Variant(names), Variant(values)};
      EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
      EXPECT_EQ(Err(o), 0);
      if (l.ship_addr) {
        // Appended to the caller's collections, after what they held.
        EXPECT_EQ(AsCollection(hit.values[1]), names);
        ASSERT_EQ(names->Count(), 1 + 6 * call);
        EXPECT_EQ(names->Item(Variant(2 + 6 * (call - 1))).ToString(), l.key);
        EXPECT_EQ(values->Item(Variant(2 + 6 * (call - 1))).ToString(), "A");
      } else {
        // Two new collections with exactly the row's columns.
        EXPECT_NE(AsCollection(hit.values[1]), names);
        EXPECT_EQ(names->Count(), 1);
        ASSERT_EQ(AsCollection(hit.values[1])->Count(), 6);
        EXPECT_EQ(AsCollection(hit.values[2])->Item(Variant(1)).ToString(), "A");
      }
    }
    // Delete trims its key; only CShipAddr hands the trimmed key back, also
    // when it refuses.
    Args d{Variant("  A ")};
    EXPECT_EQ(o->Call("Delete", d).ToSingle(), 100);
    EXPECT_TRUE(NameOf(l, "A").IsNull());
    EXPECT_EQ(d.values[0].ToString(), l.ship_addr ? "A" : "  A ");
    auto nobody = Make(l.progid, "u2");
    Args refused{Variant(" B ")};
    EXPECT_EQ(nobody->Call("Delete", refused).ToSingle(), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    EXPECT_EQ(refused.values[0].ToString(), l.ship_addr ? "B" : " B ");
    EXPECT_FALSE(NameOf(l, "B").IsNull());
  }
}

TEST_P(MasterLists, BadCollections) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Row(l, "A", "u1");
    auto o = Make(l.progid);
    data::StatementRecorder rec;
    Args u{Variant("A"), Variant(Names({l.name, "ADDBY"})), Variant(Values({Variant("x")}))};
    EXPECT_EQ(o->Call("Update", u).ToSingle(), 0);
    EXPECT_EQ(Err(o), 10000002);
    Args i{Variant("Z"), Variant(Names({})), Variant(Values({}))};
    EXPECT_EQ(o->Call("Insert", i).ToSingle(), 0);
    EXPECT_EQ(Err(o), 10000002);
    EXPECT_TRUE(rec.texts().empty());
    // A parameter that is no collection is a trapped error (a Read that
    // hands back new collections reads none of the caller's).
    Args r{Variant("A"), Variant("names"), Variant(Values({}))};
    EXPECT_EQ(o->Call("Read", r).ToSingle(), l.ship_addr ? 0 : 100);
    EXPECT_EQ(Err(o), l.ship_addr ? 13 : 0);
    if (l.ship_addr) {
      // The name goes in before its value fails, as the client's loop adds them.
      auto names = Names({});
      Args rv{Variant("A"), Variant(names), Variant(42)};
      EXPECT_EQ(o->Call("Read", rv).ToSingle(), 0);
      EXPECT_EQ(names->Count(), 1);
    }
    Args w{Variant("A"), Variant(Names({l.name})), Variant(42)};
    EXPECT_EQ(o->Call("Update", w).ToSingle(), 0);
    EXPECT_EQ(Err(o), 13);
    EXPECT_EQ(NameOf(l, "A").ToString(), "n");
  }
}

INSTANTIATE_TEST_SUITE_P(Db, MasterLists, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
