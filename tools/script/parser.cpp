// The script parser: recursive descent over one line per statement, with
// VB's operator precedence (* / over + - over & over comparisons and Is over Not
// over And over Or). Nesting (parentheses, argument lists, signs, Not) is
// limited, so that no input runs the parser out of stack; chains of
// operators and members are built by loops, not by recursion.
#include "script/parser.h"

#include "erp/object.h"
#include "script/failure.h"
#include "script/lexer.h"

namespace erp::script {
namespace {

// Expects the word already lowercased, since the comparison is exact. ParseStatement and
// ParsePrimary call it to keep these words from being read as variable or function names. Member
// names after "." and class names after New are not checked, so "obj.Set" parses as a member.
bool IsReserved(const std::string& lower) {
  static const char* const kWords[] = {"set", "call", "print", "rem", "new", "not", "and",
                                       "or", "is", "true", "false", "null", "empty", "nothing"};
  for (const char* w : kWords)
    if (lower == w) return true;
  return false;
}

// Levels of nesting an expression may have: far more than a script needs,
// far less than the stack holds.
constexpr int kMaxNesting = 200;

ExprPtr Make(ExprKind kind, int line) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->line = line;
  return e;
}

// Each Parse method starts at token p_ and leaves p_ on the first token it did not use. The tokens
// are never altered once stored, so references from Peek stay valid while p_ moves, and going back
// means only setting p_ to an earlier value.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // Reads statements until the End token, so the token list must finish with one. Blank lines are
  // skipped here, because ParseStatement insists on a word.
  Program ParseProgram() {
    Program program;
    while (Peek().kind != Tok::End) {
      if (Peek().kind == Tok::NewLine) {
        ++p_;
        continue;
      }
      program.push_back(ParseStatement());
      ExpectEndOfStatement();
    }
    return program;
  }

 private:
  // One level of nesting for its lifetime; past the limit, a syntax error.
  class Nested {
   public:
    explicit Nested(Parser& p) : p_(p) {
      // A constructor that throws gets no destructor call, so the count is taken back by hand
      // before Fail; otherwise depth_ would stay one too high.
      if (++p_.depth_ > kMaxNesting) {
        --p_.depth_;
        p_.Fail("expression nested more than " + std::to_string(kMaxNesting) + " levels deep");
      }
    }
    // Runs during exception unwinding as well, so depth_ is right again when ParseStatement
    // catches a SyntaxError and parses the same tokens another way.
    ~Nested() { --p_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& p_;
  };

  // Past the end this keeps returning the last token. ExpectEndOfStatement may step over End, and
  // ParseProgram still sees it and stops. The list must not be empty.
  const Token& Peek() const { return t_[p_ < t_.size() ? p_ : t_.size() - 1]; }
  bool AtOp(const char* op) const { return Peek().kind == Tok::Op && Peek().text == op; }
  bool AtKeyword(const char* kw) const { return Peek().kind == Tok::Word && Lower(Peek().text) == kw; }
  bool AtLineEnd() const { return Peek().kind == Tok::NewLine || Peek().kind == Tok::End; }

  [[noreturn]] void Fail(const std::string& what) const {
    const Token& t = Peek();
    std::string found = AtLineEnd() ? "end of line" : "'" + t.text + "'";
    throw SyntaxError(t.line, "Syntax error: " + what + ", found " + found);
  }

  void Expect(const char* op, const char* what) {
    if (!AtOp(op)) Fail(what);
    ++p_;
  }

  void ExpectEndOfStatement() {
    if (!AtLineEnd()) Fail("expected end of statement");
    ++p_;
  }

