// VB's conversions, predicates, text forms, rounding, dates and operators.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "erp/error.h"
#include "erp/vb.h"

using namespace erp;
using namespace erp::vb;

namespace {

// Gives 0 when no RuntimeError is raised, so an expected error that does not come shows up as a
// mismatch.
int ErrorOf(const std::function<void()>& f) {
  try { f(); } catch (const RuntimeError& e) { return e.number(); }
  return 0;
}

TEST(VbText, NumbersAsText) {
  // A Double shows at most 15 significant digits and a Single 7, so 1234567.5f becomes 1234568.
  // Negative zero loses its sign. The exponent form begins at 1E+15 and, for small values, below
  // 0.0001, with at least two exponent digits.
  struct Case { Variant v; const char* text; } cases[] = {
      {Variant(0.0), "0"}, {Variant(-0.0), "0"}, {Variant(1.5), "1.5"}, {Variant(-2.25), "-2.25"},
      {Variant(1.0 / 3), "0.333333333333333"}, {Variant(123456789012345.0), "123456789012345"},
      {Variant(1e15), "1E+15"}, {Variant(0.0001), "0.0001"}, {Variant(0.00001), "1E-05"},
      {Variant(1.5e-5), "1.5E-05"}, {Variant(1.0f / 3), "0.3333333"}, {Variant(1234567.5f), "1234568"},
      {Variant(int16_t(-7)), "-7"}, {Variant(int32_t(20000001)), "20000001"}, {Variant(true), "True"},
      {Variant(Currency::FromDouble(12.5)), "12.5"}, {Variant(Currency::FromDouble(-0.0001)), "-0.0001"},
      {Variant(), ""},
  };
  for (auto& c : cases) EXPECT_EQ(c.v.ToString(), c.text) << c.text;
}

TEST(VbText, ReadsAsNumber) {
  // The whole text must form one number, apart from blanks around it. A sign, thousands commas and
  // hexadecimal after &H are read, so &H1F is 16 + 15 = 31. An exponent without digits or a lone
  // point is refused.
  struct Case { const char* text; bool ok; double value; } cases[] = {
      {"12", true, 12}, {" 12.5 ", true, 12.5}, {"-3", true, -3}, {"+.5", true, 0.5}, {"1e3", true, 1000},
      {"1,000", true, 1000}, {"&H1F", true, 31}, {"", false, 0}, {"  ", false, 0}, {"12a", false, 0},
      {"1e", false, 0}, {".", false, 0}, {"1.2.3", false, 0}, {"--1", false, 0},
  };
  for (auto& c : cases) {
    auto n = ParseNumber(c.text);
    EXPECT_EQ(n.has_value(), c.ok) << c.text;
    // The value is read only when there is one, so a wrongly refused text is reported above
    // instead of reading an empty optional.
    if (c.ok && n) { EXPECT_DOUBLE_EQ(*n, c.value) << c.text; }
  }
  // An Empty value counts as numeric although an empty text does not; Null and dates do not count.
  EXPECT_TRUE(IsNumeric(Variant()));
  EXPECT_FALSE(IsNumeric(Variant::Null()));
  EXPECT_FALSE(IsNumeric(Variant(MakeDate(2020, 1, 1))));
}

TEST(VbConvert, BankersRoundingAndOverflow) {
  // An exact half goes to the even neighbour, so 1.5 and 2.5 both give 2, while 2.5001 is past the
  // half and gives 3.
  struct Case { double in; int32_t lng; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5, -2},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Variant(c.in).ToLong(), c.lng) << c.in;
    EXPECT_EQ(Variant(c.in).ToInteger(), c.lng) << c.in;
  }
  EXPECT_EQ(Variant("3.5").ToInteger(), 4);
  // True converts to -1, not 1.
  EXPECT_EQ(Variant(true).ToLong(), -1);
  // Each target has its own range: 40000 is above the Integer limit of 32767 but would fit a Long.
  EXPECT_EQ(ErrorOf([] { Variant(40000.0).ToInteger(); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Variant(3e9).ToLong(); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToLong(); }), kErrInvalidNull);
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToDouble(); }), kErrTypeMismatch);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
  EXPECT_DOUBLE_EQ(RoundHalfEven(3.5), 4);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.2345, 3), 1.234);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.665, 2), 2.66);
  // Large whole numbers and plain fractions are no halves.
  EXPECT_DOUBLE_EQ(RoundHalfEven(1000000001.0), 1000000001.0);
  EXPECT_DOUBLE_EQ(RoundHalfEven(12345678901234.3), 12345678901234.0);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1234567890123.4, 1), 1234567890123.4);
  // This one is a real half even at this size: 123456789012.5 tenths go to the even 123456789012.
  EXPECT_DOUBLE_EQ(RoundHalfEven(12345678901.25, 1), 12345678901.2);
  EXPECT_EQ(Variant(1000000001.0).ToLong(), 1000000001);
  EXPECT_EQ(Variant(2147483647.0).ToLong(), 2147483647);
  // Rounding comes before the range check: the half goes to the even -2147483648, which is the
  // lowest Long. The expected value is written as a subtraction because 2147483648 does not fit an
  // int.
  EXPECT_EQ(Variant(-2147483648.5).ToLong(), -2147483647 - 1);
  // Int goes down to the next whole number, while Fix cuts the fraction off towards zero.
  EXPECT_DOUBLE_EQ(Int(-1.5), -2);
  EXPECT_DOUBLE_EQ(Fix(-1.5), -1);
  // ErrNumber is single precision.
  ErrState e;
  e.Set(20000001, "x");
  // A float holds 24 significant bits, so above 16777216 it steps by 2 and 20000001 is stored as
  // 20000000.
  EXPECT_EQ(e.number, 20000000.0f);
  // What a trap reports for each kind of failure.
  struct Trap { std::function<void()> fail; float number; std::string text; } traps[] = {
      {[] { Raise(kErrTypeMismatch); }, 13, "Type mismatch"},
      {[] { throw std::bad_alloc(); }, 7, "Out of memory"},
      {[] { throw std::out_of_range("index 9"); }, 5, "index 9"},
      {[] { throw 42; }, 5, "Invalid procedure call or argument"},
  };
  for (auto& t : traps) {
    try {
      t.fail();
    } catch (...) {
      // This must run inside the catch, where the exception is still current. The same ErrState
      // serves each case, so every call has to replace both number and text from the one before.
      e.SetFromCurrentException();
    }
    EXPECT_EQ(e.number, t.number);
    EXPECT_EQ(e.description, t.text);
  }
}

