// The script lexer.
#include "script/lexer.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "erp/object.h"
#include "erp/vb.h"
#include "script/failure.h"

namespace erp::script {
namespace {

// Turns script text into tokens in one forward pass. Each turn of the loop looks at one character,
// lets the matching branch consume the whole token and move the index past it, and starts again.
// Line ends become tokens because statements end there, while blanks survive only as a flag on the
// token that follows. Comments leave nothing behind, and the first malformed token throws
// SyntaxError with its line, so no partial list is returned.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer literal is an Integer when it fits, else a Long, else a
// Double, as VB types its constants.
Variant NumberValue(std::string_view text, bool integral, int line) {
  if (integral) {
    int64_t n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && p == text.data() + text.size()) {
      if (n <= 32767) return Variant(static_cast<int16_t>(n));
      // 32767 stays an Integer, while 32768 takes this path. Digits too many for 64 bits make
      // from_chars fail, and the text is then read again as a Double below.
      return Variant(n);  // Long when it fits, else Double
    }
  }
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || p != text.data() + text.size())
    throw SyntaxError(line, "Syntax error: invalid number " + std::string(text));
  return Variant(d);
}

}  // namespace

std::vector<Token> Lex(std::string_view src) {
  std::vector<Token> out;
  int line = 1;
  size_t i = 0;
  if (src.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a UTF-8 byte order mark
  // Set by blanks and cleared by each push, so a token knows whether a blank stood directly before
  // it.
  bool space = false;
  auto at_line_start = [&] { return out.empty() || out.back().kind == Tok::NewLine; };
  auto push = [&](Tok kind, std::string text, Variant value = Variant()) {
    out.push_back(Token{kind, std::move(text), std::move(value), line, space});
    space = false;
  };
  auto skip_to_line_end = [&] {
    while (i < src.size() && src[i] != '\n') ++i;
  };

  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') {
      // Pushed before the count goes up, so the token carries the number of the line it ends.
      push(Tok::NewLine, "\n");
      ++line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      space = true;
      ++i;
      continue;
    }
    if (c == '\'') {
      skip_to_line_end();
      continue;
    }
    if (IsWordStart(c)) {
      size_t start = i;
      while (i < src.size() && IsWordChar(src[i])) ++i;
      std::string word(src.substr(start, i - start));
      // Only a whole word that opens a line starts a comment: "Remark" is an ordinary word, and so
      // is "rem" after another token.
      if (at_line_start() && Lower(word) == "rem") {
        skip_to_line_end();
        continue;
      }
      push(Tok::Word, std::move(word));
      continue;
    }
    if (IsDigit(c)) {
      size_t start = i;
      bool integral = true;
      while (i < src.size() && IsDigit(src[i])) ++i;
      // The point belongs to the number only when a digit follows; in "1.x" it is left to become
      // an operator token.
      if (i < src.size() && src[i] == '.' && i + 1 < src.size() && IsDigit(src[i + 1])) {
        integral = false;
        ++i;
        while (i < src.size() && IsDigit(src[i])) ++i;
      }
      // The index moves past the "e" only once an exponent digit is found. "2e-3" is one number,
      // while "2e" leaves the "e" in place for the check below to reject.
      if (i < src.size() && (src[i] == 'e' || src[i] == 'E')) {
        size_t j = i + 1;
        if (j < src.size() && (src[j] == '+' || src[j] == '-')) ++j;
        if (j < src.size() && IsDigit(src[j])) {
          integral = false;
          i = j;
          while (i < src.size() && IsDigit(src[i])) ++i;
        }
      }
      std::string_view text = src.substr(start, i - start);
      if (i < src.size() && IsWordChar(src[i]))
        throw SyntaxError(line, "Syntax error: invalid number " + std::string(src.substr(start, i + 1 - start)));
      push(Tok::Literal, std::string(text), NumberValue(text, integral, line));
      continue;
    }
    if (c == '"') {
      std::string s;
      ++i;
      for (;;) {
        if (i >= src.size() || src[i] == '\n') throw SyntaxError(line, "Syntax error: unterminated string");
        // A doubled quote stands for one quote and does not end the string: "a""b" holds a"b.
        if (src[i] == '"') {
          if (i + 1 < src.size() && src[i + 1] == '"') {
            s += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        s += src[i++];
      }
      push(Tok::Literal, "\"" + s + "\"", Variant(s));
      continue;
    }
    if (c == '#') {
      // Stopping at a line end as well keeps a date on one line, so a stray # cannot pair with one
      // further down.
      size_t close = src.find_first_of("#\n", i + 1);
      if (close == std::string_view::npos || src[close] != '#')
        throw SyntaxError(line, "Syntax error: unterminated date literal");
      std::string_view body = src.substr(i + 1, close - i - 1);
      auto d = vb::ParseDate(body);
      if (!d) throw SyntaxError(line, "Syntax error: invalid date literal #" + std::string(body) + "#");
      i = close + 1;
      push(Tok::Literal, "#" + std::string(body) + "#", Variant(*d));
      continue;
    }
    if (c == '<' || c == '>') {
      std::string op(1, c);
      if (i + 1 < src.size() && (src[i + 1] == '=' || (c == '<' && src[i + 1] == '>'))) op += src[i + 1];
      i += op.size();
      push(Tok::Op, op);
      continue;
    }
    if (std::string_view("()=,.+-*/&;").find(c) != std::string_view::npos) {
      ++i;
      push(Tok::Op, std::string(1, c));
      continue;
    }
    throw SyntaxError(line, std::string("Syntax error: unexpected character '") + c + "'");
  }
  // Added even when the source already ends in a line break, so the last statement always has a
  // NewLine after it and an empty script still gives NewLine, End.
  push(Tok::NewLine, "\n");
  push(Tok::End, "");
  return out;
}

}  // namespace erp::script
