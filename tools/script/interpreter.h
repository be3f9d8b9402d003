// The script host's interpreter: parses a whole script, then runs its
// statements in order against late-bound objects, writing Print output to
// a stream. Variables need no declaration, hold any Variant and keep their
// values from one Run to the next.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "erp/object.h"
#include "script/ast.h"
#include "script/failure.h"

namespace erp::script {

class Interpreter {
 public:
  explicit Interpreter(std::ostream& out) : out_(out) {}

  // Runs a script; nothing when it ran to its end, else what stopped it.
  // A syntax error anywhere stops it before its first statement runs.
  std::optional<Failure> Run(std::string_view source);

  // A variable's value (Empty when never assigned).
  Variant Value(std::string_view name) const;

 private:
  void Execute(const Stmt& s);
  void Print(const std::vector<PrintPart>& parts);
  void Assign(const Expr& target, Variant value, CallKind kind);
  Variant Eval(const Expr& e);
  Variant CallMember(const Expr& e, CallKind kind);
  // Calls the member on the object the target holds.
  Variant Invoke(const Expr& member, const Variant& target, CallKind kind);
  Variant CallFunction(const Expr& e);
  Args EvalArgs(const std::vector<ExprPtr>& exprs);
  void WriteBack(const std::vector<ExprPtr>& exprs, const Args& args);

  std::ostream& out_;
  std::unordered_map<std::string, Variant> vars_;  // by lower-case name
};

}  // namespace erp::script
