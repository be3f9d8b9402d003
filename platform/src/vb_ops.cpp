// VB's arithmetic, concatenation, comparison and logic on Variants, with
// Null propagation and VB's result kinds.
#include <cmath>
#include <limits>

#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"

namespace erp::vb {
namespace {

// The numeric rank of an operand: Integer < Long < Single < Double; Currency
// and Date ride apart.
enum Rank { kInt = 0, kLong = 1, kSingle = 2, kDouble = 3, kCur = 4, kDate = 5 };

// Raises a type mismatch for Null, a missing argument and text that is no number, so operators
// test for Null before they call it. Empty and Boolean rank as Integer.
Rank RankOf(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: return kInt;
    case VarType::Long: return kLong;
    case VarType::Single: return kSingle;
    case VarType::Currency: return kCur;
    case VarType::Date: return kDate;
    case VarType::String: {
      if (!ParseNumber(v.ToString())) Raise(kErrTypeMismatch);
      return kDouble;
    }
    case VarType::Object: return RankOf(v.ToObject()->DefaultValue());
    case VarType::Double: return kDouble;
    default: Raise(kErrTypeMismatch);
  }
}

// Operators unwrap objects first, so that their Null and text tests see the default value and not
// the object.
Variant Value(const Variant& v) { return v.IsObject() ? v.ToObject()->DefaultValue() : v; }

// Gives the result its kind and widens when it does not fit: Integer 30000 + 30000 becomes Long
// 60000, and a Long or Single that is too large becomes Double. Currency does not widen and raises
// an overflow.
Variant Fit(double r, Rank rank) {
  switch (rank) {
    case kInt:
      if (r >= -32768 && r <= 32767) return Variant(static_cast<int16_t>(r));
      [[fallthrough]];
    case kLong:
      if (r >= -2147483648.0 && r <= 2147483647.0) return Variant(static_cast<int32_t>(r));
      return Variant(r);
    case kSingle:
      if (std::fabs(r) <= std::numeric_limits<float>::max()) return Variant(static_cast<float>(r));
      return Variant(r);
    case kCur: return Variant(Currency::FromDouble(r));
    case kDate: return Variant(Date{r});
    default: return Variant(r);
  }
}

Rank Combine(Rank a, Rank b) {
  // Date wins over Currency, and Currency over the plain kinds.
  if (a == kDate || b == kDate) return kDate;
  if (a == kCur || b == kCur) return kCur;
  // A Single holds 24 significant bits, too few for many Longs, so the pair goes to Double.
  if ((a == kSingle && b == kLong) || (a == kLong && b == kSingle)) return kDouble;
  return a > b ? a : b;
}

// Common path of Add, Sub and Mul: unwrap, let Null through, compute in double, then fit to the
// combined rank. With keep_date false a Date result is returned as a plain Double.
template <class F>
Variant Arith(const Variant& x, const Variant& y, F f, bool keep_date) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  Rank r = Combine(RankOf(a), RankOf(b));
  if (r == kDate && !keep_date) r = kDouble;
  return Fit(f(a.ToDouble(), b.ToDouble()), r);
}
}  // namespace

Variant Add(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // Two texts are joined even when both are numbers: "1" + "2" is "12", while "1" + 2 is the
  // Double 3.
  if (a.IsString() && b.IsString()) return Variant(a.ToString() + b.ToString());
  // Empty beside text returns the text as it is; in Arith, text that is no number would raise.
  if (a.IsEmpty() && b.IsString()) return b;
  if (b.IsEmpty() && a.IsString()) return a;
  return Arith(a, b, [](double p, double q) { return p + q; }, true);
}

Variant Sub(const Variant& a, const Variant& b) {
  // Date minus Date is a number of days, while Date minus a number is still a Date.
  bool both_dates = Value(a).IsDate() && Value(b).IsDate();
  return Arith(a, b, [](double p, double q) { return p - q; }, !both_dates);
}

Variant Mul(const Variant& a, const Variant& b) {
  return Arith(a, b, [](double p, double q) { return p * q; }, false);
}

Variant Div(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  RankOf(a), RankOf(b);
  double q = b.ToDouble(), p = a.ToDouble();
  // 0 / 0 raises an overflow; any other dividend over 0 raises division by zero.
  if (q == 0) Raise(p == 0 ? kErrOverflow : kErrDivByZero);
  return Variant(p / q);
}

