// The stock master tables: the rights of each Insert, the owner alternative
// that the cost setting lacks, its Read into new collections and its
// numeric key, and the report service that hands back nothing.
#include <gtest/gtest.h>

#include "erp/data/trace.h"
#include "stock_db.h"

namespace stock_test {
namespace {

// Drives the stock master classes late-bound through Call on each backend, and checks both the
// number returned, 100 or 0, and the error number the object then holds. A later call replaces
// that number, so it is read straight after the call it belongs to. Rows and rights rows are
// written by plain SQL first, so each expected result follows from the flags and the ADDBY value
// in the same test.
class MastersTest : public StockDb {};

TEST_P(MastersTest, InsertRightsOfTheThreeTables) {
  struct Case {
    const char* cls;
    Variant key;
    const char* column;
  } cases[] = {{"CRevAddr", Variant("A1"), "ADDRNO"},
               {"CSTKController", Variant("C1"), "CONTROLLERNO"},
               {"CPartCostSet", Variant(int32_t{7}), "MTYPESN"}};
  // The refused insert runs first with the same key: had it written a row, the next insert would
  // report 10000004 instead of returning 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    auto refused = MakeStock(c.cls, "u2");
    EXPECT_EQ(refused->Call("Insert", {c.key, Variant(Names({c.column})), Variant(Values({c.key}))}).ToDouble(), 0);
    EXPECT_EQ(Err(refused), 10000016);
    auto o = MakeStock(c.cls);
    EXPECT_EQ(o->Call("Insert", {c.key, Variant(Names({c.column, "ADDBY"})), Variant(Values({c.key, Variant("u3")}))})
                  .ToDouble(),
              100)
        << Desc(o);
    EXPECT_EQ(o->Call("Insert", {c.key, Variant(Names({c.column})), Variant(Values({c.key}))}).ToDouble(), 0);
    EXPECT_EQ(Err(o), 10000004);
  }
}

TEST_P(MastersTest, OwnerMayChangeAddressesButNotCostSettings) {
  Sql("Insert Into REVADDR (ADDRNO, ADDBY) Values ('A1', ' u3')");
  Sql("Insert Into PARTCOSTSET (MTYPESN, ADDBY) Values (7, 'u3')");
  // Only L1 (owner and insert) is set, so an Update or Delete that passes does so through the
  // owner rule.
  for (const char* prog : {"STK028ADDR", "STK050PCOST"}) Grant("H3", prog, "01000000");
  auto addr = MakeStock("CRevAddr", "u3");
  EXPECT_EQ(addr->Call("Update", {Variant("A1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("u3")}))}).ToDouble(),
            100);
  // With no row there is no owner to differ from, so the update is allowed and changes nothing.
  EXPECT_EQ(addr->Call("Update", {Variant("NONE"), Variant(Names({"EDITBY"})), Variant(Values({Variant("u3")}))}).ToDouble(),
            100);
  auto cost = MakeStock("CPartCostSet", "u3");
  // ADDBY is exactly 'u3' here, so the refusal can't come from a mismatched owner.
  EXPECT_EQ(cost->Call("Update", {Variant(7), Variant(Names({"EDITBY"})), Variant(Values({Variant("u3")}))}).ToDouble(), 0);
  EXPECT_EQ(Err(cost), 10000016);
  EXPECT_EQ(cost->Call("Delete", {Variant(7)}).ToDouble(), 0);
  EXPECT_EQ(addr->Call("Delete", {Variant("A1")}).ToDouble(), 100);
  EXPECT_EQ(Count("REVADDR"), 0);
}

TEST_P(MastersTest, CostSettingReadAndStatusWords) {
  Sql("Insert Into PARTCOSTSET (MTYPESN, ADDBY) Values (7, 'u1')");
  auto o = MakeStock("CPartCostSet");
  Variant names(Names({"old"})), values(Values({Variant(1)}));
  // The Args slots share the collections of names and values until Read replaces them, so filling
  // those in place would show in the count below.
  Args none{Variant(8), names, values};
  // A missing row still returns 100; only the error number tells it from a found one.
  EXPECT_EQ(o->Call("Read", none).ToDouble(), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(AsCollection(none.values[1])->Count(), 0);
  EXPECT_EQ(AsCollection(names)->Count(), 1);  // the caller's own stay untouched
  Args found{Variant(7), none.values[1], none.values[2]};
  o->Call("Read", found);
  o->Call("Read", found);
  EXPECT_EQ(AsCollection(found.values[1])->Item(Variant(1)).ToString(), "MTYPESN");
  EXPECT_EQ(AsCollection(found.values[1])->Count(), 5);  // a second Read does not accumulate
  {
    // The key is a Long: 7.4 reads as 7, and a value beyond a Long fails.
    data::StatementRecorder rec;
    Args near{Variant(7.4), Variant(Names({})), Variant(Values({}))};
    EXPECT_EQ(o->Call("Read", near).ToDouble(), 100);
    EXPECT_EQ(Err(o), 0);
    // Comparing the whole list also proves that Read runs one statement and no rights query.
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Select PARTCOSTSET.* From PARTCOSTSET Where PARTCOSTSET.MTYPESN=7"});
    EXPECT_EQ(o->Call("Delete", {Variant(1e12)}).ToDouble(), 0);
    // 6 is the overflow error: 1e12 exceeds 2147483647.
    EXPECT_EQ(Err(o), 6);
  }
  // A key that is no number never reaches the statement.
  EXPECT_EQ(o->Call("Delete", {Variant("7 Or 1=1")}).ToDouble(), 0);
  EXPECT_EQ(Err(o), 13);
  EXPECT_EQ(Count("PARTCOSTSET"), 1);
  // "approved" in lower case is a plain update.
  Grant("H3", "STK050PCOST", "00100000");
  // u3 holds only L2 and the row belongs to u1, so the plain update passes by right, not by
  // ownership.
  auto plain = MakeStock("CPartCostSet", "u3");
  EXPECT_EQ(plain->Call("Update", {Variant(7), Variant(Names({"EDITBY"})), Variant(Values({Variant("u3")})),
                                   Variant("approved")})
                .ToDouble(),
            100);
  EXPECT_EQ(plain->Call("Update", {Variant(7), Variant(Names({"EDITBY"})), Variant(Values({Variant("u3")})),
                                   Variant("APPROVED")})
                .ToDouble(),
            0);
}

TEST_P(MastersTest, CheckBalanceHandsBackNothing) {
  auto o = MakeStock("CStkrptFuns");
  Variant r = o->Call("GetCheckBalance", {Variant("Select * From NOSUCH")});
  // The result is an object Variant holding a null pointer, not Empty or Null.
  EXPECT_TRUE(r.IsObject());
  EXPECT_EQ(r.As<Object>(), nullptr);
  EXPECT_EQ(Err(o), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, MastersTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
