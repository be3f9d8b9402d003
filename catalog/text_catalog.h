// The common shape of the two catalog classes: a language key, and one
// read-only text property per row of the class's text table, declared in
// table order after `Language`.
#pragma once

#include <span>
#include <string>
#include <utility>

#include "catalog_text.h"
#include "erp/object.h"

namespace tessaly {

template <class T>
class TextCatalog : public erp::Dispatchable<T> {
 public:
  explicit TextCatalog(std::string initial_language) : language_(std::move(initial_language)) {}

  const std::string& language() const { return language_; }
  void set_language(std::string key) { language_ = std::move(key); }

 protected:
  // Declares `Language` (write, then read) and the text members. The key
  // is stored as given and tested again on every read, so a new key takes
  // effect at the next read.
  static void DescribeTexts(erp::ClassBuilder<T>& b, std::span<const CatalogText> rows) {
    b.let("Language", [](T& o, const erp::Variant& v) { o.set_language(v.ToString()); });
    b.get("Language", [](T& o, erp::Args&) { return erp::Variant(o.language()); });
    for (const CatalogText& row : rows) {
      const CatalogText* r = &row;  // rows are static tables
      b.get(std::string(row.member), [r](T& o, erp::Args&) { return erp::Variant(TextFor(*r, o.language())); });
    }
  }

 private:
  std::string language_;
};

}  // namespace tessaly
