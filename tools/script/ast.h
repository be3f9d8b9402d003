// The parsed form of a script: one statement per line, each holding the
// expressions it evaluates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "erp/variant.h"

namespace erp::script {

enum class ExprKind {
  Literal,   // value
  Variable,  // name, written without an argument list
  Function,  // name(args): a built-in function
  Member,    // object.name or object.name(args)
  New,       // New name
  Group,     // (operand): a value, never a variable passed by reference
  Unary,     // op operand
  Binary,    // operand op right
};

enum class Op { Neg, Plus, Not, Add, Sub, Mul, Div, Concat, Eq, Ne, Lt, Gt, Le, Ge, Is, And, Or };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  // Frees the subtree without one native stack frame per node: a chain of
  // 50,000 operands is 50,000 nodes deep.
  ~Expr() {
    std::vector<ExprPtr> pending;
    auto detach = [&pending](Expr& e) {
      if (e.operand) pending.push_back(std::move(e.operand));
      if (e.right) pending.push_back(std::move(e.right));
      for (ExprPtr& a : e.args)
        if (a) pending.push_back(std::move(a));
    };
    detach(*this);
    while (!pending.empty()) {
      ExprPtr e = std::move(pending.back());
      pending.pop_back();
      detach(*e);
    }  // each node goes with no children left
  }

  ExprKind kind = ExprKind::Literal;
  int line = 0;
  Variant value;
  std::string name;
  ExprPtr operand;            // Member: the object; Group, Unary, Binary: the (left) operand
  ExprPtr right;              // Binary
  Op op = Op::Add;
  std::vector<ExprPtr> args;  // Function, Member; a null entry is an argument left empty
  bool has_args = false;      // Member: written with an argument list
};

enum class StmtKind {
  Let,   // target = value
  Set,   // Set target = value
  Call,  // Call target, or a bare call: target is the call
  Print,
};

// One piece of a Print list: an expression, or a separator ("," or ";").
struct PrintPart {
  ExprPtr expr;
  char separator = 0;
};

struct Stmt {
  StmtKind kind = StmtKind::Call;
  int line = 0;
  ExprPtr target;
  ExprPtr value;
  std::vector<PrintPart> print;
};

using Program = std::vector<Stmt>;

}  // namespace erp::script
