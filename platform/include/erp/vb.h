// VB's built-in functions and operators as the libraries and the script host
// use them: number and date text, "reads as a number / a date", rounding,
// string functions that count characters (text is UTF-8), date arithmetic,
// and the operators with Null propagation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "erp/variant.h"

namespace erp::vb {

// --- numbers ---------------------------------------------------------------
// The plain text VB gives a number: '.' as decimal point, Double to 15 and
// Single to 7 significant digits, exponent form only where VB uses it.
std::string FormatDouble(double d);
std::string FormatSingle(float f);
std::string FormatCurrency(Currency c);

// "Reads as a number" (IsNumeric) and the value read.
std::optional<double> ParseNumber(std::string_view text);
bool IsNumeric(const Variant& v);

double RoundHalfEven(double d, int digits = 0);   // VB's Round
double Int(double d);                              // floor
double Fix(double d);                              // toward zero

// --- dates -----------------------------------------------------------------
struct DateParts { int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0; };
Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);  // raises 5 when out of range
DateParts SplitDate(Date d);
// "YYYY/MM/DD", or "YYYY/MM/DD HH:MM:SS" when the time is not midnight.
std::string FormatDate(Date d);
// "Reads as a date": "YYYY/MM/DD", "YYYY-MM-DD", "YYYY.MM.DD" or "MM/DD/YYYY",
// each optionally followed by a time "HH:MM[:SS]" with an optional AM/PM,
// or a time alone. Blanks at either end are ignored.
std::optional<Date> ParseDate(std::string_view text);
bool IsDate(const Variant& v);
Date Now();
Date Today();
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
int Weekday(Date d, int first_day = 1);  // 1 = Sunday first, as VB's default
// Intervals: "yyyy" "q" "m" "y" "d" "w" "ww" "h" "n" "s".
Date DateAdd(std::string_view interval, double number, Date d);
int64_t DateDiff(std::string_view interval, Date d1, Date d2, int first_day = 1);
int DatePart(std::string_view interval, Date d, int first_day = 1, int first_week = 1);

// --- strings (counting characters, not bytes) --------------------------------
size_t Len(std::string_view s);
std::string Left(std::string_view s, size_t n);
std::string Right(std::string_view s, size_t n);
std::string Mid(std::string_view s, size_t start, std::optional<size_t> n = std::nullopt);  // 1-based
std::string Trim(std::string_view s);   // blanks only, as VB
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
size_t InStr(std::string_view hay, std::string_view needle, size_t start = 1, bool text_compare = false);
std::string Replace(std::string_view s, std::string_view find, std::string_view with);
std::string Space(size_t n);
// StrComp: -1, 0, 1; text_compare folds case.
int StrComp(std::string_view a, std::string_view b, bool text_compare = false);
bool IEquals(std::string_view a, std::string_view b);  // case-insensitive equality

// The SQL text literal of a value: single quotes around it, every single
// quote inside it doubled.
std::string Quote(std::string_view s);

// --- operators with VB's rules -----------------------------------------------
Variant Add(const Variant& a, const Variant& b);   // numbers add, two strings concatenate
Variant Sub(const Variant& a, const Variant& b);
Variant Mul(const Variant& a, const Variant& b);
Variant Div(const Variant& a, const Variant& b);   // raises 11 on division by zero
Variant IntDiv(const Variant& a, const Variant& b);
Variant Mod(const Variant& a, const Variant& b);
Variant Neg(const Variant& a);
Variant Concat(const Variant& a, const Variant& b);  // & : Null counts as ""
// Comparison: Null when either side is Null; numbers compare as numbers, a
// number and a string compare as numbers when the string reads as one.
enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };
Variant Compare(const Variant& a, const Variant& b, Cmp op, bool text_compare = false);
Variant Not(const Variant& a);
Variant And(const Variant& a, const Variant& b);
Variant Or(const Variant& a, const Variant& b);
// The truth of a condition: Null counts as False.
bool Truth(const Variant& v);

}  // namespace erp::vb
