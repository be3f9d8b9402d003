// VB dates: serial days since 1899-12-30, the default date text, "reads as a
// date", and the date functions.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "erp/error.h"
#include "erp/vb.h"

namespace erp::vb {
namespace {

// Converts dates between serials, calendar parts and text, and does VB's date arithmetic on them.
// DaysFromCivil and CivilFromDays count days from 1970-01-01, and kEpoch shifts that count to VB's
// day 0. Split and FromParts take a serial apart and put it together, and hold the rule for
// negative serials, so other code here works on whole days and seconds. Text comes in through
// ParseDate and MakeDate and goes out through SplitDate and FormatDate. DateAdd and DateDiff treat
// month-based intervals by calendar parts and shorter ones by days or seconds.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The shift for negative years makes the truncating
  // division round down.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year, 0 for 1 March. For 1 January, m becomes 10 and (153 * 10 + 2)
  // / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself: era 4 gives
  // 584388, doe is 135080, and the sum less 719468 is 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, using the same March-based year and 400-year eras.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe first, so that dividing by 365 gives the right year even on an
  // era's last day.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0. Day 306 gives 1532 / 153 = 10, which the lines below turn
  // into January, day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February move back to the following calendar year.
  y = static_cast<int>(yy + (m <= 2));
}

// Comes to -25569. Subtract it from a 1970-based day count to get a serial, and add it to go back.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes the table directly and must be 1 to 12; callers check it first.
int DaysInMonth(int y, int m) {
  static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : k[m - 1];
}

// Days and seconds of a serial; VB keeps the time of a negative date as a
// positive fraction after the (negative) day number.
void Split(Date d, int64_t& days, int64_t& secs) {
  // Truncation, not floor, keeps the day of a negative serial: -1.25 is day -1 with 0.25 of a day,
  // so 06:00 on 1899-12-29.
  double day = std::trunc(d.serial);
  double frac = std::fabs(d.serial - day);
  days = static_cast<int64_t>(day);
  secs = std::llround(frac * 86400.0);
  // Rounding can fill the whole day. 1.999999 gives 86400 seconds, which has to become day 2 at
  // midnight so that the hour stays below 24.
  if (secs >= 86400) {
    secs -= 86400;
    days += d.serial < 0 ? -1 : 1;
  }
}

// Reverses Split. On a negative day the time is subtracted: day -1 at 21600 seconds is -1.25.
// Adding would give -0.75, which Split reads as 18:00 on day 0.
Date FromParts(int64_t days, int64_t secs) {
  double frac = static_cast<double>(secs) / 86400.0;
  return Date{days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac};
}

// A serial as a continuous number of seconds, for arithmetic on times.
double AbsoluteSeconds(Date d) {
  int64_t days, secs;
  Split(d, days, secs);
  // Here time runs forward across day 0, unlike in the serial: -1.25 gives -86400 + 21600 =
  // -64800.
  return static_cast<double>(days) * 86400.0 + static_cast<double>(secs);
}

Date FromAbsoluteSeconds(double s) {
  // Floor leaves a remainder that is not negative, as FromParts expects: -64800 gives day -1 and
  // 21600 seconds.
  double days = std::floor(s / 86400.0);
  return FromParts(static_cast<int64_t>(days), std::llround(s - days * 86400.0));
}

}  // namespace

Date MakeDate(int year, int month, int day, int hour, int minute, int second) {
  // Parts out of range raise and are not carried over, so 30 February is an error. The month is
  // tested before DaysInMonth uses it as an index.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    Raise(kErrInvalidCall);
  // 1900-01-01 comes out as serial 2.
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch;
  return FromParts(days, hour * 3600 + minute * 60 + second);
}

