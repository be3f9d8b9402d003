// Statement execution and expression evaluation. Member calls go through
// Object::Invoke; a variable written bare as an argument is passed by
// reference (what the callee leaves in its argument is copied back), any
// other argument by value.
#include "script/interpreter.h"

#include "erp/collection.h"
#include "erp/error.h"
#include "erp/vb.h"
#include "script/builtins.h"
#include "script/defaults.h"
#include "script/parser.h"
#include "script/render.h"

namespace erp::script {
namespace {

// VB's "Sub or Function not defined".
constexpr int32_t kErrNoFunction = 35;
// VB's "Internal error", for a failure that is no run-time error.
constexpr int32_t kErrInternal = 51;

ObjectPtr ObjectOf(const Variant& v) {
  if (!v.IsObject()) Raise(kErrObjectRequired);
  return v.ToObject();  // raises 91 for Nothing
}

// The object a value holds, Nothing included (null); 424 for any other value.
const ObjectPtr& ReferenceOf(const Variant& v) {
  if (!v.IsObject()) Raise(kErrObjectRequired);
  return std::get<ObjectPtr>(v.raw());
}

// The text a value adds to a '&' chain (Null adds nothing), as vb::Concat
// takes it.
std::string ConcatText(const Variant& v) { return vb::Concat(Variant(std::string()), v).ToString(); }

Variant Apply(Op op, const Variant& a, const Variant& b) {
  switch (op) {
    case Op::Add: return vb::Add(a, b);
    case Op::Sub: return vb::Sub(a, b);
    case Op::Mul: return vb::Mul(a, b);
    case Op::Div: return vb::Div(a, b);
    case Op::Concat: return vb::Concat(a, b);
    case Op::Eq: return vb::Compare(a, b, vb::Cmp::Eq);
    case Op::Ne: return vb::Compare(a, b, vb::Cmp::Ne);
    case Op::Lt: return vb::Compare(a, b, vb::Cmp::Lt);
    case Op::Gt: return vb::Compare(a, b, vb::Cmp::Gt);
    case Op::Le: return vb::Compare(a, b, vb::Cmp::Le);
    case Op::Ge: return vb::Compare(a, b, vb::Cmp::Ge);
    case Op::And: return vb::And(a, b);
    case Op::Or: return vb::Or(a, b);
    case Op::Is: return Variant(ReferenceOf(a) == ReferenceOf(b));
    default: Raise(kErrInternal, "Unknown operator");
  }
}

}  // namespace

std::optional<Failure> Interpreter::Run(std::string_view source) {
  Program program;
  try {
    program = Parse(source);
  } catch (const SyntaxError& e) {
    return Failure{e.line(), kErrSyntax, e.text()};
  }
  for (const Stmt& s : program) {
    try {
      Execute(s);
    } catch (const RuntimeError& e) {
      return Failure{s.line, e.number(), e.description()};
    } catch (const std::exception& e) {
      return Failure{s.line, kErrInternal, e.what()};
    }
  }
  return std::nullopt;
}

Variant Interpreter::Value(std::string_view name) const {
  auto it = vars_.find(Lower(name));
  return it == vars_.end() ? Variant() : it->second;
}

void Interpreter::Execute(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::Let: {
      Variant v = Eval(*s.value);
      // Without Set an object stands for its default value, as in VB.
      if (v.IsObject()) v = ObjectOf(v)->DefaultValue();
      Assign(*s.target, std::move(v), CallKind::Let);
      return;
    }
    case StmtKind::Set: {
      Variant v = Eval(*s.value);
      ReferenceOf(v);  // any object, Nothing too
      Assign(*s.target, std::move(v), CallKind::Set);
      return;
    }
    case StmtKind::Call:
      if (s.target->kind == ExprKind::Member) CallMember(*s.target, CallKind::Method);
      else CallFunction(*s.target);
      return;
    case StmtKind::Print:
      Print(s.print);
      return;
  }
}

void Interpreter::Print(const std::vector<PrintPart>& parts) {
  std::string line;
  for (const PrintPart& p : parts) {
    if (p.expr) line += Render(Eval(*p.expr));
    else if (p.separator == ',') line += '\t';
  }
  // A list that ends in a separator keeps the line open, as VB's Print.
  if (parts.empty() || parts.back().expr) line += '\n';
  out_ << line;
}

