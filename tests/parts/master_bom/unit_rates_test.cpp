// The unit conversion rates of CASSMBOM: read, insert, the update that
// inserts a missing rate, and the delete that trims only the part number.
#include "parts_db.h"

namespace parts_test {
namespace {

class UnitRates : public PartsDb {
 protected:
  static Args Keys(const char* part, const char* unit, const char* eng, std::shared_ptr<Collection> names,
                   std::shared_ptr<Collection> values) {
    return Args{Variant(part), Variant(unit), Variant(eng), Variant(names), Variant(values)};
  }
};

TEST_P(UnitRates, ReadInsertAndUpdate) {
  auto bom = Make("Brisel.CASSMBOM");
  auto names = Names({"PARTNO", "UNITNM", "ENGUNITNM", "URATE"});
  auto values = Values({Variant("P'1"), Variant("PCS"), Variant("BOX"), Variant(12.0)});
  Args ins = Keys("P'1", "PCS", "BOX", names, values);
  EXPECT_EQ(bom->Call("URateInsert", ins).ToSingle(), 100);
  EXPECT_EQ(bom->Call("URateInsert", ins).ToSingle(), 0);
  EXPECT_EQ(Err(bom), 10000004);

  auto got_names = Names({"KEEP"});
  auto got_values = Values({Variant(0)});
  Args r = Keys("P'1", "PCS", "BOX", got_names, got_values);
  EXPECT_EQ(bom->Call("URateRead", r).ToSingle(), 100);
  EXPECT_EQ(Err(bom), 0);
  ASSERT_EQ(got_names->Count(), 1 + 8);
  EXPECT_EQ(got_values->Item(Variant(5)).ToDouble(), 12.0);
  Args none = Keys("P'1", "PCS", "CASE", got_names, got_values);
  EXPECT_EQ(bom->Call("URateRead", none).ToSingle(), 100);
  EXPECT_EQ(Err(bom), 10000003);
  EXPECT_EQ(got_names->Count(), 9);

  // An existing rate is updated in place.
  Args up = Keys("P'1", "PCS", "BOX", Names({"URATE", "EDITBY"}), Values({Variant(10.0), Variant("u1")}));
  EXPECT_EQ(bom->Call("URATEUpdate", up).ToSingle(), 100);
  EXPECT_EQ(Rows("Select URATE, EDITBY, ADDBY From URATEEX"), "10|u1|NULL\n");
  EXPECT_EQ(AsCollection(up.values[3])->Count(), 2);
}

TEST_P(UnitRates, UpdateOfAMissingRateInsertsIt) {
  auto bom = Make("Brisel.CASSMBOM");
  // The editor and the edit time become the adder and the time added, and
  // stay appended in the caller's collections.
  auto names = Names({"PARTNO", "UNITNM", "ENGUNITNM", "EDITBY", "URATE", "EDITDT"});
  auto values = Values({Variant("P1"), Variant("PCS"), Variant("BOX"), Variant("ed"), Variant(3.0),
                        Variant(vb::MakeDate(2024, 5, 6, 7, 8, 9))});
  Args a = Keys("P1", "PCS", "BOX", names, values);
  EXPECT_EQ(bom->Call("URATEUpdate", a).ToSingle(), 100);
  EXPECT_EQ(Err(bom), 0);
  ASSERT_EQ(names->Count(), 8);
  EXPECT_EQ(names->Item(Variant(7)).ToString(), "ADDBY");
  EXPECT_EQ(names->Item(Variant(8)).ToString(), "ADDDT");
  EXPECT_EQ(values->Item(Variant(7)).ToString(), "ed");
  EXPECT_EQ(Rows("Select PARTNO, URATE, ADDBY, EDITBY From URATEEX"), "P1|3|ed|ed\n");
  EXPECT_EQ(vb::FormatDate(Scalar("Select ADDDT From URATEEX").ToDate()), "2024/05/06 07:08:09");

  // Without EDITBY and EDITDT the collections go in unchanged.
  auto plain = Names({"PARTNO", "UNITNM", "ENGUNITNM"});
  Args b = Keys("P1", "KG", "BOX", plain, Values({Variant("P1"), Variant("KG"), Variant("BOX")}));
  EXPECT_EQ(bom->Call("URATEUpdate", b).ToSingle(), 100);
  EXPECT_EQ(plain->Count(), 3);
  EXPECT_EQ(Count("URATEEX"), 2);

  // The insert needs its own right: u3 may update but not insert.
  Grant("H3", "ENG016URATE", "10100000");
  auto weak = Make("Brisel.CASSMBOM", "u3");
  Args c = Keys("P1", "G", "BOX", Names({"PARTNO", "UNITNM", "ENGUNITNM"}),
                Values({Variant("P1"), Variant("G"), Variant("BOX")}));
  EXPECT_EQ(weak->Call("URATEUpdate", c).ToSingle(), 0);
  EXPECT_EQ(Err(weak), 10000016);
  EXPECT_EQ(Count("URATEEX"), 2);
  // Mismatched collections are refused before anything else.
  Args d = Keys("P1", "G", "BOX", Names({"PARTNO", "UNITNM"}), Values({Variant("P1")}));
  EXPECT_EQ(weak->Call("URATEUpdate", d).ToSingle(), 0);
  EXPECT_EQ(Err(weak), 10000002);
}

TEST_P(UnitRates, DeleteTrimsOnlyThePartNumber) {
  Sql("Insert Into URATEEX (PARTNO, UNITNM, ENGUNITNM) Values ('P1', 'PCS', 'BOX')");
  Sql("Insert Into URATEEX (PARTNO, UNITNM, ENGUNITNM) Values ('P1', ' PCS', 'BOX')");
  auto bom = Make("Brisel.CASSMBOM");
  struct Case {
    const char* part;
    const char* unit;
    int left;
  } cases[] = {
      {"  P1 ", " PCS", 1},  // the unit's blank stays: the second row goes
      {"P1", "PCS ", 1},     // no row with that unit: nothing goes, still 100
      {"P1 ", "PCS", 0},
  };
  for (const auto& c : cases) {
    Args a{Variant(c.part), Variant(c.unit), Variant("BOX")};
    const Variant result = bom->Call("URateDelete", a);
    EXPECT_EQ(result.type(), VarType::Integer);
    EXPECT_EQ(result.ToLong(), 100) << c.part;
    EXPECT_EQ(a.values[0].ToString(), "P1");
    EXPECT_EQ(a.values[1].ToString(), c.unit);
    EXPECT_EQ(Count("URATEEX"), c.left) << c.part << "/" << c.unit;
  }
  auto other = Make("Brisel.CASSMBOM", "u2");
  Args a{Variant("P1"), Variant("PCS"), Variant("BOX")};
  EXPECT_EQ(other->Call("URateDelete", a).ToLong(), 0);
  EXPECT_EQ(Err(other), 10000016);
}

INSTANTIATE_TEST_SUITE_P(Db, UnitRates, test::Backends(), test::BackendName);

}  // namespace
}  // namespace parts_test
