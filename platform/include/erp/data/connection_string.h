// The ADO connection string: "key=value;" pairs, keys compared ignoring
// case, values optionally in double quotes so that they may hold ';' (a
// doubled quote inside stands for one). A malformed string raises a clear
// run-time error instead of being half-read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace erp::data {

class ConnectionString {
 public:
  // Raises kDbOther with a text naming the fault when the string is malformed.
  static ConnectionString Parse(std::string_view text);

  // The value of a key (any case), the last one when a key repeats.
  std::optional<std::string> Get(std::string_view key) const;
  bool Has(std::string_view key) const { return Get(key).has_value(); }
  // A boolean key: "true", "yes", "1" (any case) are true.
  bool Flag(std::string_view key) const;
  // The pairs as written, keys lower-cased, in order.
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace erp::data