TEST(VbDates, TextAndParse) {
  EXPECT_EQ(FormatDate(MakeDate(2024, 3, 5)), "2024/03/05");
  EXPECT_EQ(FormatDate(MakeDate(2024, 3, 5, 14, 7, 9)), "2024/03/05 14:07:09");
  // A serial counts days from 30 December 1899, which makes 1 January 1900 day 2.
  EXPECT_DOUBLE_EQ(MakeDate(1899, 12, 30).serial, 0);
  EXPECT_DOUBLE_EQ(MakeDate(1900, 1, 1).serial, 2);
  // A null result means the text must be refused. The year needs four digits and may come first or
  // last; in the latter case the month leads. Days must exist in that month, and anything left
  // over after the date, even a single quote, refuses the whole text.
  struct Case { const char* text; const char* out; } cases[] = {
      {"2024/03/05", "2024/03/05"}, {"2024-3-5", "2024/03/05"}, {" 2024.03.05 ", "2024/03/05"},
      {"03/05/2024", "2024/03/05"}, {"2024/03/05 14:07", "2024/03/05 14:07:00"},
      {"2024/03/05 2:07:09 PM", "2024/03/05 14:07:09"}, {"2024/02/29", "2024/02/29"},
      {"2023/02/29", nullptr}, {"2024/13/01", nullptr}, {"24/03/05", nullptr}, {"2024/03/05x", nullptr},
      {"2024/03/05 25:00", nullptr}, {"", nullptr}, {"' or 1=1 --", nullptr}, {"2024/03/05'", nullptr},
  };
  for (auto& c : cases) {
    auto d = ParseDate(c.text);
    EXPECT_EQ(d.has_value(), c.out != nullptr) << c.text;
    if (d && c.out) { EXPECT_EQ(FormatDate(*d), c.out) << c.text; }
  }
  EXPECT_EQ(Variant("2024/03/05").ToDate(), MakeDate(2024, 3, 5));
}

TEST(VbDates, Functions) {
  Date d = MakeDate(2024, 1, 31, 10, 0, 0);
  EXPECT_EQ(Year(d), 2024);
  EXPECT_EQ(Month(d), 1);
  EXPECT_EQ(Day(d), 31);
  EXPECT_EQ(Weekday(MakeDate(2024, 1, 7)), 1);  // a Sunday
  // The last argument names the first day of the week, with 2 for Monday, so Sunday becomes day 7.
  EXPECT_EQ(Weekday(MakeDate(2024, 1, 7), 2), 7);
  // February has no day 31, so the result falls back to the month's last day and keeps the time.
  EXPECT_EQ(FormatDate(DateAdd("m", 1, d)), "2024/02/29 10:00:00");
  EXPECT_EQ(FormatDate(DateAdd("yyyy", -1, MakeDate(2024, 2, 29))), "2023/02/28");
  EXPECT_EQ(FormatDate(DateAdd("d", 1, MakeDate(2023, 12, 31))), "2024/01/01");
  EXPECT_EQ(FormatDate(DateAdd("ww", 2, MakeDate(2024, 1, 1))), "2024/01/15");
  // 10:00 plus 15 hours is 25 hours, which carries into the next day and month.
  EXPECT_EQ(FormatDate(DateAdd("h", 15, d)), "2024/02/01 01:00:00");
  // 31 days of January and 29 of February make 60.
  EXPECT_EQ(DateDiff("d", MakeDate(2024, 1, 1), MakeDate(2024, 3, 1)), 60);
  // DateDiff counts the boundaries crossed, not the time gone by: these dates are one day apart,
  // yet a month and a year apart too.
  EXPECT_EQ(DateDiff("m", MakeDate(2023, 12, 31), MakeDate(2024, 1, 1)), 1);
  EXPECT_EQ(DateDiff("yyyy", MakeDate(2023, 12, 31), MakeDate(2024, 1, 1)), 1);
  EXPECT_EQ(DateDiff("ww", MakeDate(2024, 1, 6), MakeDate(2024, 1, 7)), 1);  // Saturday to Sunday
  EXPECT_EQ(DatePart("ww", MakeDate(2024, 1, 1)), 1);
  // Week 1 is the one holding 1 January, here a Monday, so it has only six days before Sunday the
  // 7th opens week 2.
  EXPECT_EQ(DatePart("ww", MakeDate(2024, 1, 7)), 2);   // weeks start on Sunday
  EXPECT_EQ(DatePart("ww", MakeDate(2024, 12, 31)), 53);
  EXPECT_EQ(DatePart("ww", MakeDate(2024, 1, 7), 2), 1);  // Monday first
  // 31 + 29 + 1 = 61 in a leap year.
  EXPECT_EQ(DatePart("y", MakeDate(2024, 3, 1)), 61);
}

