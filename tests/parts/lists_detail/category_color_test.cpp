// The category and colour lists as a client drives them by ProgID: both
// classes run the same cases on their own tables.
#include <gtest/gtest.h>

#include "lists_db.h"

namespace lists_test {
namespace {

struct OneKeyList {
  const char* progid;
  const char* table;
  const char* key;
  const char* name;
  const char* program;
};
const OneKeyList kLists[] = {
    {"Brisel.CCategory", "CATEGORYS", "CATEGORYNO", "CATEGORYNM", "ENG016CATES"},
    {"Brisel.CColor", "COLORS", "COLORNO", "COLORNM", "ENG016COLOR"},
};

class CategoryColor : public ListsDb {
 protected:
  void Row(const OneKeyList& l, const std::string& key, const std::string& addby) {
    Sql(std::string("Insert Into ") + l.table + " (" + l.key + ", " + l.name + ", ADDBY) Values (" + vb::Quote(key) +
        ", 'n', " + (addby == "NULL" ? addby : vb::Quote(addby)) + ")");
  }
  Variant NameOf(const OneKeyList& l, const std::string& key) {
    return Scalar(std::string("Select ") + l.name + " From " + l.table + " Where " + l.key + "=" + vb::Quote(key));
  }
  float Write(const ObjectPtr& o, const char* op, const std::string& key, std::shared_ptr<Collection> names,
              std::shared_ptr<Collection> values) {
    Args a{Variant(key), Variant(names), Variant(values)};
    return o->Call(op, a).ToSingle();
  }
};

TEST_P(CategoryColor, ReadHandsBackNewCollections) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Row(l, "O'NEIL", "u1");
    auto o = Make(l.progid);
    auto names = Names({"KEEP"});
    auto values = Values({Variant(1)});
    Args miss{Variant("NONE"), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_EQ(AsCollection(miss.values[1]), names);  // the caller's own, untouched
    EXPECT_EQ(names->Count(), 1);

    Args hit{Variant("O'NEIL"), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(hit.values[0].ToString(), "O'NEIL");
    auto got_names = AsCollection(hit.values[1]);
    auto got_values = AsCollection(hit.values[2]);
    EXPECT_NE(got_names, names);
    EXPECT_EQ(names->Count(), 1);
    ASSERT_EQ(got_names->Count(), 6);  // exactly the row's columns
    EXPECT_EQ(got_names->Item(Variant(1)).ToString(), l.key);
    EXPECT_EQ(got_values->Item(Variant(1)).ToString(), "O'NEIL");
    EXPECT_EQ(got_values->Item(Variant(3)).ToString(), "u1");
  }
}

TEST_P(CategoryColor, UpdateRightsAndOwnerRule) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Grant("H3", l.program, "01000000");  // owner (and insert) only
    Row(l, "A", " u3 ");
    Row(l, "B", "U3");
    Row(l, "C", "NULL");
    auto o = Make(l.progid, "u3");
    struct Case {
      const char* key;
      float result, err;
      const char* name_after;
    } cases[] = {
        {"A", 100, 0, "x"},         // both sides trimmed
        {"B", 0, 10000016, "n"},    // differs in letter case only
        {"C", 100, 0, "x"},         // a Null ADDBY passes
        {"NONE", 100, 0, nullptr},  // no row: allowed, nothing changes
    };
    for (auto& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(Write(o, "Update", c.key, Names({l.name}), Values({Variant("x")})), c.result);
      EXPECT_EQ(Err(o), c.err);
      if (c.name_after) {
        EXPECT_EQ(NameOf(l, c.key).ToString(), c.name_after);
      }
    }
    // Delete by the owner rule: the same rows pass, on the connection that
    // the owner query opened.
    for (auto& c : cases) {
      SCOPED_TRACE(std::string("Delete ") + c.key);
      EXPECT_EQ(o->Call("Delete", {Variant(c.key)}).ToSingle(), c.result);
      EXPECT_EQ(Err(o), c.err);
      EXPECT_EQ(NameOf(l, c.key).IsNull(), c.result == 100);
    }
    // The count check comes before any right or database access.
    auto nobody = Make(l.progid, "u2");
    EXPECT_EQ(Write(nobody, "Update", "A", Names({l.name, "ADDBY"}), Values({Variant("y")})), 0);
    EXPECT_EQ(Err(nobody), 10000002);
    EXPECT_EQ(Write(nobody, "Insert", "Z", Names({}), Values({})), 0);
    EXPECT_EQ(Err(nobody), 10000002);
    EXPECT_EQ(Write(nobody, "Update", "A", Names({l.name}), Values({Variant("y")})), 0);
    EXPECT_EQ(Err(nobody), 10000016);
  }
}

TEST_P(CategoryColor, InsertAndDelete) {
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.progid);
    Grant("H3", l.program, "10100000");  // a rights row without the insert right
    auto o = Make(l.progid);
    auto row = [&](const char* key) { return Values({Variant(key), Variant("n"), Variant("u1")}); };
    auto cols = [&] { return Names({l.key, l.name, "ADDBY"}); };
    EXPECT_EQ(Write(o, "Insert", "K1", cols(), row("K1")), 100);
    EXPECT_EQ(Write(o, "Insert", "K1", cols(), row("K1")), 0);
    EXPECT_EQ(Err(o), 10000004);
    EXPECT_EQ(Desc(o), "Record has existed!");
    // The parameter serves only the existence test.
    EXPECT_EQ(Write(o, "Insert", "K9", cols(), row("K2")), 100);
    EXPECT_FALSE(NameOf(l, "K2").IsNull());
    EXPECT_TRUE(NameOf(l, "K9").IsNull());

    // Refused inserts report what the rights check left.
    auto weak = Make(l.progid, "u3");
    EXPECT_EQ(Write(weak, "Insert", "K3", cols(), row("K3")), 0);
    EXPECT_EQ(Err(weak), 0);
    EXPECT_EQ(Desc(weak), "");
    auto nobody = Make(l.progid, "u2");
    EXPECT_EQ(Write(nobody, "Insert", "K3", cols(), row("K3")), 0);
    EXPECT_EQ(Err(nobody), 10000016);
    EXPECT_TRUE(NameOf(l, "K3").IsNull());

    // (Each object's first call makes the shared rights object its user's.)
    auto admin = Make(l.progid);
    EXPECT_EQ(admin->Call("Delete", {Variant("  K1 ")}).ToSingle(), 100);
    EXPECT_TRUE(NameOf(l, "K1").IsNull());
    EXPECT_EQ(admin->Call("Delete", {Variant("NONE")}).ToSingle(), 100);
    auto no_delete = Make(l.progid, "u3");
    EXPECT_EQ(no_delete->Call("Delete", {Variant("K2")}).ToSingle(), 0);
    EXPECT_EQ(Err(no_delete), 10000016);
    EXPECT_FALSE(NameOf(l, "K2").IsNull());
  }
}

TEST_P(CategoryColor, DatabaseErrorOfDeleteIsReported) {
  auto o = Make("Brisel.CColor");
  Sql("Drop Table COLORS");
  EXPECT_EQ(o->Call("Delete", {Variant("K")}).ToSingle(), 0);
  EXPECT_EQ(Err(o), static_cast<float>(data::kDbSyntax));
  EXPECT_FALSE(Desc(o).empty());
}

INSTANTIATE_TEST_SUITE_P(Db, CategoryColor, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
