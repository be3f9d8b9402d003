// The declared sizes of text columns, for a backend whose text type carries
// none (PostgreSQL's citext has no length). The data layer knows no tables:
// whoever builds in the system's schema sets the lookup when it loads, and a
// result column read from a table takes its DefinedSize from the answer.
#pragma once

#include <cstdint>
#include <string_view>

namespace erp::data {

// What a lookup answers for a memo column (its DefinedSize is the memo size).
inline constexpr int32_t kMemoTextSize = -1;

// The declared size of `column` of `table` (names as the database reports
// them, in any case): the length of a text column, kMemoTextSize for a memo,
// 0 for any other column or one the lookup does not know.
using TextSizeLookup = int32_t (*)(std::string_view table, std::string_view column);

// Sets the process's lookup. Every library that builds in the schema sets
// one when it loads, and all of them answer alike: the last one set is used.
void SetTextSizeLookup(TextSizeLookup lookup);

// The declared size by the lookup set, or 0 when none is set.
int32_t DeclaredTextSize(std::string_view table, std::string_view column);

}  // namespace erp::data
