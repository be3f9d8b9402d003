// Splits script text into tokens: words (names and keywords alike, told
// apart by the parser), number, string and date literals, operators and
// line ends. Comments ("'" anywhere, "Rem" at the start of a line) are
// dropped here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "erp/variant.h"

namespace erp::script {

enum class Tok { Word, Literal, Op, NewLine, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;     // the word or operator as written
  Variant value;        // a literal's value
  int line = 0;
  bool space_before = false;  // decides whether "obj.M (a)" passes (a) by value
};

// Raises SyntaxError for an unterminated string or date, a date literal that
// does not read as a date, or a character the language does not use.
std::vector<Token> Lex(std::string_view source);

}  // namespace erp::script