  Stmt ParseStatement() {
    Stmt s;
    s.line = Peek().line;
    if (Peek().kind != Tok::Word) Fail("expected a statement");
    std::string kw = Lower(Peek().text);
    if (kw == "set") {
      ++p_;
      s.kind = StmtKind::Set;
      // Parsed as in an expression: a blank before "(" makes no difference after Set or Call, so
      // "Call obj.M (a)" gives M its own argument list.
      s.target = ParseChain(false);
      RequireAssignable(*s.target);
      Expect("=", "expected '='");
      s.value = ParseExpr();
      return s;
    }
    if (kw == "call") {
      ++p_;
      s.kind = StmtKind::Call;
      s.target = AsCall(ParseChain(false));
      return s;
    }
    if (kw == "print") {
      ++p_;
      s.kind = StmtKind::Print;
      ParsePrintList(s.print);
      return s;
    }
    if (IsReserved(kw)) Fail("expected a statement");

    // An assignment or a call. In a statement "obj.M (a), b" the blank
    // before "(" makes (a) the first of the arguments, passed by value.
    size_t start = p_;
    // Stops before a "(" that follows a blank. For "obj.M (a), b" the chain is just obj.M and p_
    // rests on "(".
    ExprPtr chain = ParseChain(true);
    if (AtOp("=")) {
      ++p_;
      RequireAssignable(*chain);
      s.kind = StmtKind::Let;
      s.target = std::move(chain);
      // Only the first "=" of the statement assigns. In "x = y = 3" the rest is an expression, so
      // x receives the comparison of y with 3.
      s.value = ParseExpr();
      return s;
    }
    s.kind = StmtKind::Call;
    if (AtLineEnd()) {
      s.target = AsCall(std::move(chain));
      return s;
    }
    // Remembers where the bare arguments would begin. The trial below builds its own tree and
    // leaves chain untouched, so a failed trial needs only p_ put back.
    size_t stop = p_;
    // "obj.Prop (i) = v" is still an assignment to a property with an argument.
    try {
      p_ = start;
      ExprPtr full = ParseChain(false);
      // Only a member qualifies. For "obj.M (a), b" the trial ends at "," instead of "=", and the
      // line is read again as a call with the arguments (a) and b.
      if (AtOp("=") && (full->kind == ExprKind::Member)) {
        ++p_;
        s.kind = StmtKind::Let;
        s.target = std::move(full);
        s.value = ParseExpr();
        return s;
      }
    } catch (const SyntaxError&) {
    }
    p_ = stop;
    // A chain that already has its parenthesised list cannot take bare arguments too, so "obj.M(1)
    // 2" is an error.
    if (chain->has_args || (chain->kind != ExprKind::Member && chain->kind != ExprKind::Variable))
      Fail("expected end of statement");
    s.target = AsCall(std::move(chain));
    ParseBareArgs(s.target->args);
    return s;
  }

  void RequireAssignable(const Expr& e) const {
    // A name with its own argument list is a Function, so "f(1) = 2" is refused while "obj.P(1) =
    // 2" is accepted.
    if (e.kind != ExprKind::Variable && e.kind != ExprKind::Member)
      throw SyntaxError(e.line, "Syntax error: only a variable or a property can be assigned");
  }

  // A call statement's target: a member, or a function (a bare name calls
  // the function of that name with no arguments).
  ExprPtr AsCall(ExprPtr e) const {
    if (e->kind == ExprKind::Variable) e->kind = ExprKind::Function;
    if (e->kind != ExprKind::Member && e->kind != ExprKind::Function)
      throw SyntaxError(e->line, "Syntax error: expected a method or function to call");
    e->has_args = true;
    return e;
  }

  void ParsePrintList(std::vector<PrintPart>& parts) {
    while (!AtLineEnd()) {
      if (AtOp(",") || AtOp(";")) {
        // A separator is a part with no expression and its character. "Print a; b," gives four
        // parts: a, ";", b, ",". The trailing separator is kept, and Print alone gives an empty
        // list.
        parts.push_back(PrintPart{nullptr, Peek().text[0]});
        ++p_;
        continue;
      }
      if (!parts.empty() && parts.back().expr) Fail("expected ',' or ';'");
      parts.push_back(PrintPart{ParseExpr(), 0});
    }
  }

