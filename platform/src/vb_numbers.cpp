// VB's number text, "reads as a number" and rounding.
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "erp/error.h"
#include "erp/vb.h"

namespace erp::vb {

namespace {
// %G with VB's precision: exponent form below 1E-4 and from 10^precision on,
// which is where VB switches too; "1E+15", "1.5E-05".
std::string FormatG(double d, int precision) {
  if (d == 0) return "0";  // also -0
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", precision, d);
  return buf;
}
}  // namespace

std::string FormatDouble(double d) { return FormatG(d, 15); }
std::string FormatSingle(float f) { return FormatG(static_cast<double>(f), 7); }

std::string FormatCurrency(Currency c) {
  int64_t v = c.scaled;
  bool neg = v < 0;
  uint64_t a = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  std::string s = std::to_string(a / 10000);
  uint64_t frac = a % 10000;
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04llu", static_cast<unsigned long long>(frac));
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return neg ? "-" + s : s;
}

std::optional<double> ParseNumber(std::string_view text) {
  size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(text[i])) ++i;
  while (n > i && blank(text[n - 1])) --n;
  if (i == n) return std::nullopt;
  std::string_view t = text.substr(i, n - i);
  // &H and &O forms
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
    int base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
    std::string digits(t.substr(2));
    char* end = nullptr;
    long long v = std::strtoll(digits.c_str(), &end, base);
    if (end && *end == 0) return static_cast<double>(v);
    return std::nullopt;
  }
  std::string clean;
  size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) clean += t[k++];
  bool digits = false, point = false;
  for (; k < t.size(); ++k) {
    char c = t[k];
    if (c >= '0' && c <= '9') { clean += c; digits = true; }
    else if (c == ',' && !point && digits) continue;  // thousands separator
    else if (c == '.' && !point) { clean += c; point = true; }
    else break;
  }
  if (!digits) return std::nullopt;
  if (k < t.size() && (t[k] == 'e' || t[k] == 'E' || t[k] == 'd' || t[k] == 'D')) {
    clean += 'e';
    ++k;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) clean += t[k++];
    bool ed = false;
    for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k) { clean += t[k]; ed = true; }
    if (!ed) return std::nullopt;
  }
  if (k != t.size()) return std::nullopt;
  double v = std::strtod(clean.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

bool IsNumeric(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return true;
    case VarType::Boolean: case VarType::Integer: case VarType::Long: case VarType::Single:
    case VarType::Double: case VarType::Currency: return true;
    case VarType::String: return ParseNumber(v.ToString()).has_value();
    default: return false;
  }
}

double RoundHalfEven(double d, int digits) {
  if (digits < 0) Raise(kErrInvalidCall);
  // Whole-number rounding (CInt, CLng, Round(x)) works on the value as it
  // is: the default rounding mode is half to even.
  if (digits == 0) return std::nearbyint(d);
  double scale = std::pow(10.0, digits);
  double x = d * scale;
  // Correct for representation error so that 2.675 with 2 digits behaves as
  // the decimal the caller wrote. The margin is a few units in the last
  // place of x, and below a half, so that a large whole number or a plain
  // fraction never counts as a half.
  double r = std::nearbyint(x);
  double diff = std::fabs(x - std::trunc(x));
  const double margin = std::min(0.25, 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(x)));
  if (std::fabs(diff - 0.5) < margin) {
    double t = std::trunc(x);
    double up = t + (x > 0 ? 1 : -1);
    r = (std::fmod(t, 2.0) == 0) ? t : up;
  }
  return r / scale;
}

double Int(double d) { return std::floor(d); }
double Fix(double d) { return std::trunc(d); }

}  // namespace erp::vb
