// The script's built-in functions, with VB's treatment of Null: the
// conversions raise "Invalid use of Null", Trim and Len hand Null back.
#include "script/builtins.h"

#include "erp/error.h"
#include "erp/object.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::script {
namespace {

// IsNull and IsEmpty look at an object's default value; an object without
// one, or Nothing, is neither.
bool TestPlain(const Variant& v, bool (Variant::*test)() const) {
  if (!v.IsObject()) return (v.*test)();
  if (!std::get<ObjectPtr>(v.raw())) return false;
  try {
    return (Plain(v).*test)();
  } catch (const RuntimeError& e) {
    if (e.number() == kErrNoMember) return false;
    throw;
  }
}

const Builtin kBuiltins[] = {
    {"CStr", 1, [](const std::vector<Variant>& a) { return Variant(Plain(a[0]).ToString()); }},
    {"CLng", 1, [](const std::vector<Variant>& a) { return Variant(Plain(a[0]).ToLong()); }},
    {"CDbl", 1, [](const std::vector<Variant>& a) { return Variant(Plain(a[0]).ToDouble()); }},
    {"CInt", 1, [](const std::vector<Variant>& a) { return Variant(Plain(a[0]).ToInteger()); }},
    {"Trim", 1,
     [](const std::vector<Variant>& a) {
       Variant v = Plain(a[0]);
       return v.IsNull() ? v : Variant(vb::Trim(v.ToString()));
     }},
    {"Len", 1,
     [](const std::vector<Variant>& a) {
       Variant v = Plain(a[0]);
       return v.IsNull() ? v : Variant(static_cast<int32_t>(vb::Len(v.ToString())));
     }},
    {"IsNull", 1, [](const std::vector<Variant>& a) { return Variant(TestPlain(a[0], &Variant::IsNull)); }},
    {"IsEmpty", 1, [](const std::vector<Variant>& a) { return Variant(TestPlain(a[0], &Variant::IsEmpty)); }},
    {"TypeName", 1, [](const std::vector<Variant>& a) { return Variant(a[0].TypeName()); }},
    {"CreateObject", 1, [](const std::vector<Variant>& a) { return Variant(CreateObject(Plain(a[0]).ToString())); }},
};

}  // namespace

Variant Plain(const Variant& v) { return v.IsObject() ? v.ToObject()->DefaultValue() : v; }

const Builtin* FindBuiltin(std::string_view name) {
  std::string key = Lower(name);
  for (const Builtin& b : kBuiltins)
    if (Lower(b.name) == key) return &b;
  return nullptr;
}

}  // namespace erp::script