TEST(VbStrings, CountCharactersNotBytes) {
  std::string s = "已审核ab";
  // The three Chinese characters take three bytes each in UTF-8, so the text has 11 bytes but 5
  // characters. Positions below start at 1 and count characters.
  EXPECT_EQ(Len(s), 5u);
  EXPECT_EQ(Left(s, 2), "已审");
  EXPECT_EQ(Right(s, 3), "核ab");
  EXPECT_EQ(Mid(s, 3, 2), "核a");
  EXPECT_EQ(Mid(s, 4), "ab");
  EXPECT_EQ(InStr(s, "a"), 4u);
  // Ignoring case finds the small c at 3; an exact search would only find the capital at 6.
  EXPECT_EQ(InStr("abcABC", "C", 1, true), 3u);
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta "), "\ta");  // only blanks
  EXPECT_EQ(Quote("O'Brien"), "'O''Brien'");
  // By character code a small a (97) comes after a capital A (65), hence 1.
  EXPECT_EQ(StrComp("abc", "ABC"), 1);
  EXPECT_EQ(StrComp("abc", "ABC", true), 0);
}

TEST(VbOps, ArithmeticConcatCompareAndNull) {
  EXPECT_EQ(Add(Variant(int16_t(1)), Variant(int16_t(2))).type(), VarType::Integer);
  // 32768 no longer fits an Integer, so the result widens to Long instead of overflowing.
  EXPECT_EQ(Add(Variant(int16_t(32767)), Variant(int16_t(1))).type(), VarType::Long);
  EXPECT_EQ(Add(Variant(1), Variant(0.5)).ToString(), "1.5");
  EXPECT_EQ(Add(Variant("1"), Variant(2)).ToString(), "3");
  // Two texts are joined; one number among the operands is enough to make it a sum, as in the line
  // above.
  EXPECT_EQ(Add(Variant("1"), Variant("2")).ToString(), "12");
  EXPECT_TRUE(Add(Variant(1), Variant::Null()).IsNull());
  // Null spreads through Add but counts as empty text in Concat.
  EXPECT_EQ(Concat(Variant("a"), Variant::Null()).ToString(), "a");
  EXPECT_EQ(Concat(Variant(1), Variant(2.5)).ToString(), "12.5");
  EXPECT_EQ(Div(Variant(1), Variant(4)).ToString(), "0.25");
  EXPECT_EQ(ErrorOf([] { Div(Variant(1), Variant(0)); }), kErrDivByZero);
  EXPECT_EQ(ErrorOf([] { Add(Variant("x"), Variant(1)); }), kErrTypeMismatch);
  // Compare returns a Variant so that it can answer Null; Truth then turns that into false for use
  // as a condition.
  EXPECT_TRUE(Compare(Variant(1), Variant::Null(), Cmp::Eq).IsNull());
  // A number on one side makes this numeric; as texts, "10" would come before "9".
  EXPECT_TRUE(Compare(Variant("10"), Variant(9), Cmp::Gt).ToBool());
  EXPECT_TRUE(Compare(Variant("b"), Variant("B"), Cmp::Gt).ToBool());
  EXPECT_TRUE(Compare(Variant("b"), Variant("B"), Cmp::Eq, true).ToBool());
  // Empty takes the other side's kind, so it equals both 0 and an empty text.
  EXPECT_TRUE(Compare(Variant(), Variant(0), Cmp::Eq).ToBool());
  EXPECT_TRUE(Compare(Variant(), Variant(""), Cmp::Eq).ToBool());
  EXPECT_FALSE(Truth(Variant::Null()));
  // The difference of two dates is a plain number of days, while a date plus a number stays a
  // date.
  EXPECT_EQ(Sub(Variant(MakeDate(2024, 1, 2)), Variant(MakeDate(2024, 1, 1))).ToString(), "1");
  EXPECT_EQ(Add(Variant(MakeDate(2024, 1, 1)), Variant(1)).ToString(), "2024/01/02");
}

}  // namespace
