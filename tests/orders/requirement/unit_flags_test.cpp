// The whole-piece flags of many units read at once, against the order
// requirement object's per-unit test run for each unit in turn: unit names
// in several letter cases, a quote, non-ASCII letters (not folded), the
// empty name, INDIVI Null, 2 and 1; and the requirement's rounding by unit
// against the per-unit test asked at each change of unit name.
#include <gtest/gtest.h>

#include "contract/unit_flags.h"
#include "contract/whole_number.h"
#include "erp/data/trace.h"
#include "requirement_db.h"

namespace requirement_test {
namespace {

class UnitFlags : public RequirementDb {
 protected:
  void SetUp() override {
    RequirementDb::SetUp();
    Unit("PCS", "1");
    Unit("kg", "0");
    Unit("Box", "2");
    Unit("Roll", "NULL");
    Unit("O'NE", "1");
    Unit("\xC3\x84", "1");  // Ä; ä is another unit
    Unit("", "1");
  }
  int32_t PerUnit(const std::string& unit) {
    ObjectPtr o = CreateObject("Velmora.CCOMRP");
    Args a{Variant(unit), Variant(cn_)};
    return o->Call("GetUPropIsCount", a).ToLong();
  }
  static size_t UnitReads(const data::StatementRecorder& rec) {
    size_t n = 0;
    for (const auto& t : rec.texts())
      if (t.find("FROM UNITS") != std::string::npos) ++n;
    return n;
  }
};

TEST_P(UnitFlags, SetReadAnswersAsThePerUnitTest) {
  const std::vector<std::string> units = {"PCS", "pcs", "Pcs", "KG", "kg", "box", "ROLL", "none", "o'ne", "O'NE",
                                          "\xC3\x84", "\xC3\xA4", "", "PCS "};
  data::StatementRecorder rec;
  const auto flags = contract::WholePieceUnits(units, cn_);
  EXPECT_EQ(UnitReads(rec), 1u);
  for (const auto& u : units) {
    SCOPED_TRACE("unit '" + u + "'");
    ASSERT_TRUE(flags.count(u));
    EXPECT_EQ(flags.at(u), PerUnit(u));
  }
  EXPECT_EQ(flags.at("pcs"), 1);
  EXPECT_EQ(flags.at("\xC3\xA4"), 0);
  data::StatementRecorder none;
  EXPECT_TRUE(contract::WholePieceUnits({}, cn_).empty());
  EXPECT_EQ(UnitReads(none), 0u);
}

// The requirement rounded with one unit read gives, row for row, what the
// spread rounded by the per-unit test at each change of name gives.
TEST_P(UnitFlags, RequirementRoundsAsThePerUnitTest) {
  struct Comp {
    const char* part;
    const char* unit;
    const char* engqty;
  } comps[] = {
      {"C1", "pcs", "2.1"},     {"C2", "PCS", "2.1"},  {"C3", "Kg", "2.12345"}, {"C4", "kg", "0.0625"},
      {"C5", "", "1.0005"},     {"C6", "NULL", "3.3"}, {"C7", "none", "1.5"},   {"C8", "BOX", "1.5"},
      {"C9", "roll", "4.0625"}, {"CA", "o'ne", "0.2"}, {"CB", "\xC3\xA4", "0.2"},
      {"CC", "pcs", "2.1"},  // ties C1
  };
  Part("TOP", "2");
  for (const auto& c : comps) {
    if (std::string(c.unit) == "NULL")
      Sql(std::string("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,UNITNM,LEADTIME) Values ('") + c.part +
          "','same','CAT',NULL,1)");
    else
      Part(c.part, "1", c.unit);
    Line("TOP", c.part, c.engqty);
  }
  Order("CO1");
  OrderLine("CO1", 1, "TOP", 1);
  auto o = Make("Velmora.CCOMRP");
  data::StatementRecorder rec;
  auto rs = Fetch(o, "CO1");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(UnitReads(rec), 1u);

  // The reference: the same spread, rounded walking the rows by unit name
  // with the per-unit test at each change of name.
  auto ref = Template();
  ASSERT_EQ(Spread(Make("Velmora.CCOMRP"), "TOP", 1, 2, ref), 1);
  ref->SetSort("UNITNM");
  std::string last;
  int32_t whole = 0;
  for (ref->MoveFirst(); !ref->EOF(); ref->MoveNext()) {
    const Variant& u = ref->Field("UNITNM").Value();
    const std::string name = u.IsNull() ? "" : u.ToString();
    if (name != last) {
      whole = PerUnit(name);
      last = name;
    }
    const double x = ref->Field("MRPQTY").Value().ToDouble();
    ref->Field("MRPQTY").SetValue(Variant(whole == 1 ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3)));
  }
  ref->SetSort("BOMLEVEL,CATEGORYNM,PARTNO");
  EXPECT_EQ(Req(*rs), Req(*ref));
  EXPECT_EQ(Rows(*rs), Rows(*ref));
  EXPECT_NE(Req(*rs).find("1|C1|3|"), std::string::npos);
  EXPECT_NE(Req(*rs).find("1|C5|1|"), std::string::npos);  // '' has its own UNITS row, but is never asked
}

INSTANTIATE_TEST_SUITE_P(Db, UnitFlags, test::Backends(), test::BackendName);

}  // namespace
}  // namespace requirement_test
