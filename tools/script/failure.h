// What stops a script: the line it stopped on, an error number and its text.
// Syntax errors are found before anything runs; run-time errors stop the
// script at the statement that raised them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace erp::script {

// The number reported for every syntax error.
inline constexpr int32_t kErrSyntax = 1002;

struct Failure {
  int line = 0;
  int32_t number = 0;
  std::string text;
};

// "line N: error <number>: <text>", as the command prints it.
std::string Describe(const Failure& f);

// Thrown by the lexer and the parser. The message is kept whole: what()
// would end it at a NUL byte the script holds.
class SyntaxError : public std::runtime_error {
 public:
  SyntaxError(int line, const std::string& what) : std::runtime_error(what), line_(line), text_(what) {}
  int line() const { return line_; }
  const std::string& text() const { return text_; }

 private:
  int line_;
  std::string text_;
};

}  // namespace erp::script