  // Arguments without parentheses, up to the end of the line.
  void ParseBareArgs(std::vector<ExprPtr>& args) {
    // The caller has made sure the line goes on, so there is at least one argument. Empty places
    // become null: ", b" gives null and b, and "a," gives a and null.
    for (;;) {
      if (AtOp(",")) args.push_back(nullptr);
      else args.push_back(ParseExpr());
      if (!AtOp(",")) break;
      ++p_;
      if (AtLineEnd()) {
        args.push_back(nullptr);
        break;
      }
    }
  }

  // "(a, , c)": a null entry for each argument left empty.
  void ParseParenArgs(std::vector<ExprPtr>& args) {
    Expect("(", "expected '('");
    // "()" has to be caught before the loop, which would otherwise record one omitted argument.
    // "(,)" gives two nulls.
    if (AtOp(")")) {
      ++p_;
      return;
    }
    for (;;) {
      if (AtOp(",") || AtOp(")")) args.push_back(nullptr);
      else args.push_back(ParseExpr());
      if (AtOp(",")) {
        ++p_;
        continue;
      }
      Expect(")", "expected ',' or ')'");
      return;
    }
  }

  // In a statement, an argument list after a blank is not the call's own
  // parenthesised list but the start of its bare arguments.
  bool AtArgList(bool statement) const { return AtOp("(") && !(statement && Peek().space_before); }

  // The tree grows leftwards: "a.b(1).c" becomes member c, whose operand is member b with argument
  // 1, whose operand is variable a.
  ExprPtr ParseChain(bool statement) {
    ExprPtr e = ParsePrimary(statement);
    while (AtOp(".")) {
      ++p_;
      if (Peek().kind != Tok::Word) Fail("expected a member name after '.'");
      ExprPtr m = Make(ExprKind::Member, Peek().line);
      m->name = Peek().text;
      ++p_;
      m->operand = std::move(e);
      if (AtArgList(statement)) {
        ParseParenArgs(m->args);
        m->has_args = true;
      }
      e = std::move(m);
    }
    return e;
  }

  ExprPtr ParsePrimary(bool statement) {
    const Token& t = Peek();
    if (t.kind == Tok::Literal) {
      ExprPtr e = Make(ExprKind::Literal, t.line);
      e->value = t.value;
      ++p_;
      return e;
    }
    if (AtOp("(")) {
      // The parentheses stay in the tree as a Group node, so that an argument written "(a)" can be
      // told from a plain "a".
      ExprPtr e = Make(ExprKind::Group, t.line);
      ++p_;
      e->operand = ParseExpr();
      Expect(")", "expected ')'");
      return e;
    }
    if (t.kind != Tok::Word) Fail("expected an expression");
    std::string kw = Lower(t.text);
    int line = t.line;
    if (kw == "true" || kw == "false" || kw == "null" || kw == "empty" || kw == "nothing") {
      ExprPtr e = Make(ExprKind::Literal, line);
      e->value = kw == "true"    ? Variant(true)
                 : kw == "false" ? Variant(false)
                 : kw == "null"  ? Variant::Null()
                 : kw == "empty" ? Variant()
                                 : Variant(ObjectPtr());
      ++p_;
      return e;
    }
    if (kw == "new") {
      ++p_;
      if (Peek().kind != Tok::Word) Fail("expected a class name after New");
      ExprPtr e = Make(ExprKind::New, line);
      e->name = Peek().text;
      ++p_;
      return e;
    }
    // Not is refused here because it is handled only above the comparisons: "x = Not b" works as a
    // statement, but "1 + Not b" is an error.
    if (IsReserved(kw)) Fail("expected an expression");
    ExprPtr e = Make(ExprKind::Variable, line);
    e->name = t.text;
    ++p_;
    if (AtArgList(statement)) {
      e->kind = ExprKind::Function;
      ParseParenArgs(e->args);
      e->has_args = true;
    }
    return e;
  }

