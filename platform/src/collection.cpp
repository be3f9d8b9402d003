// VB's Collection.
#include "erp/collection.h"

#include "erp/vb.h"

namespace erp {

void Collection::Describe(ClassBuilder<Collection>& b) {
  b.name("Collection");
  b.method("Add", [](Collection& c, Args& a) {
    c.Add(a[0], a.get(1), a.get(2), a.get(3));
    return Variant();
  });
  b.get("Item", [](Collection& c, Args& a) { return c.Item(a[0]); });
  b.get("Count", [](Collection& c, Args&) { return Variant(c.Count()); });
  b.method("Remove", [](Collection& c, Args& a) {
    c.Remove(a[0]);
    return Variant();
  });
}

Collection::~Collection() {
  // A collection may hold the last reference to another, that one to a
  // third, and so on for as long as a script likes: freeing the chain by
  // plain recursion takes a native stack frame per collection. The items of
  // a collection freed while another is being freed are queued instead, and
  // the outermost destructor releases the queue one item at a time.
  thread_local std::vector<Entry>* pending = nullptr;
  if (pending) {
    for (Entry& e : items_) pending->push_back(std::move(e));
    items_.clear();
    return;
  }
  std::vector<Entry> queue = std::move(items_);
  items_.clear();
  pending = &queue;
  while (!queue.empty()) {
    Entry last = std::move(queue.back());
    queue.pop_back();
  }  // `last` is freed here; what it alone held joins the queue
  pending = nullptr;
}

size_t Collection::Position(const Variant& index) const {
  if (index.IsString()) {
    std::string k = index.ToString();
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].key && vb::IEquals(*items_[i].key, k)) return i;
    Raise(kErrInvalidCall);
  }
  int32_t n = index.ToLong();
  if (n < 1 || n > Count()) Raise(kErrSubscript);
  return static_cast<size_t>(n - 1);
}

void Collection::Add(Variant item, const Variant& key, const Variant& before, const Variant& after) {
  std::optional<std::string> k;
  if (!key.IsEmpty() && !key.IsMissing()) {
    k = key.ToString();
    for (auto& e : items_)
      if (e.key && vb::IEquals(*e.key, *k)) Raise(kErrDuplicateKey);
  }
  size_t at = items_.size();
  if (!before.IsEmpty() && !before.IsMissing()) at = Position(before);
  else if (!after.IsEmpty() && !after.IsMissing()) at = Position(after) + 1;
  items_.insert(items_.begin() + static_cast<long>(at), Entry{std::move(item), std::move(k)});
}

Variant& Collection::Item(const Variant& index) { return items_[Position(index)].value; }

void Collection::Remove(const Variant& index) { items_.erase(items_.begin() + static_cast<long>(Position(index))); }

std::shared_ptr<Collection> AsCollection(const Variant& v) {
  auto c = v.As<Collection>();
  if (!c) Raise(kErrTypeMismatch);
  return c;
}

}  // namespace erp
