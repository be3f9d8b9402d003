// VB's Collection: a 1-based ordered list of Variants with optional text
// keys (compared ignoring case), as the field-name and field-value
// collections and the find result use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "erp/object.h"

namespace erp {

class Collection : public Dispatchable<Collection> {
 public:
  static void Describe(ClassBuilder<Collection>& b);
  static std::shared_ptr<Collection> New() { return std::make_shared<Collection>(); }
  Collection() = default;
  ~Collection() override;  // frees a chain of nested collections without deep recursion

  // before/after are 1-based positions or keys, as VB takes them.
  void Add(Variant item, const Variant& key = Variant(), const Variant& before = Variant(),
           const Variant& after = Variant());
  Variant& Item(const Variant& index);   // raises 9 (position) or 5 (key)
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Remove(const Variant& index);
  void Clear() { items_.clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  Variant& at(size_t zero_based) { return items_[zero_based].value; }
  const Variant& at(size_t zero_based) const { return items_[zero_based].value; }

  struct Entry { Variant value; std::optional<std::string> key; };

 private:
  size_t Position(const Variant& index) const;  // zero-based
  std::vector<Entry> items_;
};

// The Collection held by a Variant, or raises 13.
std::shared_ptr<Collection> AsCollection(const Variant& v);

}  // namespace erp
