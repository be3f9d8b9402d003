// LIKE as Jet evaluates it, in place of SQLite's like(): a number is matched
// by its text as VB writes it ("10", "2.5"), not by SQLite's text of a real
// ("10.0"), so that the find dialog's "QTY Like 10" and "UPRICE Like '%0%'"
// find what they find on Jet. Texts (dates among them, stored in their
// canonical text) and integers match by their own text. Matching is SQLite's
// own: '%' and '_' wildcards, case-insensitive for ASCII, an optional
// single-character ESCAPE.
//
// Overriding like() costs SQLite's LIKE-prefix index optimisation, which it
// keeps for its built-in function only.
#include <string>

#include "erp/vb.h"
#include "sqlite_functions.h"

namespace erp::data {
namespace {

// The text of an operand, or null for Null. `buffer` holds a number's text.
const char* OperandText(sqlite3_value* v, std::string& buffer) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_FLOAT:
      buffer = vb::FormatDouble(sqlite3_value_double(v));
      return buffer.c_str();
    default:
      return reinterpret_cast<const char*>(sqlite3_value_text(v));
  }
}

// The code point of a text that is exactly one UTF-8 character, or -1.
long SingleCharacter(const unsigned char* s) {
  if (!s || !*s) return -1;
  unsigned char c = s[0];
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return -1;
  long cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  return s[extra + 1] == 0 ? cp : -1;
}

// like(pattern, value) and like(pattern, value, escape): SQLite calls it
// for "value LIKE pattern [ESCAPE escape]".
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string pattern_buffer, value_buffer;
  const char* pattern = OperandText(argv[0], pattern_buffer);
  const char* value = OperandText(argv[1], value_buffer);
  if (!pattern || !value) return;  // Null
  const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  const size_t pattern_bytes =
      pattern_buffer.empty() ? static_cast<size_t>(sqlite3_value_bytes(argv[0])) : pattern_buffer.size();
  if (pattern_bytes > static_cast<size_t>(limit)) {
    sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    return;
  }
  unsigned int escape = 0;
  if (argc == 3) {
    const auto* e = sqlite3_value_text(argv[2]);
    if (!e) return;  // Null
    long cp = SingleCharacter(e);
    if (cp < 0) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = static_cast<unsigned int>(cp);
  }
  sqlite3_result_int(ctx, sqlite3_strlike(pattern, value, escape) == 0);
}

}  // namespace

void RegisterJetLike(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (int args : {2, 3}) sqlite3_create_function_v2(db, "like", args, flags, nullptr, Like, nullptr, nullptr, nullptr);
}

}  // namespace erp::data
