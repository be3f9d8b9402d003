// The language rule of the catalog: which text a member gives for a key.
#include "catalog_text.h"

namespace tessaly {
namespace {

std::string ToString(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace

std::string TextFor(const CatalogText& row, std::string_view language) {
  if (row.one_text_for_all) {
    bool has_text = language == kEnglishKey || language == kChineseKey || language == kTraditionalKey;
    return has_text ? ToString(row.english) : std::string();
  }
  if (language == kEnglishKey) return ToString(row.english);
  if (language == kChineseKey) return ToString(row.chinese);
  return std::string();
}

}  // namespace tessaly
