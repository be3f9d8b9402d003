// The check of a user's row filter before a Read joins it.
#include "row_filter.h"

#include "erp/data/client_text.h"

namespace erp::contract {

void CheckRowFilter(std::string_view filter_expression) {
  std::string_view stored = filter_expression;
  if (stored.size() >= 2 && stored.front() == '(' && stored.back() == ')')
    stored = stored.substr(1, stored.size() - 2);
  // When the stored text is one condition, so is that text in parentheses.
  data::CheckSearchCondition(stored);
}

}  // namespace erp::contract
