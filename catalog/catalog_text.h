// One text member of a catalog class and the language rule that picks the
// text a member answers for a given language key.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// A row of a text table: the member name, its English and Simplified
// Chinese texts, and whether the member has one text shared by every
// language that has texts at all (the about box's contact data).
struct CatalogText {
  std::string_view member;
  std::u8string_view english;
  std::u8string_view chinese;
  bool one_text_for_all = false;
};

// The language keys the catalog knows. They are compared exactly: case and
// blanks count, so "unicode" or "Unicode " select no text.
inline constexpr std::string_view kEnglishKey = "Unicode";
inline constexpr std::string_view kChineseKey = "GB2312";
inline constexpr std::string_view kTraditionalKey = "BIG5";

// The text that `row` answers under `language`: English for "Unicode",
// Simplified Chinese for "GB2312", empty for any other key. A shared-text
// row answers its text for "Unicode", "GB2312" and "BIG5".
std::string TextFor(const CatalogText& row, std::string_view language);

}  // namespace tessaly
