// Deciphering the old password texts, character by character over the
// code points of their UTF-8 text.
#include "users/legacy_cipher.h"

#include <optional>
#include <vector>

#include "erp/vb.h"

namespace erp::kernwal::legacy {
namespace {

// Gives none as soon as a sequence is cut short or a byte does not fit its place, so Decipher
// never works on a partly decoded text.
std::optional<std::vector<char32_t>> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The lead byte counts too: with 2 bytes left and extra 2, the sequence does not fit.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
    // bytes.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Takes a signed 64-bit value so that a shift that falls below zero is seen here instead of
// wrapping.
bool Encodable(int64_t cp) { return cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// `password` is assigned only on Deciphered; any other outcome leaves it as it was.
Outcome Decipher(std::string_view text, std::string& password) {
  const std::string trimmed = vb::Trim(text);
  auto cps = CodePoints(trimmed);
  if (!cps) return Outcome::Malformed;
  const std::vector<char32_t>& s = *cps;
  if (s.size() < static_cast<size_t>(kFillers) + 1) return Outcome::TooShort;
  // 4 or 5 characters cannot hold both filler runs; exactly 6 give an empty password. This also
  // keeps `end` from falling below the start index.
  if (s.size() < 2 * static_cast<size_t>(kFillers)) return Outcome::Malformed;
  std::string out;
  const size_t end = s.size() - kFillers;
  for (size_t i = kFillers; i < end;) {
    const char32_t key = s[i++];
    if (i >= end) return Outcome::Malformed;
    int64_t code;
    if (s[i] == kMarker) {
      if (++i >= end) return Outcome::Malformed;
      // Key 'A' (65) gives 65 % 7 = 2, so '_' (95) becomes 'a' (97).
      code = static_cast<int64_t>(s[i++]) + key % kShiftDown;
    } else {
      // Key 'A' gives 65 % 10 = 5, so 'f' (102) becomes 'a' (97).
      code = static_cast<int64_t>(s[i++]) - key % kShiftUp;
    }
    if (!Encodable(code)) return Outcome::Malformed;
    Append(out, static_cast<char32_t>(code));
  }
  password = std::move(out);
  return Outcome::Deciphered;
}

}  // namespace erp::kernwal::legacy
