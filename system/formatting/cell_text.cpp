// Number and date texts of the grid formatting. Numbers are taken in their
// 15-significant-digit decimal form, as the platform writes them, and
// rounded on those digits, so that 1.123456789 rounds to 1.12345679 and not
// by the binary value's tail.
#include "formatting/cell_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "erp/error.h"
#include "erp/vb.h"

namespace erp::kernwal::format {
namespace {

// |v| as its 15 significant digits without trailing zeros, and the place of
// the decimal point counted from the first digit (digits "25", point 0 is .25).
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal ToDecimal(double v) {
  Decimal d;
  if (v == 0) return d;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
  d.point = std::atoi(e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace

int DecimalPlaces(double v) {
  const Decimal d = ToDecimal(v);
  const int places = static_cast<int>(d.digits.size()) - d.point;
  return places > 0 ? places : 0;
}

std::string OptionalDigits(double v, int decimals) {
  const Decimal d = ToDecimal(v);
  // Whole and fractional digits, the fraction padded to decimals + 1 places.
  std::string whole, frac;
  for (int i = 0; i < d.point; ++i) whole.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
  for (int i = d.point; static_cast<int>(frac.size()) < decimals + 1; ++i)
    frac.push_back(i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
  const bool up = frac.back() >= '5';
  frac.pop_back();
  if (up) {
    // Carry through the fraction into the whole part.
    std::string all = whole + frac;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0 && all[i] == '9'; --i) all[i] = '0';
    if (i >= 0) ++all[i];
    else all.insert(all.begin(), '1');
    whole = all.substr(0, all.size() - frac.size());
    frac = all.substr(all.size() - frac.size());
  }
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? "" : whole.substr(lead);
  if (whole.empty() && frac.empty()) return "0";
  std::string out = v < 0 ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

std::optional<std::string> NumberCell(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::optional<double> parsed = vb::ParseNumber(text);
  if (!parsed) Raise(kErrTypeMismatch);
  const double v = *parsed;
  if (v == std::trunc(v)) return std::nullopt;
  if (DecimalPlaces(v) <= 8) return OptionalDigits(v, 7);
  // More than 8 decimals: 8 of them, and a zero before the decimal point of
  // a value under 1 in size (after the sign of a negative one).
  std::string t = OptionalDigits(v, 8);
  const bool negative = !t.empty() && t[0] == '-';
  const size_t start = negative ? 1 : 0;
  if (t.size() > start && t[start] == '.') t.insert(t.begin() + static_cast<std::ptrdiff_t>(start), '0');
  return t;
}

std::optional<std::string> DateCell(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::optional<Date> d = vb::ParseDate(text);
  if (!d) return std::nullopt;
  const vb::DateParts p = vb::SplitDate(*d);
  char buf[32];
  if (p.hour == 0 && p.minute == 0)
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.year, p.month, p.day);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
  return std::string(buf);
}

}  // namespace erp::kernwal::format
