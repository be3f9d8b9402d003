// Business keys compared as the database compares them.
//
// Part, department, order, assembly, transaction, unit, employee, customer
// and supplier numbers are text columns that the database compares without
// regard to letter case: 'd1' = 'D1'. The one folding rule of the system is
// ASCII only: the letters A-Z fold to a-z and every other byte, every
// non-ASCII letter included, compares as itself (SQLite's NOCASE and LIKE
// do exactly this; on PostgreSQL, citext does it in a database whose ctype
// is C). Ordering compares the folded bytes, as both engines order such keys.
//
// Every in-memory map, set, sort or merge that stands in for a WHERE, JOIN or
// GROUP BY comparison of a statement keys its entries with these functors, so
// that it groups and finds rows as the statement would. A map keeps the
// spelling of the first key it was given: the first row a statement returns,
// or the master row when the caller inserts that first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace erp::contract {

// The folded form of one byte: A-Z to a-z, every other byte unchanged.
constexpr unsigned char FoldKeyByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The folded spelling of a whole key.
inline std::string FoldKey(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldKeyByte(static_cast<unsigned char>(c)));
  return out;
}

// True when the database would find a = b.
inline bool KeyEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldKeyByte(static_cast<unsigned char>(a[i])) != FoldKeyByte(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// <0, 0 or >0 as the database orders a against b.
inline int KeyCompare(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldKeyByte(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldKeyByte(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// FNV-1a over the folded bytes: keys that compare equal hash alike.
inline size_t KeyHashOf(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ FoldKeyByte(c)) * 1099511628211ull;
  return static_cast<size_t>(h);
}

// Transparent functors, so lookups take a string_view without a copy.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return KeyHashOf(s); }
};
struct KeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return KeyEquals(a, b); }
};
struct KeyLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return KeyCompare(a, b) < 0; }
};

template <class V>
using KeyMap = std::unordered_map<std::string, V, KeyHash, KeyEqual>;
using KeySet = std::unordered_set<std::string, KeyHash, KeyEqual>;
template <class V>
using KeyOrderedMap = std::map<std::string, V, KeyLess>;
using KeyOrderedSet = std::set<std::string, KeyLess>;

}  // namespace erp::contract
