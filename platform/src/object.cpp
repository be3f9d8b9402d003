// Late-bound dispatch by member name and events.
#include "erp/object.h"

#include <algorithm>

namespace erp {

// Finds members by name without regard to case and runs the getter, setter, method or event
// handlers behind them. Invoke is the centre: it looks the name up in the table from Members(),
// and Let passes through it with a single argument. Lower folds only A to Z, so other UTF-8 bytes
// must match exactly.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

Variant& Args::operator[](size_t i) {
  if (!has(i)) Raise(kErrArgNotOptional);
  return values[i];
}

Variant& Args::ref(size_t i, Variant def) {
  // Skipped positions become Missing: ref(2, d) on one argument leaves slot 1 Missing and puts d
  // in slot 2.
  if (i >= values.size()) values.resize(i + 1, Variant::Missing());
  if (values[i].IsMissing()) values[i] = std::move(def);
  return values[i];
}

const Member* MemberTable::Find(std::string_view name) const {
  auto it = index_.find(Lower(name));
  return it == index_.end() ? nullptr : &members_[it->second];
}

Member& MemberTable::Add(std::string name) {
  std::string key = Lower(name);
  auto it = index_.find(key);
  // A repeated name in any case returns the existing member, which keeps its first spelling.
  if (it != index_.end()) return members_[it->second];
  index_.emplace(std::move(key), members_.size());
  members_.push_back(Member{std::move(name), {}, {}, false, std::nullopt, false});
  return members_.back();
}

bool MemberTable::HasEvent(std::string_view name) const {
  return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return Lower(e) == Lower(name); });
}

std::string_view Object::ClassName() const {
  if (auto t = Members(); t && !t->class_name.empty()) return t->class_name;
  return "Object";
}

Variant Object::DefaultValue() { Raise(kErrNoMember); }

Variant Object::Invoke(std::string_view member, CallKind kind, Args& args) {
  const MemberTable* t = Members();
  const Member* m = t ? t->Find(member) : nullptr;
  if (!m) Raise(kErrNoMember);
  if (kind == CallKind::Let || kind == CallKind::Set) {
    if (!m->let || args.size() == 0) Raise(kErrNoMember);
    // The value comes last and indexes precede it: arguments (2, "x") call let with index (2) and
    // value "x".
    Variant value = args.values.back();
    Args index(std::vector<Variant>(args.values.begin(), args.values.end() - 1));
    m->let(*this, index, value);
    return Variant();
  }
  if (!m->get) Raise(kErrNoMember);
  // Only methods of a class with a trap are guarded; property reads and untrapped members let
  // exceptions reach the caller.
  if (!m->is_method || !t->trap || m->untrapped) return m->get(*this, args);
  // Arguments are converted inside the call, so a value of the wrong kind
  // is reported like any other failure of the operation.
  try {
    return m->get(*this, args);
  } catch (...) {
    // Runs inside the handler, while the exception can still be rethrown and examined. The caller
    // then receives FailureOf's value instead of the exception.
    t->trap(*this);
    return t->FailureOf(*m);
  }
}

void Object::Let(std::string_view name, const Variant& value) {
  Args a{value};
  Invoke(name, CallKind::Let, a);
}

void Object::Connect(std::string_view event, EventHandler handler) {
  const MemberTable* t = Members();
  if (!t || !t->HasEvent(event)) Raise(kErrNoMember);
  handlers_.emplace_back(Lower(event), std::move(handler));
}

void Object::RaiseEvent(std::string_view event, Args& args) {
  std::string key = Lower(event);
  // Handlers run in the order they were connected, and an exception from one skips the rest.
  for (auto& [name, h] : handlers_)
    if (name == key) h(args);
}

}  // namespace erp
