// The per-value rules of the planning run (rules.h).
#include "rules.h"

#include <cmath>
#include <cstdio>

#include "contract/whole_number.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::gantor::mrp {

Date ShiftToSunday(Date d, int direction) {
  const int wd = vb::Weekday(d, 1);  // 1 = Sunday
  if (direction == 0) return wd == 1 ? d : vb::DateAdd("d", 8 - wd, d);
  // On a Sunday wd is 1, so this moves a full 7 days; MakeCalendar relies on that to step from one
  // bucket end to the next.
  if (direction > 0) return vb::DateAdd("d", 8 - wd, d);
  // A Sunday needs its own case, since 1 - wd would be 0 and give back the same day; a Wednesday
  // (wd 4) goes back 3.
  return vb::DateAdd("d", wd == 1 ? -7 : 1 - wd, d);
}

int HorizonWeeks(const Variant& from, const Variant& to) {
  const int64_t days = vb::DateDiff("d", from.ToDate(), to.ToDate());
  int64_t weeks = days / 7;
  // 15 days give 2 remainder 1, so 3 weeks; -3 days give 0 remainder -3 and stay at 0.
  if (days % 7 > 0) ++weeks;  // rounded up; a negative remainder rounds toward 0
  // The cap keeps MakeCalendar's count, weeks + 16, within kMaxBuckets.
  if (weeks > 8) weeks = 8;
  return static_cast<int>(weeks);
}

std::string DayText(Date d) {
  const vb::DateParts p = vb::SplitDate(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
  return buf;
}

int BucketOfDay(const Calendar& cal, const std::string& day) {
  // Zero-padded, year-first text sorts in date order, so the first match is the earliest end on or
  // after the day; an empty text sorts before every end day.
  for (int i = 1; i <= cal.count; ++i)
    if (cal.day[i] >= day) return i;
  return 0;
}

std::string RequirementDay(const std::string& date_text, const Variant& lead_time, int kind) {
  if (kind == 0) {
    if (date_text.empty()) return date_text;
    if (auto d = vb::ParseDate(date_text)) return DayText(*d);
    return date_text;  // a text that is no date is compared as it stands
  }
  const Date d = Variant(date_text).ToDate();
  double days = 3;
  // The sign is tested before rounding, so a lead time of 0.4 becomes 0 days, not the default 3;
  // 2.5 becomes 2.
  if (!lead_time.IsNull() && lead_time.ToDouble() > 0) days = vb::RoundHalfEven(lead_time.ToDouble());
  return DayText(vb::DateAdd("d", days, d));
}

double Recorded(const Variant& bucket, double q) {
  if (!bucket.IsNull() && bucket.ToDouble() > 0) return bucket.ToDouble() + q;
  return q;
}

double OpenQuantity(const Variant& q, const Variant& settled) {
  if (q.IsNull()) return 0;  // a line without a quantity is not above 0
  const double qty = q.ToDouble();
  // The negated test also turns a NaN quantity into 0.
  if (!(qty > 0)) return 0;
  if (settled.IsNull()) return qty;
  const double r = settled.ToDouble();
  return qty > r ? qty - r : 0;
}

double NetShipped(const Variant& sum) {
  if (sum.IsNull()) return 0;
  const double net = -sum.ToDouble();
  return net > 0 ? net : 0;
}

Variant NetIssued(const Variant& sum) {
  if (sum.IsNull()) return Variant::Null();
  const double net = -sum.ToDouble();
  return Variant(net > 0 ? net : 0.0);
}

double StillToIssue(double qty, const Variant& issued_sum) {
  const Variant net = NetIssued(issued_sum);
  // Not held at 0, unlike SettledMaterial: a quantity of 5 with 8 issued gives -3.
  return net.IsNull() ? qty : qty - net.ToDouble();
}

double SettledMaterial(double q, const Variant& issued_sum) {
  const Variant net = NetIssued(issued_sum);
  if (net.IsNull()) return q;
  return q > net.ToDouble() ? q - net.ToDouble() : 0;
}

double Usage(const Variant& engqty, const Variant& wsrate, const Variant& urate) {
  return vb::Div(vb::Mul(engqty, vb::Add(Variant(int16_t{1}), wsrate)), urate).ToDouble();
}

int UnitFlag(bool found, const Variant& upropsn) {
  if (found && !upropsn.IsNull() && vb::Truth(vb::Compare(upropsn, Variant(int16_t{0}), vb::Cmp::Eq))) return 0;
  return 1;
}

double RoundRequirement(const Variant& req, int unit_flag) {
  const double v = req.ToDouble();
  // A requirement of 2.1 stays 2.1 under flag 1 and becomes 3 under flag 0.
  if (unit_flag == 1) return vb::RoundHalfEven(v, 3);
  return contract::CeilWhole(v);
}

double OpeningBalance(const Variant& onhand1) {
  const double v = onhand1.ToDouble();
  return v >= 0 ? v : 0;
}

double NextBalance(double balance, const Variant& onrev, const Variant& onporev, double req) {
  // Unlike the opening balance this may fall below 0, so a shortage carries forward: 5 + 0 + 0 - 8
  // gives -3.
  return balance + onrev.ToDouble() + onporev.ToDouble() - req;
}

Date StartDate(Date bucket_end, const Variant& lead_time) {
  return vb::DateAdd("d", -vb::RoundHalfEven(lead_time.ToDouble()), bucket_end);
}

}  // namespace erp::gantor::mrp