// Puts no limit on the year, so a caller can get one outside the range MakeDate accepts.
DateParts SplitDate(Date d) {
  int64_t days, secs;
  Split(d, days, secs);
  DateParts p;
  CivilFromDays(days + kEpoch, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

std::string FormatDate(Date d) {
  DateParts p = SplitDate(d);
  // put writes a fixed number of digits and has no room for a sign or a fifth digit, so other
  // years take the snprintf path.
  if (p.year >= 0 && p.year <= 9999) {
    // The common case by hand: every date literal of every statement comes
    // here on its way to the canonical form, and snprintf costs more than
    // the rest of the translation.
    char buf[19];
    auto put = [&](size_t at, int v, int digits) {
      // Fills from the last digit to the first, which pads with zeros: 7 in two places is "07".
      for (int k = digits - 1; k >= 0; --k, v /= 10) buf[at + static_cast<size_t>(k)] = static_cast<char>('0' + v % 10);
    };
    put(0, p.year, 4);
    buf[4] = buf[7] = '/';
    put(5, p.month, 2);
    put(8, p.day, 2);
    // Midnight prints as the date alone, so a date without a time and one at 00:00:00 have the
    // same text.
    if (p.hour == 0 && p.minute == 0 && p.second == 0) return std::string(buf, 10);
    buf[10] = ' ';
    buf[13] = buf[16] = ':';
    put(11, p.hour, 2);
    put(14, p.minute, 2);
    put(17, p.second, 2);
    return std::string(buf, 19);
  }
  char buf[40];
  if (p.hour == 0 && p.minute == 0 && p.second == 0)
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
  return buf;
}

namespace {
// A read position over text it does not own; the text has to outlive it.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool end() const { return i >= s.size(); }
  // The zero character at the end lets callers test for a separator without a bounds check.
  char peek() const { return end() ? '\0' : s[i]; }
  void blanks() { while (!end() && s[i] == ' ') ++i; }
  // Up to max digits; -1 when none.
  int number(int max_digits, int* count = nullptr) {
    int v = 0, n = 0;
    while (!end() && n < max_digits && s[i] >= '0' && s[i] <= '9') { v = v * 10 + (s[i] - '0'); ++i; ++n; }
    // The digit count tells a four-digit year from a short number of the same value.
    if (count) *count = n;
    return n ? v : -1;
  }
};

// Moves the cursor past h:mm, optional seconds and optional AM or PM. What follows is left to the
// caller, which has to check for the end. On failure the outputs may be partly filled.
bool ParseTime(Cursor& c, int& h, int& m, int& s) {
  h = c.number(2);
  if (h < 0 || c.peek() != ':') return false;
  ++c.i;
  m = c.number(2);
  if (m < 0) return false;
  s = 0;
  if (c.peek() == ':') {
    ++c.i;
    s = c.number(2);
    if (s < 0) return false;
  }
  c.blanks();
  std::string_view rest = c.s.substr(c.i);
  if (rest.size() >= 2) {
    std::string ap = UCase(rest.substr(0, 2));
    if (ap == "AM" || ap == "PM") {
      if (h < 1 || h > 12) return false;
      // Twelve is the special hour: 12:30 AM is 0:30 and 12:30 PM stays 12:30, while 1:30 PM
      // becomes 13:30.
      if (ap == "AM" && h == 12) h = 0;
      if (ap == "PM" && h != 12) h += 12;
      c.i += 2;
    }
  }
  return h <= 23 && m <= 59 && s <= 59;
}
}  // namespace

std::optional<Date> ParseDate(std::string_view text) {
  Cursor c{text};
  c.blanks();
  int y = -1, mo = -1, d = -1, h = 0, mi = 0, s = 0;
  size_t start = c.i;
  int nd = 0;
  int first = c.number(4, &nd);
  if (first < 0) return std::nullopt;
  char sep = c.peek();
  if (sep == ':') {  // a time alone: the date part is day 0
    // Goes back to the first digit, because ParseTime reads the hour itself.
    c.i = start;
    if (!ParseTime(c, h, mi, s)) return std::nullopt;
    c.blanks();
    if (!c.end()) return std::nullopt;
    // "6:00" gives 0.25, the same as 06:00 on 1899-12-30.
    return FromParts(0, h * 3600 + mi * 60 + s);
  }
  if (sep != '/' && sep != '-' && sep != '.') return std::nullopt;
  ++c.i;
  int second = c.number(2);
  // Both separators have to match, so "2024-01/05" is refused.
  if (second < 0 || c.peek() != sep) return std::nullopt;
  ++c.i;
  int nd3 = 0;
  int third = c.number(4, &nd3);
  if (third < 0) return std::nullopt;
  // Four leading digits mean year first, with any of the separators. Otherwise the order is month,
  // day, year, and needs slashes and a four-digit year: "3/5/2024" is 5 March and "5.3.2024" is
  // refused.
  if (nd == 4) { y = first; mo = second; d = third; if (nd3 > 2) return std::nullopt; }
  else if (nd3 == 4 && sep == '/') { mo = first; d = second; y = third; }
  else return std::nullopt;
  if (!c.end()) {
    if (c.peek() != ' ' && c.peek() != 'T') return std::nullopt;
    ++c.i;
    c.blanks();
    if (!c.end() && !ParseTime(c, h, mi, s)) return std::nullopt;
  }
  c.blanks();
  if (!c.end()) return std::nullopt;
  // MakeDate would raise on these, so they are caught here and come back as no value. ParseTime
  // has already bounded the time.
  if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
  return MakeDate(y, mo, d, h, mi, s);
}

// Numbers are not dates here, although Variant::ToDate accepts them as serials.
bool IsDate(const Variant& v) {
  if (v.IsDate()) return true;
  if (v.IsString()) return ParseDate(v.ToString()).has_value();
  return false;
}

Date Now() {
  std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  // tm counts years from 1900 and months from 0.
  return MakeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
}

Date Today() {
  DateParts p = SplitDate(Now());
  return MakeDate(p.year, p.month, p.day);
}

// These getters share Split's rounding to whole seconds: for 1.999999 Hour is 0 and Day is 1,
// since it reads as 1900-01-01.
int Year(Date d) { return SplitDate(d).year; }
int Month(Date d) { return SplitDate(d).month; }
int Day(Date d) { return SplitDate(d).day; }
int Hour(Date d) { return SplitDate(d).hour; }
int Minute(Date d) { return SplitDate(d).minute; }
int Second(Date d) { return SplitDate(d).second; }

int Weekday(Date d, int first_day) {
  int64_t days, secs;
  Split(d, days, secs);
  // 1899-12-30 was a Saturday (7 with Sunday first).
  int64_t sunday_based = ((days + 6) % 7 + 7) % 7;  // 0 = Sunday
  if (first_day < 1 || first_day > 7) Raise(kErrInvalidCall);
  // Turns the week so that first_day becomes 1. Serial 2 is a Monday: it gives 2 with first_day 1
  // and 1 with first_day 2. Adding 7 keeps the remainder from going negative.
  return static_cast<int>((sunday_based - (first_day - 1) + 7) % 7) + 1;
}

namespace {
Date AddMonths(Date d, int64_t months) {
  int64_t days, secs;
  Split(d, days, secs);
  DateParts p = SplitDate(d);
  // Counts months from year 0, so year borders need no special case: January 2024 less one month
  // is 24287, which splits into 2023 and December.
  int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
  int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
  // Has to come before DaysInMonth, since a negative total would give a month below 1.
  if (y < 100 || y > 9999) Raise(kErrInvalidCall);
  // The day is cut to the month's length: 31 January 2024 plus one month is 29 February.
  int day = std::min(p.day, DaysInMonth(y, m));
  return FromParts(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(day)) - kEpoch, secs);
}

int64_t DayNumber(Date d) {
  int64_t days, secs;
  Split(d, days, secs);
  return days;
}
}  // namespace

