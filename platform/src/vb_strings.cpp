// VB's string functions on UTF-8 text: lengths and positions count
// characters (code points), not bytes.
#include <algorithm>

#include "erp/vb.h"

namespace erp::vb {
namespace {
// Gives VB's string functions on UTF-8 by turning character positions into byte offsets and back.
// ByteOf and CharsBefore do the two directions by skipping continuation bytes, and Left, Right,
// Mid and InStr build on them. Case changes touch ASCII letters alone, one byte for one, so byte
// offsets stay the same in a folded copy. Positions in Mid and InStr start at 1.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the character with zero-based index n (or the end).
size_t ByteOf(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size() && n > 0) {
    // Steps over the lead byte, then over its continuation bytes, so a cut never falls inside a
    // character of valid UTF-8.
    ++i;
    while (i < s.size() && Continuation(static_cast<unsigned char>(s[i]))) ++i;
    --n;
  }
  return i;
}

size_t CharsBefore(std::string_view s, size_t byte) {
  size_t n = 0;
  for (size_t i = 0; i < byte && i < s.size(); ++i)
    if (!Continuation(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

size_t Len(std::string_view s) { return CharsBefore(s, s.size()); }
std::string Left(std::string_view s, size_t n) { return std::string(s.substr(0, ByteOf(s, n))); }
std::string Right(std::string_view s, size_t n) {
  size_t len = Len(s);
  // Asking for the full length or more returns everything; without this test len - n would wrap
  // around.
  return n >= len ? std::string(s) : std::string(s.substr(ByteOf(s, len - n)));
}
std::string Mid(std::string_view s, size_t start, std::optional<size_t> n) {
  if (start < 1) start = 1;
  size_t b = ByteOf(s, start - 1);
  if (!n) return std::string(s.substr(b));
  // Counts from the start byte onward; a length past the end stops at the end.
  size_t e = b + ByteOf(s.substr(b), *n);
  return std::string(s.substr(b, e - b));
}

std::string LTrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}
std::string RTrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}
std::string Trim(std::string_view s) { return RTrim(LTrim(s)); }

std::string UCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}
std::string LCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Fold(c);
  return r;
}

size_t InStr(std::string_view hay, std::string_view needle, size_t start, bool text_compare) {
  if (start < 1) start = 1;
  size_t from = ByteOf(hay, start - 1);
  // An empty needle is found at start itself, even when start lies past the end.
  if (needle.empty()) return from <= hay.size() ? start : 0;
  std::string h(hay), n(needle);
  if (text_compare) { h = LCase(h); n = LCase(n); }
  size_t pos = h.find(n, from);
  // The byte offset found in the folded copy also holds in hay; 0 means not found.
  return pos == std::string::npos ? 0 : CharsBefore(hay, pos) + 1;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
  // An empty search text would match without moving forward, and the loop would not end.
  if (find.empty()) return std::string(s);
  std::string r;
  size_t i = 0;
  // Continues after each match in the source, so inserted text is not searched again.
  for (size_t p; (p = s.find(find, i)) != std::string_view::npos; i = p + find.size()) {
    r.append(s.substr(i, p - i));
    r.append(with);
  }
  r.append(s.substr(i));
  return r;
}

std::string Space(size_t n) { return std::string(n, ' '); }

int StrComp(std::string_view a, std::string_view b, bool text_compare) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so non-ASCII text sorts after ASCII, in code point order.
    unsigned char x = static_cast<unsigned char>(text_compare ? Fold(a[i]) : a[i]);
    unsigned char y = static_cast<unsigned char>(text_compare ? Fold(b[i]) : b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins the other, the shorter sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Doubles inner quotes: it's becomes 'it''s'.
std::string Quote(std::string_view s) { return "'" + Replace(s, "'", "''") + "'"; }

}  // namespace erp::vb