  ExprPtr Binary(Op op, ExprPtr l, ExprPtr r) {
    ExprPtr e = Make(ExprKind::Binary, l->line);
    e->op = op;
    e->operand = std::move(l);
    e->right = std::move(r);
    return e;
  }

  ExprPtr ParseExpr() {
    // The outermost expression counts as a level too, so "x = " can be followed by 199 nested
    // parentheses, and the 200th raises the error.
    Nested level(*this);
    return ParseOr();
  }

  ExprPtr ParseOr() {
    ExprPtr l = ParseAnd();
    while (AtKeyword("or")) {
      ++p_;
      l = Binary(Op::Or, std::move(l), ParseAnd());
    }
    return l;
  }

  ExprPtr ParseAnd() {
    ExprPtr l = ParseNot();
    // And is gathered below Or, so "a Or b And c" becomes Or(a, And(b, c)).
    while (AtKeyword("and")) {
      ++p_;
      l = Binary(Op::And, std::move(l), ParseNot());
    }
    return l;
  }

  ExprPtr ParseNot() {
    if (!AtKeyword("not")) return ParseCompare();
    Nested level(*this);
    ExprPtr e = Make(ExprKind::Unary, Peek().line);
    ++p_;
    e->op = Op::Not;
    // The operand includes comparisons, so "Not a = b" negates the result of a = b. Repeated Nots
    // recurse, hence the level taken above.
    e->operand = ParseNot();
    return e;
  }

  ExprPtr ParseCompare() {
    static const std::pair<const char*, Op> kOps[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                      {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
    ExprPtr l = ParseConcat();
    for (;;) {
      const std::pair<const char*, Op>* found = nullptr;
      // Whole operator texts are compared, so "<" never matches "<=" and the order of the table
      // does not matter.
      for (auto& o : kOps)
        if (AtOp(o.first)) found = &o;
      Op op;
      if (found) op = found->second;
      else if (AtKeyword("is")) op = Op::Is;
      else return l;
      ++p_;
      l = Binary(op, std::move(l), ParseConcat());
    }
  }

  ExprPtr ParseConcat() {
    ExprPtr l = ParseAdditive();
    while (AtOp("&")) {
      ++p_;
      l = Binary(Op::Concat, std::move(l), ParseAdditive());
    }
    return l;
  }

  ExprPtr ParseAdditive() {
    ExprPtr l = ParseMultiplicative();
    while (AtOp("+") || AtOp("-")) {
      Op op = AtOp("+") ? Op::Add : Op::Sub;
      ++p_;
      // The tree so far becomes the left operand, which makes equal operators group from the left:
      // "10 - 4 - 3" is (10 - 4) - 3 = 3.
      l = Binary(op, std::move(l), ParseMultiplicative());
    }
    return l;
  }

  ExprPtr ParseMultiplicative() {
    ExprPtr l = ParseUnary();
    while (AtOp("*") || AtOp("/")) {
      Op op = AtOp("*") ? Op::Mul : Op::Div;
      ++p_;
      l = Binary(op, std::move(l), ParseUnary());
    }
    return l;
  }

  ExprPtr ParseUnary() {
    if (AtOp("-") || AtOp("+")) {
      Nested level(*this);
      ExprPtr e = Make(ExprKind::Unary, Peek().line);
      e->op = AtOp("-") ? Op::Neg : Op::Plus;
      ++p_;
      // A sign binds tighter than "*", so "-a * b" is (-a) * b. Recursing here lets signs follow
      // one another, as in "a - -b".
      e->operand = ParseUnary();
      return e;
    }
    return ParseChain(false);
  }

  std::vector<Token> t_;
  size_t p_ = 0;
  int depth_ = 0;
};

}  // namespace

// The whole script is lexed and parsed before anything is returned, so an error on its last line
// yields no Program at all.
Program Parse(std::string_view source) { return Parser(Lex(source)).ParseProgram(); }

}  // namespace erp::script