Variant IntDiv(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  int32_t q = b.ToLong();
  if (q == 0) Raise(kErrDivByZero);
  return Fit(static_cast<double>(a.ToLong() / q), Combine(RankOf(a), RankOf(b)) == kInt ? kInt : kLong);
}

Variant Mod(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  int32_t q = b.ToLong();
  if (q == 0) Raise(kErrDivByZero);
  // The sign follows the dividend: -7 Mod 3 is -1.
  return Fit(static_cast<double>(a.ToLong() % q), Combine(RankOf(a), RankOf(b)) == kInt ? kInt : kLong);
}

Variant Neg(const Variant& x) {
  Variant a = Value(x);
  if (a.IsNull()) return a;
  // Negating Integer -32768 gives Long 32768 through Fit.
  return Fit(-a.ToDouble(), RankOf(a));
}

Variant Concat(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  // Null spreads here when both sides are Null; a single Null joins as empty text.
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  return Variant((a.IsNull() ? std::string() : a.ToString()) + (b.IsNull() ? std::string() : b.ToString()));
}

Variant Compare(const Variant& x, const Variant& y, Cmp op, bool text_compare) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  int c;
  bool as = a.IsString(), bs = b.IsString();
  // Empty beside text, or beside another Empty, compares as empty text. Beside a number it falls
  // through to the numeric branches and counts as 0.
  if ((as || a.IsEmpty()) && (bs || b.IsEmpty())) {
    c = StrComp(a.ToString(), b.ToString(), text_compare);
  } else if (as || bs) {
    const Variant& s = as ? a : b;
    // Text against a number compares by value when it can: "10" is greater than 9.
    auto n = ParseNumber(s.ToString());
    if (n) {
      double p = as ? *n : a.ToDouble(), q = bs ? *n : b.ToDouble();
      c = p < q ? -1 : (p > q ? 1 : 0);
    } else {
      c = as ? 1 : -1;  // a number sorts before a text that is no number
    }
  } else {
    double p = a.ToDouble(), q = b.ToDouble();
    c = p < q ? -1 : (p > q ? 1 : 0);
  }
  switch (op) {
    case Cmp::Eq: return Variant(c == 0);
    case Cmp::Ne: return Variant(c != 0);
    case Cmp::Lt: return Variant(c < 0);
    case Cmp::Gt: return Variant(c > 0);
    case Cmp::Le: return Variant(c <= 0);
    default: return Variant(c >= 0);
  }
}

Variant Not(const Variant& x) {
  Variant a = Value(x);
  if (a.IsNull()) return a;
  if (a.type() == VarType::Boolean) return Variant(!a.ToBool());
  // Flips all bits for kinds other than Boolean: Not 5 is -6.
  return Variant(static_cast<int32_t>(~a.ToLong()));
}

Variant And(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) {
    const Variant& other = a.IsNull() ? b : a;
    // False decides the result whatever the Null stands for. The Boolean test limits this to a
    // real False; a numeric 0 with Null stays Null.
    if (!other.IsNull() && other.type() == VarType::Boolean && !other.ToBool()) return Variant(false);
    return Variant::Null();
  }
  if (a.type() == VarType::Boolean && b.type() == VarType::Boolean) return Variant(a.ToBool() && b.ToBool());
  // Mixed kinds work bit by bit: 6 And 3 is 2, and True acts as -1, so True And 6 is 6.
  return Variant(static_cast<int32_t>(a.ToLong() & b.ToLong()));
}

Variant Or(const Variant& x, const Variant& y) {
  Variant a = Value(x), b = Value(y);
  if (a.IsNull() || b.IsNull()) {
    const Variant& other = a.IsNull() ? b : a;
    // Mirror of And: here a Boolean True settles the result against Null.
    if (!other.IsNull() && other.type() == VarType::Boolean && other.ToBool()) return Variant(true);
    return Variant::Null();
  }
  if (a.type() == VarType::Boolean && b.type() == VarType::Boolean) return Variant(a.ToBool() || b.ToBool());
  return Variant(static_cast<int32_t>(a.ToLong() | b.ToLong()));
}

// Null and Empty count as false instead of raising; text that is neither a Boolean word nor a
// number still raises in ToBool.
bool Truth(const Variant& v) {
  Variant a = Value(v);
  return !a.IsNull() && !a.IsEmpty() ? a.ToBool() : false;
}

}  // namespace erp::vb
