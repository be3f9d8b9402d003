// Variant: the VB-like value that crosses every late-bound call, every field
// collection and every recordset field. It holds one of the kinds VB has
// (Empty, Null, Boolean, Integer, Long, Single, Double, Currency, Date,
// String, Object) and converts between them with VB's rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace erp {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// VB's VarType numbers.
enum class VarType : uint16_t {
  Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5,
  Currency = 6, Date = 7, String = 8, Object = 9, Error = 10, Boolean = 11,
};

// Currency: a fixed-point number with four decimals, held as ten-thousandths.
struct Currency {
  int64_t scaled = 0;
  static Currency FromDouble(double d);  // rounds half to even at the fourth decimal
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// Date: days since 1899-12-30, with the time of day as the fraction, as VB.
struct Date {
  double serial = 0;
  friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
};

struct NullValue { friend bool operator==(NullValue, NullValue) { return true; } };
// An optional argument that the caller left out (VB's "Missing").
struct MissingValue { friend bool operator==(MissingValue, MissingValue) { return true; } };

class Variant {
 public:
  Variant() = default;
  Variant(NullValue) : v_(NullValue{}) {}
  Variant(MissingValue) : v_(MissingValue{}) {}
  Variant(bool b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t i) : v_(i) {}
  Variant(int64_t i);   // Long when it fits, else Double
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(Date d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  // Made in place: a text read from a result is built once, not built and moved.
  Variant(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
  Variant(const char* s) : v_(std::in_place_type<std::string>, s) {}
  Variant(ObjectPtr o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Variant(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

  static Variant Null() { return Variant(NullValue{}); }
  static Variant Missing() { return Variant(MissingValue{}); }

  VarType type() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const { return std::holds_alternative<NullValue>(v_); }
  bool IsMissing() const { return std::holds_alternative<MissingValue>(v_); }
  bool IsObject() const { return std::holds_alternative<ObjectPtr>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsNumber() const;  // Boolean, Integer, Long, Single, Double, Currency
  bool IsDate() const { return std::holds_alternative<Date>(v_); }

  // Conversions with VB's rules; they raise 13 (type mismatch), 94 (invalid
  // use of Null) or 6 (overflow) as VB does.
  std::string ToString() const;   // CStr
  double ToDouble() const;        // CDbl
  float ToSingle() const;         // CSng
  int32_t ToLong() const;         // CLng (banker's rounding)
  int16_t ToInteger() const;      // CInt (banker's rounding)
  bool ToBool() const;            // CBool
  Currency ToCurrency() const;    // CCur
  Date ToDate() const;            // CDate
  ObjectPtr ToObject() const;     // raises 424 for a non-object, 91 for Nothing

  // The object held, cast to T, or null when it holds another kind.
  template <class T>
  std::shared_ptr<T> As() const {
    if (auto p = std::get_if<ObjectPtr>(&v_)) return std::dynamic_pointer_cast<T>(*p);
    return nullptr;
  }

  // VB's TypeName.
  std::string TypeName() const;

  const auto& raw() const { return v_; }
  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, NullValue, MissingValue, bool, int16_t, int32_t, float, double,
               Currency, Date, std::string, ObjectPtr>
      v_;
};

inline const Variant kNull = Variant::Null();
inline const Variant kEmpty = Variant();

}  // namespace erp
