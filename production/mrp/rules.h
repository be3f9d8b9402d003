// The per-value rules of the planning run: the weekly bucket calendar, the
// Sunday shift, where a requirement falls and how it is recorded, the
// open-quantity, shipped and issued rules, the usage per assembly, the
// rounding of requirements and the projected balance. Every way of
// computing a run (row by row on the result set, or over preloaded inputs)
// goes through these functions, so that both give the same values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "erp/variant.h"

namespace erp::gantor::mrp {

constexpr int kMaxBuckets = 24;

// The weekly buckets of one run: end[1..count] are Sundays seven days apart
// (end[0] is never set); bucket i holds the days after end[i-1] up to end[i],
// and bucket 1 every day before end[1] as well.
struct Calendar {
  int count = 0;
  std::array<Date, kMaxBuckets + 5> end{};
  // end[i] as "YYYY/MM/DD", the form requirement dates are compared in.
  std::array<std::string, kMaxBuckets + 5> day{};
};

// The date itself when it is a Sunday (direction 0), else the next Sunday;
// the first Sunday strictly after it (direction > 0) or strictly before it
// (direction < 0). The time of day passes unchanged.
Date ShiftToSunday(Date d, int direction);

// The number of weeks of a horizon: the days from `from` to `to` divided by
// 7, rounded up, at most 8. Below 1 the horizon is not valid (returns < 1).
int HorizonWeeks(const Variant& from, const Variant& to);

// The calendar of a horizon of `weeks` (1..8) weeks from `from`: 16 buckets
// more than the weeks. `each_end` runs once per end date after the first
// (the run lets the client's message loop run there).
template <class F>
Calendar MakeCalendar(const Variant& from, int weeks, F&& each_end);

// "YYYY/MM/DD" of a date.
std::string DayText(Date d);

// The bucket (1..count) of a requirement date given as "YYYY/MM/DD" text:
// the first whose end day is not earlier, compared as text; 0 for none.
int BucketOfDay(const Calendar& cal, const std::string& day);

// The day text a requirement is recorded on. Kind 0: the date text as it
// stands, formatted (an empty text stays empty and so falls into bucket 1).
// Any other kind: the date moved later by the part's lead time in whole
// days (halves to even) when it is above 0, else by 3 days (0, negative or
// Null); a text that is no date raises 13.
std::string RequirementDay(const std::string& date_text, const Variant& lead_time, int kind);

// What a bucket holds after a requirement of q: q added to a positive
// value, else (0, negative or Null) replaced by q.
double Recorded(const Variant& bucket, double q);

// The open quantity of a document line of quantity q settled by r (a SUM,
// Null when nothing matched): q - r when q > r, 0 when q <= r, q when r is
// Null; a line quantity that is not above 0 counts nothing.
double OpenQuantity(const Variant& q, const Variant& settled);

// The net quantity shipped against an order from the SUM of its shipment
// (negative) and customer-return (positive) lines: never below 0.
double NetShipped(const Variant& sum);

// The net quantity issued from the SUM of issue (negative) and return
// (positive) lines: never below 0, so returns beyond the issues raise
// nothing. Null when the SUM is Null.
Variant NetIssued(const Variant& sum);

// The part of a subcontracting order's material still to issue: its
// quantity less the net issued.
double StillToIssue(double qty, const Variant& issued_sum);

// The stock-build order line's component quantity q settled against what
// was issued to the order: q when nothing was, else q less the net issued
// when that is less than q, else 0.
double SettledMaterial(double q, const Variant& issued_sum);

// ENGQTY * (1 + WSRATE) / URATE in Variant arithmetic: 11 for URATE 0, 94
// for a Null in the formula.
double Usage(const Variant& engqty, const Variant& wsrate, const Variant& urate);

// The unit flag of a unit row's UPROPSN: 0 (whole pieces) for exactly 0,
// else 1 (three decimals); `found` false for a unit that UNITS lacks.
int UnitFlag(bool found, const Variant& upropsn);

// A requirement rounded to its unit: three decimals, halves to even (flag
// 1), or up to the next whole number with floating-point noise taken as the
// whole number it stands for (flag 0). Null raises 94.
double RoundRequirement(const Variant& req, int unit_flag);

// The running balance's start: ONHAND1 when 0 or more, else 0 (Null 94).
double OpeningBalance(const Variant& onhand1);

// The balance after a bucket: balance + ONREV + ONPOREV - REQQTY (rounded).
double NextBalance(double balance, const Variant& onrev, const Variant& onporev, double req);

// The date a scheduled quantity's material is needed: the bucket's end
// less the assembly's lead time in whole days (halves to even; Null 94).
Date StartDate(Date bucket_end, const Variant& lead_time);

// --- template ------------------------------------------------------------

template <class F>
Calendar MakeCalendar(const Variant& from, int weeks, F&& each_end) {
  Calendar cal;
  cal.count = weeks + 16;
  cal.end[1] = ShiftToSunday(from.ToDate(), 0);
  cal.day[1] = DayText(cal.end[1]);
  for (int i = 2; i <= cal.count; ++i) {
    each_end();
    cal.end[i] = ShiftToSunday(cal.end[i - 1], 1);
    cal.day[i] = DayText(cal.end[i]);
  }
  return cal;
}

}  // namespace erp::gantor::mrp