Date DateAdd(std::string_view interval, double number, Date d) {
  std::string iv = LCase(interval);
  // The fraction is dropped toward zero: 1.9 adds 1 and -1.9 takes away 1.
  int64_t n = static_cast<int64_t>(Fix(number));
  if (iv == "yyyy") return AddMonths(d, n * 12);
  if (iv == "q") return AddMonths(d, n * 3);
  if (iv == "m") return AddMonths(d, n);
  // Fixed-length steps are added on the continuous scale, so they cross day 0 correctly: -1.25
  // plus 18 hours is serial 0.
  double secs = AbsoluteSeconds(d);
  // "w" adds single days like "d"; whole weeks are "ww".
  if (iv == "d" || iv == "y" || iv == "w") return FromAbsoluteSeconds(secs + n * 86400.0);
  if (iv == "ww") return FromAbsoluteSeconds(secs + n * 7 * 86400.0);
  if (iv == "h") return FromAbsoluteSeconds(secs + n * 3600.0);
  if (iv == "n") return FromAbsoluteSeconds(secs + n * 60.0);
  if (iv == "s") return FromAbsoluteSeconds(secs + static_cast<double>(n));
  Raise(kErrInvalidCall);
}

// Mostly counts calendar borders crossed, not time elapsed: 31 December to 1 January is one
// "yyyy". The result is negative when d2 is earlier.
int64_t DateDiff(std::string_view interval, Date d1, Date d2, int first_day) {
  std::string iv = LCase(interval);
  DateParts a = SplitDate(d1), b = SplitDate(d2);
  if (iv == "yyyy") return b.year - a.year;
  if (iv == "q") return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
  if (iv == "m") return (b.year * 12 + b.month) - (a.year * 12 + a.month);
  int64_t da = DayNumber(d1), db = DayNumber(d2);
  if (iv == "d" || iv == "y") return db - da;
  // Whole spans of seven days, whatever the weekday: 13 days give 1.
  if (iv == "w") return (db - da) / 7;
  if (iv == "ww") {
    // Count of week starts (first_day) crossed between the two dates.
    auto week_start = [&](int64_t day) { return day - (Weekday(Date{static_cast<double>(day)}, first_day) - 1); };
    // Both starts fall on the same weekday, so the division is exact.
    return (week_start(db) - week_start(da)) / 7;
  }
  double sa = AbsoluteSeconds(d1), sb = AbsoluteSeconds(d2);
  // Each side is floored before subtracting, so 10:59 to 11:01 is one hour.
  if (iv == "h") return static_cast<int64_t>(std::floor(sb / 3600) - std::floor(sa / 3600));
  if (iv == "n") return static_cast<int64_t>(std::floor(sb / 60) - std::floor(sa / 60));
  if (iv == "s") return static_cast<int64_t>(sb - sa);
  Raise(kErrInvalidCall);
}

