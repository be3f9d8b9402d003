// The order header's BOM flag as both engines store it: the value the
// header's Update and Insert write is the whole number that decided whether
// the saved material list goes (CInt, half to even), so no order claims a
// saved list it no longer has.
#include <gtest/gtest.h>

#include "orders_db.h"

namespace orders_test {
namespace {

class IsDefBomStored : public OrdersDb {};

TEST_P(IsDefBomStored, StoredAsTheWholeNumberThatDecided) {
  struct C {
    Variant value;
    int stored;
    int saved_rows;  // of the order's 3, after the Update
  } cases[] = {
      {Variant(0.5), 0, 0},
      {Variant(1.5), 2, 3},
      {Variant(2.5), 2, 3},
      {Variant("0.5"), 0, 0},
      {Variant(-0.5), 0, 0},
      {Variant(Currency{35000}), 4, 3},
  };
  auto o = Make("Velmora.CCOHD");
  for (auto& c : cases) {
    SCOPED_TRACE(c.value.ToString() + " " + c.value.TypeName());
    Sql("Delete From COHD");
    Sql("Delete From MMODTBOM");
    Order("O1");
    Sql("Update COHD Set ISDEFBOM=1");
    for (const char* part : {"S1", "S2", "S3"})
      Sql(std::string("Insert Into MMODTBOM (CONO, PARTNO, BOMLEVEL, QTY, ADDBY) Values ('O1', '") + part +
          "', 1, 1, 'u1')");
    Args update{Variant("O1"), Variant(Names({"ISDEFBOM"})), Variant(Values({c.value}))};
    EXPECT_EQ(o->Call("Update", update).ToSingle(), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Scalar("Select ISDEFBOM From COHD Where CONO='O1'").ToDouble(), c.stored);
    EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), c.saved_rows);

    Args insert{Variant("O2"), Variant(Names({"CONO", "COPROP", "ISDEFBOM"})),
                Variant(Values({Variant("O2"), Variant(0), c.value}))};
    EXPECT_EQ(o->Call("Insert", insert).ToSingle(), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Scalar("Select ISDEFBOM From COHD Where CONO='O2'").ToDouble(), c.stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, IsDefBomStored, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
