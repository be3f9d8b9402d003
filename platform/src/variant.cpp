// Variant conversions with VB's rules.
#include "erp/variant.h"

#include <cmath>
#include <limits>

#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"

namespace erp {

Currency Currency::FromDouble(double d) {
  double s = vb::RoundHalfEven(d * 10000.0);
  // The scaled value must lie strictly inside plus or minus 2^63 before the cast to int64_t. The
  // test is negated so that a NaN, which fails any comparison, raises as well.
  if (!(std::fabs(s) < 9.2233720368547758e18)) Raise(kErrOverflow);
  return Currency{static_cast<int64_t>(s)};
}

// Whole numbers beyond 32 bits are held as Double: 3000000000 becomes 3000000000.0. Past 2^53 that
// form can lose low digits.
Variant::Variant(int64_t i) {
  if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
    v_ = static_cast<int32_t>(i);
  else
    v_ = static_cast<double>(i);
}

VarType Variant::type() const {
  // The case numbers are positions in v_'s list of alternatives, so a change of order there has to
  // be matched here.
  switch (v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Error;
    case 3: return VarType::Boolean;
    case 4: return VarType::Integer;
    case 5: return VarType::Long;
    case 6: return VarType::Single;
    case 7: return VarType::Double;
    case 8: return VarType::Currency;
    case 9: return VarType::Date;
    case 10: return VarType::String;
    default: return VarType::Object;
  }
}

// Boolean counts as a number, while a Date or a text of digits does not.
bool Variant::IsNumber() const {
  switch (type()) {
    case VarType::Boolean: case VarType::Integer: case VarType::Long:
    case VarType::Single: case VarType::Double: case VarType::Currency: return true;
    default: return false;
  }
}

std::string Variant::ToString() const {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(NullValue) const { Raise(kErrInvalidNull); }
    std::string operator()(MissingValue) const { return "Error 448"; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int16_t i) const { return std::to_string(i); }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return vb::FormatSingle(f); }
    std::string operator()(double d) const { return vb::FormatDouble(d); }
    std::string operator()(Currency c) const { return vb::FormatCurrency(c); }
    std::string operator()(Date d) const { return vb::FormatDate(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ObjectPtr& o) const {
      if (!o) Raise(kErrObjectNotSet);
      // The default member of the data layer's Field is its value.
      return o->DefaultValue().ToString();
    }
  };
  return std::visit(V{}, v_);
}

double Variant::ToDouble() const {
  struct V {
    double operator()(std::monostate) const { return 0; }
    double operator()(NullValue) const { Raise(kErrInvalidNull); }
    double operator()(MissingValue) const { Raise(kErrTypeMismatch); }
    // True is -1, so True + 1 gives 0.
    double operator()(bool b) const { return b ? -1 : 0; }
    double operator()(int16_t i) const { return i; }
    double operator()(int32_t i) const { return i; }
    double operator()(float f) const { return f; }
    double operator()(double d) const { return d; }
    double operator()(Currency c) const { return c.ToDouble(); }
    double operator()(Date d) const { return d.serial; }
    double operator()(const std::string& s) const {
      // The whole text has to read as a number: "1,234.5" gives 1234.5, while "12x" raises a type
      // mismatch.
      if (auto n = vb::ParseNumber(s)) return *n;
      Raise(kErrTypeMismatch);
    }
    double operator()(const ObjectPtr& o) const {
      if (!o) Raise(kErrObjectNotSet);
      return o->DefaultValue().ToDouble();
    }
  };
  return std::visit(V{}, v_);
}

float Variant::ToSingle() const {
  double d = ToDouble();
  // Tested before the cast, because narrowing a double outside float's range is undefined.
  if (std::fabs(d) > std::numeric_limits<float>::max()) Raise(kErrOverflow);
  return static_cast<float>(d);
}

int32_t Variant::ToLong() const {
  if (auto p = std::get_if<int32_t>(&v_)) return *p;
  if (auto p = std::get_if<int16_t>(&v_)) return *p;
  // Rounding comes before the range test, so 2147483647.4 still fits and 2147483647.5 overflows.
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  double d = vb::RoundHalfEven(ToDouble());
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) Raise(kErrOverflow);
  return static_cast<int32_t>(d);
}

int16_t Variant::ToInteger() const {
  double d = vb::RoundHalfEven(ToDouble());
  if (!(d >= -32768.0 && d <= 32767.0)) Raise(kErrOverflow);
  return static_cast<int16_t>(d);
}

bool Variant::ToBool() const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  // The words are tried first, in any case. Other text has to be a number: "2" is true, "0" is
  // false and "yes" raises a type mismatch.
  if (auto p = std::get_if<std::string>(&v_)) {
    if (vb::IEquals(*p, "True")) return true;
    if (vb::IEquals(*p, "False")) return false;
  }
  return ToDouble() != 0;
}

Currency Variant::ToCurrency() const {
  // Returned as stored, since a trip through double could drop digits of a large amount.
  if (auto p = std::get_if<Currency>(&v_)) return *p;
  return Currency::FromDouble(ToDouble());
}

Date Variant::ToDate() const {
  if (auto p = std::get_if<Date>(&v_)) return *p;
  if (IsNull()) Raise(kErrInvalidNull);
  if (auto p = std::get_if<std::string>(&v_)) {
    // Text is read as a date and not as a serial, so "45000" raises a type mismatch although the
    // number 45000 converts.
    if (auto d = vb::ParseDate(*p)) return *d;
    Raise(kErrTypeMismatch);
  }
  if (IsObject()) return ToObject()->DefaultValue().ToDate();
  // Numbers are taken as serials: 1.5 is noon on 1899-12-31.
  return Date{ToDouble()};
}

ObjectPtr Variant::ToObject() const {
  if (auto p = std::get_if<ObjectPtr>(&v_)) {
    // Nothing and Empty both report an object that is not set; other kinds report that an object
    // is required.
    if (!*p) Raise(kErrObjectNotSet);
    return *p;
  }
  if (IsEmpty()) Raise(kErrObjectNotSet);
  Raise(kErrObjectRequired);
}

std::string Variant::TypeName() const {
  switch (type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Error: return "Error";
    case VarType::Boolean: return "Boolean";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    default: {
      // An object is named by its own class, without looking at its default value.
      auto& o = std::get<ObjectPtr>(v_);
      return o ? std::string(o->ClassName()) : "Nothing";
    }
  }
}

}  // namespace erp