int DatePart(std::string_view interval, Date d, int first_day, int first_week) {
  std::string iv = LCase(interval);
  DateParts p = SplitDate(d);
  if (iv == "yyyy") return p.year;
  if (iv == "q") return (p.month - 1) / 3 + 1;
  if (iv == "m") return p.month;
  if (iv == "d") return p.day;
  if (iv == "w") return Weekday(d, first_day);
  if (iv == "h") return p.hour;
  if (iv == "n") return p.minute;
  if (iv == "s") return p.second;
  int64_t day = DayNumber(d);
  if (iv == "y") return static_cast<int>(day - DayNumber(MakeDate(p.year, 1, 1)) + 1);
  // With first_week 1 the last days of December keep their own year's number: 2024-12-31 with
  // Sunday first is week 53.
  if (iv == "ww") {
    auto week1_start = [&](int year) {
      int64_t jan1 = DayNumber(MakeDate(year, 1, 1));
      int wd = Weekday(Date{static_cast<double>(jan1)}, first_day);  // 1..7
      // First day of the week that holds 1 January, often in the old year. For 2021, with Monday
      // first and first_week 2, wd is 5 and the start moves from 28 December to 4 January.
      int64_t start = jan1 - (wd - 1);
      if (first_week == 2 && wd > 4) start += 7;       // first week with four days
      if (first_week == 3 && wd != 1) start += 7;      // first full week
      return start;
    };
    int64_t start = week1_start(p.year);
    // Days before week 1 belong to the last week of the year before: 2021-01-01 in that setting
    // counts from 2019-12-30 and is week 53.
    if (day < start) start = week1_start(p.year - 1);
    else if (first_week != 1 && p.year < 9999 && day >= week1_start(p.year + 1)) return 1;
    return static_cast<int>((day - start) / 7 + 1);
  }
  Raise(kErrInvalidCall);
}

}  // namespace erp::vb