void Interpreter::Assign(const Expr& target, Variant value, CallKind kind) {
  if (target.kind == ExprKind::Variable) {
    vars_[Lower(target.name)] = std::move(value);
    return;
  }
  ObjectPtr o = ObjectOf(Eval(*target.operand));
  Args args = EvalArgs(target.args);
  args.values.push_back(std::move(value));
  o->Invoke(target.name, kind, args);
}

Variant Interpreter::Eval(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Literal: return e.value;
    case ExprKind::Variable: return Value(e.name);
    case ExprKind::Function: return CallFunction(e);
    case ExprKind::Member: return CallMember(e, CallKind::Get);
    case ExprKind::New:
      if (vb::IEquals(e.name, "Collection")) return Variant(Collection::New());
      Raise(kErrCantCreate);
    case ExprKind::Group: return Eval(*e.operand);
    case ExprKind::Unary: {
      Variant v = Eval(*e.operand);
      if (e.op == Op::Neg) return vb::Neg(v);
      if (e.op == Op::Not) return vb::Not(v);
      return Plain(v);
    }
    case ExprKind::Binary: {
      // "1+1+...": the operators' left operands form a chain as long as the
      // expression; it is walked by a loop, from its innermost operand out.
      std::vector<const Expr*> chain;
      const Expr* x = &e;
      for (; x->kind == ExprKind::Binary; x = x->operand.get()) chain.push_back(x);
      // A run of '&' builds its text in one buffer: each step appends its
      // right operand instead of copying the whole text so far. The left
      // operand stays a Variant until a text is needed, so Null & Null is Null.
      Variant a = Eval(*x);
      std::optional<std::string> text;
      for (size_t i = chain.size(); i-- > 0;) {
        Variant b = Eval(*chain[i]->right);
        if (chain[i]->op == Op::Concat) {
          if (!text) {
            if (a.IsNull() && b.IsNull()) continue;
            text = ConcatText(a);
          }
          *text += ConcatText(b);
          continue;
        }
        if (text) {
          a = Variant(std::move(*text));
          text.reset();
        }
        a = Apply(chain[i]->op, a, b);
      }
      return text ? Variant(std::move(*text)) : a;
    }
  }
  Raise(kErrInternal, "Unknown expression");
}

Args Interpreter::EvalArgs(const std::vector<ExprPtr>& exprs) {
  Args args;
  for (const ExprPtr& x : exprs) args.values.push_back(x ? Eval(*x) : Variant::Missing());
  return args;
}

void Interpreter::WriteBack(const std::vector<ExprPtr>& exprs, const Args& args) {
  for (size_t i = 0; i < exprs.size() && i < args.values.size(); ++i)
    if (exprs[i] && exprs[i]->kind == ExprKind::Variable) vars_[Lower(exprs[i]->name)] = args.values[i];
}

Variant Interpreter::CallMember(const Expr& e, CallKind kind) {
  // "c.Count.Count...": the chain of objects is walked by a loop, each
  // member read with Get, the last one called as asked.
  std::vector<const Expr*> chain;
  const Expr* x = e.operand.get();
  for (; x->kind == ExprKind::Member; x = x->operand.get()) chain.push_back(x);
  Variant v = Eval(*x);
  for (size_t i = chain.size(); i-- > 0;) v = Invoke(*chain[i], v, CallKind::Get);
  return Invoke(e, v, kind);
}

Variant Interpreter::Invoke(const Expr& member, const Variant& target, CallKind kind) {
  ObjectPtr o = ObjectOf(target);
  Args args = EvalArgs(member.args);
  Variant result = o->Invoke(member.name, kind, args);
  WriteBack(member.args, args);
  return result;
}

Variant Interpreter::CallFunction(const Expr& e) {
  const Builtin* f = FindBuiltin(e.name);
  if (!f) {
    auto it = vars_.find(Lower(e.name));
    if (it == vars_.end()) Raise(kErrNoFunction, "Sub or Function not defined: " + e.name);
    // An object with an argument list calls its default member (c(1) is
    // c.Item(1)); other values are no arrays.
    if (!it->second.IsObject()) Raise(kErrTypeMismatch);
    ObjectPtr o = ObjectOf(it->second);
    Args args = EvalArgs(e.args);
    Variant result = CallDefault(*o, args);
    WriteBack(e.args, args);
    return result;
  }
  if (e.args.size() != f->arity) Raise(kErrWrongArgs);
  std::vector<Variant> values;
  for (const ExprPtr& x : e.args) {
    if (!x) Raise(kErrArgNotOptional);
    values.push_back(Eval(*x));
  }
  return f->call(values);
}

}  // namespace erp::script
