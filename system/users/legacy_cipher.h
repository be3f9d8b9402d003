// The reversible cipher that USERALL.PSW held before passwords were stored
// as hashes. Databases made then still hold such texts, so they are still
// deciphered, for login and for CSystem.UnSecret; nothing enciphers this way
// any more.
//
// A text is kFillers filler characters, one group per password character,
// and kFillers filler characters. A group is a key character K and the
// password character shifted up by K mod kShiftUp, or K, the marker and the
// password character shifted down by K mod kShiftDown. Filler and key
// characters lie in kLowest..kHighest and are never quotes; characters are
// Unicode code points.
#pragma once

#include <string>
#include <string_view>

namespace erp::kernwal::legacy {

inline constexpr int kFillers = 3;
inline constexpr char32_t kLowest = U'0';
inline constexpr char32_t kHighest = U'z';
inline constexpr char32_t kShiftUp = 10;
inline constexpr char32_t kShiftDown = 7;
// Outside the filler range, and above every up-shifted character (which
// never passes kHighest), so a group's second character is never taken for it.
inline constexpr char32_t kMarker = 0x7F;

enum class Outcome {
  Deciphered,  // `password` holds the password
  TooShort,    // fewer than kFillers + 1 characters: not enciphered, left as it is
  Malformed,   // not a text of this form
};

// Deciphers a text (blanks at either end ignored).
Outcome Decipher(std::string_view text, std::string& password);

}  // namespace erp::kernwal::legacy
