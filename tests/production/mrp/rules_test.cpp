// The planning run's per-value rules: the Sunday shift and the bucket
// calendar, where a requirement falls and how it adds up, the open-quantity,
// shipped and issued rules, the usage formula's errors, and the rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "erp/error.h"
#include "erp/vb.h"
#include "mrp/rules.h"

namespace {

using namespace erp;
using namespace erp::gantor::mrp;

Date D(const char* text) { return *vb::ParseDate(text); }

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(MrpRules, SundayShift) {
  struct Case {
    const char* date;
    int direction;
    const char* expected;
  } cases[] = {
      {"2030/01/07", 0, "2030/01/13"},  // Monday: the Sunday 6 days later
      {"2030/01/06", 0, "2030/01/06"},  // a Sunday stays
      {"2030/01/06", 1, "2030/01/13"},  // strictly after
      {"2030/01/12", 1, "2030/01/13"},
      {"2030/01/06", -1, "2029/12/30"},  // strictly before
      {"2030/01/09", -1, "2030/01/06"},
      {"2030/01/07 10:30", 0, "2030/01/13 10:30:00"},  // the time of day passes
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(vb::FormatDate(ShiftToSunday(D(c.date), c.direction)), c.expected);
  }
}

TEST(MrpRules, HorizonAndCalendar) {
  struct Case {
    const char* to;
    int weeks;  // < 1: not valid
  } cases[] = {
      {"2030/01/07", 0}, {"2030/01/01", -0}, {"2030/01/08", 1}, {"2030/01/14", 1}, {"2030/01/15", 2},
      {"2030/01/21", 2}, {"2030/03/04", 8},  {"2030/03/05", 8}, {"2031/01/01", 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.to);
    const int w = HorizonWeeks(Variant("2030/01/07"), Variant(c.to));
    EXPECT_EQ(std::max(w, 0), c.weeks);
  }
  EXPECT_LT(HorizonWeeks(Variant("2030/01/07"), Variant("2029/12/01")), 1);
  EXPECT_EQ(ErrorOf([] { HorizonWeeks(Variant("not a date"), Variant("2030/01/07")); }), 13);

  int ends = 0;
  Calendar cal = MakeCalendar(Variant("2030/01/07"), 1, [&] { ++ends; });
  EXPECT_EQ(cal.count, 17);
  EXPECT_EQ(ends, 16);
  EXPECT_EQ(cal.day[1], "2030/01/13");
  EXPECT_EQ(cal.day[17], "2030/05/05");
  EXPECT_EQ(MakeCalendar(Variant("2030/01/06"), 8, [] {}).count, 24);
  EXPECT_EQ(MakeCalendar(Variant("2030/01/06"), 8, [] {}).day[1], "2030/01/06");

  // A day on an end falls into that bucket, the next day into the next;
  // days before the first end into bucket 1, after the last into none.
  struct Day {
    const char* day;
    int bucket;
  } days[] = {{"2030/01/13", 1}, {"2030/01/14", 2}, {"1999/01/01", 1}, {"", 1},
              {"2030/05/05", 17}, {"2030/05/06", 0}};
  for (auto& d : days) {
    SCOPED_TRACE(d.day);
    EXPECT_EQ(BucketOfDay(cal, d.day), d.bucket);
  }
}

TEST(MrpRules, RequirementDayAndRecording) {
  struct Case {
    const char* date;
    Variant lead;
    int kind;
    const char* day;
  } cases[] = {
      {"2030/01/23", Variant(int32_t{5}), 1, "2030/01/28"},  // Wednesday + 5: the Monday after
      {"2030/01/23", Variant(int32_t{0}), 1, "2030/01/26"},  // not positive: 3 days
      {"2030/01/23", Variant(int32_t{-2}), 1, "2030/01/26"},
      {"2030/01/23", Variant::Null(), 1, "2030/01/26"},
      {"2030/01/23 18:00:00", Variant(int32_t{1}), 1, "2030/01/24"},
      {"2030/01/23", Variant(int32_t{5}), 0, "2030/01/23"},  // kind 0: the date as it stands
      {"", Variant(int32_t{5}), 0, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(RequirementDay(c.date, c.lead, c.kind), c.day);
  }
  EXPECT_EQ(ErrorOf([] { RequirementDay("soon", Variant(int32_t{1}), 1); }), 13);

  // Two of 2 and 3 give 5; -2 then 3 gives 3; 3 then -2 gives 1; a 0
  // replaces a negative bucket.
  struct Add {
    Variant before;
    double q;
    double after;
  } adds[] = {{Variant(2.0), 3, 5}, {Variant(-2.0), 3, 3}, {Variant(3.0), -2, 1},
              {Variant(-2.0), 0, 0}, {Variant::Null(), 4, 4}, {Variant(0.0), -1, -1}};
  for (auto& a : adds) EXPECT_EQ(Recorded(a.before, a.q), a.after);
}

TEST(MrpRules, SettlementRules) {
  struct Open {
    Variant q, settled;
    double open;
  } opens[] = {{Variant(100.0), Variant(40.0), 60}, {Variant(30.0), Variant(25.0), 5},
               {Variant(20.0), Variant(25.0), 0},   {Variant(10.0), Variant::Null(), 10},
               {Variant(-3.0), Variant::Null(), 0}, {Variant::Null(), Variant(1.0), 0}};
  for (auto& o : opens) EXPECT_EQ(OpenQuantity(o.q, o.settled), o.open);

  EXPECT_EQ(NetShipped(Variant(-4.0 + 1.0)), 3);
  EXPECT_EQ(NetShipped(Variant(5.0)), 0);  // more returned than shipped
  EXPECT_EQ(NetShipped(Variant::Null()), 0);

  // Issued 30, returned 5: 25 still to issue. Returned beyond the issues
  // raises nothing: the whole quantity stays.
  EXPECT_EQ(StillToIssue(50, Variant(-25.0)), 25);
  EXPECT_EQ(StillToIssue(50, Variant(10.0)), 50);
  EXPECT_EQ(StillToIssue(50, Variant::Null()), 50);
  EXPECT_EQ(SettledMaterial(84, Variant(-20.0)), 64);
  EXPECT_EQ(SettledMaterial(84, Variant(-90.0)), 0);
  EXPECT_EQ(SettledMaterial(0, Variant(5.0)), 0);  // a return alone adds nothing
  EXPECT_EQ(SettledMaterial(7, Variant::Null()), 7);
}

TEST(MrpRules, UsageAndRounding) {
  EXPECT_DOUBLE_EQ(Usage(Variant(2.0), Variant(0.05), Variant(1.0)), 2.1);
  EXPECT_EQ(ErrorOf([] { Usage(Variant(2.0), Variant(0.05), Variant(0.0)); }), 11);
  EXPECT_EQ(ErrorOf([] { Usage(Variant(2.0), Variant::Null(), Variant(1.0)); }), 94);

  struct Round {
    double v;
    int flag;
    double out;
  } rounds[] = {{2.1, 0, 3},  {2, 0, 2},         {-2.5, 0, -2}, {20 * 1.05 / 3, 0, 7},
                {2.0001, 0, 3}, {2.1234, 1, 2.123}, {2.5, 1, 2.5}};
  for (auto& r : rounds) {
    SCOPED_TRACE(r.v);
    EXPECT_DOUBLE_EQ(RoundRequirement(Variant(r.v), r.flag), r.out);
  }
  EXPECT_EQ(ErrorOf([] { RoundRequirement(Variant::Null(), 0); }), 94);

  EXPECT_EQ(UnitFlag(true, Variant(int32_t{0})), 0);
  EXPECT_EQ(UnitFlag(true, Variant(int32_t{1})), 1);
  EXPECT_EQ(UnitFlag(true, Variant::Null()), 1);
  EXPECT_EQ(UnitFlag(false, Variant()), 1);

  EXPECT_EQ(OpeningBalance(Variant(-5.0)), 0);
  EXPECT_EQ(NextBalance(10, Variant(5.0), Variant(0.0), 12), 3);
  EXPECT_EQ(ErrorOf([] { StartDate(D("2030/01/13"), Variant::Null()); }), 94);
}

}  // namespace
