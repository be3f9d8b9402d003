// Dense numbers for the keys of a close period's lines (parts, departments,
// references), matched as the database matches them, without regard to
// case. The period read numbers each line's keys once and then sums into
// vectors by number: a quarter of a million lines hashed every key into
// several maps before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/key.h"

namespace erp::hodrin {

class KeyNumbers {
 public:
  // The number of `key` (the next free one for a key not seen before), and
  // whether it is new.
  std::pair<uint32_t, bool> Number(std::string_view key) {
    // Lines come in runs of one transaction: the previous key, byte for
    // byte, is the commonest.
    if (last_ < names_.size() && names_[last_] == key) return {last_, false};
    if (auto it = numbers_.find(key); it != numbers_.end()) return {last_ = it->second, false};
    last_ = static_cast<uint32_t>(names_.size());
    numbers_.emplace(std::string(key), last_);
    names_.emplace_back(key);
    return {last_, true};
  }
  std::optional<uint32_t> Find(std::string_view key) const {
    auto it = numbers_.find(key);
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
  }
  // A key as it was first spelled.
  const std::string& Name(uint32_t number) const { return names_[number]; }
  const std::vector<std::string>& names() const { return names_; }
  size_t size() const { return names_.size(); }

 private:
  contract::KeyMap<uint32_t> numbers_;
  std::vector<std::string> names_;
  uint32_t last_ = UINT32_MAX;
};

}  // namespace erp::hodrin
