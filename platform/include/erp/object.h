// Late-bound objects: every class of every library answers calls by member
// name (case-insensitive) as property get, property let/set or method call,
// with arguments that the callee may write back (by reference). A class
// declares its members once, in interface order, with a ClassBuilder; C++
// code of the same library may call the typed methods directly instead.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "erp/error.h"
#include "erp/variant.h"

namespace erp {

enum class CallKind { Get, Let, Set, Method };

// The arguments of one call. Every argument is the caller's variable: a
// callee that writes args[i] writes back into it (by reference); a caller
// that passes by value simply ignores what comes back.
class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Variant> v) : values(v) {}
  explicit Args(std::vector<Variant> v) : values(std::move(v)) {}

  size_t size() const { return values.size(); }
  bool has(size_t i) const { return i < values.size() && !values[i].IsMissing(); }
  // A required argument: raises 449 when it was left out.
  Variant& operator[](size_t i);
  // An optional argument, or its default.
  Variant get(size_t i, Variant def = Variant()) const { return has(i) ? values[i] : def; }
  // An optional by-reference argument: the caller's variable, or a local
  // slot holding the default (which then goes nowhere).
  Variant& ref(size_t i, Variant def = Variant());

  std::vector<Variant> values;
};

class Object;
using EventHandler = std::function<void(Args&)>;

struct Member {
  std::string name;
  std::function<Variant(Object&, Args&)> get;           // property get or method
  std::function<void(Object&, Args&, const Variant&)> let;  // property let / set
  bool is_method = false;
  // What the method returns when its class's trap takes an error that
  // escaped it; unset: the class's default failure value.
  std::optional<Variant> failure;
  // Errors of this method reach the caller even when its class traps.
  bool untrapped = false;
};

// The members of one class, in interface order, found by name ignoring case.
class MemberTable {
 public:
  std::string class_name;
  const Member* Find(std::string_view name) const;
  Member& Add(std::string name);          // new, or the one of that name
  const std::vector<Member>& members() const { return members_; }
  std::vector<std::string> events;
  bool HasEvent(std::string_view name) const;

  // The class's error trap, for classes that report errors as values: when
  // a method raises, Invoke calls it inside the handler (so it may rethrow
  // to tell the error apart) to record the error in the object, and returns
  // the method's failure value instead. Empty: errors reach the caller.
  std::function<void(Object&)> trap;
  Variant default_failure;
  // The failure value a trapped method returns.
  const Variant& FailureOf(const Member& m) const { return m.failure ? *m.failure : default_failure; }

 private:
  std::vector<Member> members_;
  std::unordered_map<std::string, size_t> index_;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The late-bound call. Unknown members raise 438.
  virtual Variant Invoke(std::string_view member, CallKind kind, Args& args);
  virtual std::string_view ClassName() const;
  // The value an object stands for in an expression (a Field's Value); by
  // default an object has none and raises 438.
  virtual Variant DefaultValue();
  virtual const MemberTable* Members() const { return nullptr; }

  // Conveniences for late-bound calls from C++.
  Variant Get(std::string_view name) { Args a; return Invoke(name, CallKind::Get, a); }
  Variant Get(std::string_view name, Args args) { return Invoke(name, CallKind::Get, args); }
  void Let(std::string_view name, const Variant& value);
  Variant Call(std::string_view name, Args& args) { return Invoke(name, CallKind::Method, args); }
  Variant Call(std::string_view name, std::initializer_list<Variant> args) {
    Args a(args);
    return Invoke(name, CallKind::Method, a);
  }

  // Events: a client connects a handler by event name; the object raises it
  // with arguments the handler may change.
  void Connect(std::string_view event, EventHandler handler);
  void DisconnectAll() { handlers_.clear(); }

 protected:
  void RaiseEvent(std::string_view event, Args& args);

 private:
  std::vector<std::pair<std::string, EventHandler>> handlers_;
};

// Declares the members of class T. Each class has
//   static void Describe(ClassBuilder<T>& b);
// and derives from Dispatchable<T>.
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(MemberTable& t) : t_(t) {}
  ClassBuilder& name(std::string n) { t_.class_name = std::move(n); return *this; }
  ClassBuilder& get(std::string n, std::function<Variant(T&, Args&)> f) {
    t_.Add(std::move(n)).get = [f](Object& o, Args& a) { return f(static_cast<T&>(o), a); };
    return *this;
  }
  ClassBuilder& let(std::string n, std::function<void(T&, const Variant&)> f) {
    t_.Add(std::move(n)).let = [f](Object& o, Args&, const Variant& v) { f(static_cast<T&>(o), v); };
    return *this;
  }
  ClassBuilder& method(std::string n, std::function<Variant(T&, Args&)> f) {
    last_method_ = n;
    Member& m = t_.Add(std::move(n));
    m.is_method = true;
    m.get = [f](Object& o, Args& a) { return f(static_cast<T&>(o), a); };
    return *this;
  }
  // The class reports errors as values: `record` stores the error being
  // handled in the object, and a method that raised returns `failure` (or
  // the value its own declaration gives).
  ClassBuilder& trap(std::function<void(T&)> record, Variant failure) {
    t_.trap = [record](Object& o) { record(static_cast<T&>(o)); };
    t_.default_failure = std::move(failure);
    return *this;
  }
  // The failure value of the method declared last.
  ClassBuilder& fails_with(Variant failure) {
    t_.Add(last_method_).failure = std::move(failure);
    return *this;
  }
  // The method declared last lets its errors reach the caller.
  ClassBuilder& untrapped() {
    t_.Add(last_method_).untrapped = true;
    return *this;
  }
  // A write-only string setting stored unchanged in a field.
  ClassBuilder& setting(std::string n, std::string T::*field) {
    return let(std::move(n), [field](T& o, const Variant& v) { o.*field = v.ToString(); });
  }
  // A read-write property stored in a Variant field.
  ClassBuilder& property(std::string n, Variant T::*field) {
    get(n, [field](T& o, Args&) { return o.*field; });
    return let(std::move(n), [field](T& o, const Variant& v) { o.*field = v; });
  }
  ClassBuilder& event(std::string n) { t_.events.push_back(std::move(n)); return *this; }

 private:
  MemberTable& t_;
  std::string last_method_;
};

template <class T>
class Dispatchable : public Object {
 public:
  const MemberTable* Members() const override { return &Table(); }
  static const MemberTable& Table() {
    static const MemberTable table = [] {
      MemberTable m;
      ClassBuilder<T> b(m);
      T::Describe(b);
      return m;
    }();
    return table;
  }
};

// Lower-case ASCII copy, for case-insensitive names.
std::string Lower(std::string_view s);

}  // namespace erp
