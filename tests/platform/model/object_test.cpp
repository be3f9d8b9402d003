// Late-bound calls, by-reference arguments, collections, ProgID creation and
// its failure, events, and per-thread objects.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "erp/collection.h"
#include "erp/registry.h"
#include "erp/vb.h"

using namespace erp;

namespace {

class Counter : public Dispatchable<Counter> {
 public:
  // The builder records each member under a name, and Get, Let and Call find it there without
  // regard to case. Language has both a setting and a getter, so it can be read and written. Total
  // has only a getter, so a Let on it raises kErrNoMember.
  static void Describe(ClassBuilder<Counter>& b) {
    b.name("Counter");
    b.setting("Language", &Counter::language);
    b.get("Language", [](Counter& c, Args&) { return Variant(c.language); });
    b.get("Total", [](Counter& c, Args&) { return Variant(c.total); });
    // Adds its first argument and writes the new total back into the second.
    b.method("Add", [](Counter& c, Args& a) {
      // With no first argument, a[0] raises kErrArgNotOptional before total is touched, so a
      // failed call leaves the count as it was.
      c.total += a[0].ToLong();
      // The second argument is optional, so its slot is written only when the caller passed one.
      if (a.has(1)) a[1] = Variant(c.total);
      // The handler answers through the second value, which starts as False so that without a
      // handler nothing is reset. It is read once RaiseEvent has returned.
      Args ev{Variant(c.total), Variant(false)};
      c.RaiseEvent("Changed", ev);
      // The by-reference argument was filled before the event, so after a reset it still holds the
      // old sum while the call returns 0.
      if (ev.values[1].ToBool()) c.total = 0;  // the handler asked to reset
      return Variant(c.total);
    });
    b.method("Scale", [](Counter& c, Args& a) {
      // The default of 2 stands in both for an argument left out and for one passed as Missing.
      c.total *= a.get(0, Variant(2)).ToLong();
      return Variant(c.total);
    });
    b.event("Changed");
  }
  std::string language;
  int32_t total = 0;
};

// Returns 0 when nothing is raised, so comparing with an error number also fails if the call
// succeeds. Exceptions of other types pass through.
int ErrorOf(const std::function<void()>& f) {
  try { f(); } catch (const RuntimeError& e) { return e.number(); }
  return 0;
}

TEST(Dispatch, MembersByNameIgnoringCase) {
  auto c = std::make_shared<Counter>();
  c->Let("LANGUAGE", Variant("GB2312"));
  EXPECT_EQ(c->Get("language").ToString(), "GB2312");
  EXPECT_EQ(c->Call("add", {Variant(5)}).ToLong(), 5);
  EXPECT_EQ(c->Call("Scale", {}).ToLong(), 10);           // optional argument's default
  EXPECT_EQ(c->Call("Scale", {Variant::Missing()}).ToLong(), 20);
  // A named list is needed here, because the value written back could not be read from a
  // temporary. The total runs 5, 10, 20 and now 21.
  Args a{Variant(1), Variant()};
  c->Call("Add", a);
  EXPECT_EQ(a.values[1].ToLong(), 21);                    // written back by reference
  EXPECT_EQ(Variant(c).TypeName(), "Counter");
  EXPECT_EQ(ErrorOf([&] { c->Get("NoSuch"); }), kErrNoMember);
  EXPECT_EQ(ErrorOf([&] { c->Let("Total", Variant(1)); }), kErrNoMember);  // read-only
  EXPECT_EQ(ErrorOf([&] { c->Call("Add", {}); }), kErrArgNotOptional);
  EXPECT_EQ(ErrorText(kErrNoMember), "Object doesn't support this property or method");
}

// A class that reports errors as values: the trap takes what a method
// raises (an argument that does not convert included) and the call returns
// the method's failure value; an untrapped method, a property and an
// unknown member still raise.
class Reporter : public Dispatchable<Reporter> {
 public:
  // fails_with and untrapped act on the method registered just before them: Report fails with an
  // empty object and Raw is not trapped. Status has neither, so it keeps the 0.0f given to trap.
  // Moving a line here changes which method it applies to.
  static void Describe(ClassBuilder<Reporter>& b) {
    b.name("Reporter");
    b.trap([](Reporter& r) {
      try {
        // A bare throw raises the current exception again so that it can be caught by type. It
        // works only while a handler is active, so the trap has to be called from inside a catch.
        throw;
      } catch (const RuntimeError& e) {
        r.err = e.number();
      }
    }, Variant(0.0f));
    b.get("Key", [](Reporter&, Args& a) { return Variant(a[0].ToString()); });
    b.method("Status", [](Reporter&, Args& a) { return Variant(a[0].ToLong() * 1.0f); });
    // The collection is new and empty, so asking for item 1 raises kErrSubscript.
    b.method("Report", [](Reporter&, Args& a) { return Variant(Collection::New()->Item(a[0])); });
    b.fails_with(Variant(ObjectPtr()));
    b.method("Raw", [](Reporter&, Args& a) { return Variant(a[0].ToLong()); });
    b.untrapped();
  }
  int32_t err = 0;
};

TEST(Dispatch, ATrappingClassReturnsTheFailureValue) {
  auto r = std::make_shared<Reporter>();
  EXPECT_EQ(r->Call("Status", {Variant(3)}), Variant(3.0f));
  EXPECT_EQ(r->Call("Status", {Variant::Null()}), Variant(0.0f));
  EXPECT_EQ(r->err, kErrInvalidNull);
  // The missing argument is noticed by a[0] inside the method's body, so the trap takes it like
  // any other error.
  EXPECT_EQ(r->Call("Status", {}), Variant(0.0f));
  EXPECT_EQ(r->err, kErrArgNotOptional);
  const Variant none = r->Call("Report", {Variant(1)});
  // The failure value is of object type but holds no object, so IsObject alone does not tell a
  // caller that there is one to use.
  EXPECT_TRUE(none.IsObject() && !none.As<Object>());
  EXPECT_EQ(r->err, kErrSubscript);
  EXPECT_EQ(ErrorOf([&] { r->Call("Raw", {Variant("abc")}); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { r->Get("Key", Args{Variant::Null()}); }), kErrInvalidNull);
  EXPECT_EQ(ErrorOf([&] { r->Call("NoSuch", {}); }), kErrNoMember);
}

TEST(Dispatch, EventsWithByReferenceArguments) {
  auto c = std::make_shared<Counter>();
  std::vector<int32_t> seen;
  c->Connect("changed", [&](Args& a) {
    seen.push_back(a[0].ToLong());
    // The first call brings the total to 4 and leaves the flag alone. The second brings it to 4 +
    // 8 = 12, which is over 10, so Counter clears its total after this handler returns.
    if (a[0].ToLong() > 10) a[1] = Variant(true);
  });
  c->Call("Add", {Variant(4)});
  c->Call("Add", {Variant(8)});
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 12}));
  EXPECT_EQ(c->Get("Total").ToLong(), 0);  // reset by the handler
  EXPECT_EQ(ErrorOf([&] { c->Connect("Nope", [](Args&) {}); }), kErrNoMember);
}

TEST(CollectionTest, OneBasedKeysAndErrors) {
  auto c = Collection::New();
  c->Add(Variant("a"));
  c->Add(Variant("b"), Variant("KeyB"));
  // The third argument places the item before a position and the fourth after one; an empty
  // Variant skips either. The order becomes first, a, b and then first, a, b, after-b.
  c->Add(Variant("first"), Variant(), Variant(1));   // before position 1
  c->Add(Variant("after-b"), Variant(), Variant(), Variant("keyb"));
  ASSERT_EQ(c->Count(), 4);
  EXPECT_EQ(c->Item(Variant(1)).ToString(), "first");
  EXPECT_EQ(c->Item(Variant("KEYB")).ToString(), "b");
  EXPECT_EQ(c->Item(Variant(4)).ToString(), "after-b");
  EXPECT_EQ(ErrorOf([&] { c->Item(Variant(5)); }), kErrSubscript);
  EXPECT_EQ(ErrorOf([&] { c->Item(Variant(0)); }), kErrSubscript);
  // An unknown key gives a different error from a position out of range.
  EXPECT_EQ(ErrorOf([&] { c->Item(Variant("zz")); }), kErrInvalidCall);
  // Keys are compared without case when adding too. The refused item is not stored, as the count
  // of 3 after the removal shows.
  EXPECT_EQ(ErrorOf([&] { c->Add(Variant(1), Variant("kEyB")); }), kErrDuplicateKey);
  c->Remove(Variant("KeyB"));
  EXPECT_EQ(c->Count(), 3);
  std::vector<std::string> all;
  for (auto& e : *c) all.push_back(e.value.ToString());
  EXPECT_EQ(all, (std::vector<std::string>{"first", "a", "after-b"}));
  // Late-bound, as a client uses it.
  Variant v(c);
  // The Variant shares the collection instead of copying it, so this adds a fourth item to the
  // same one.
  v.ToObject()->Call("Add", {Variant(7)});
  EXPECT_EQ(v.ToObject()->Get("Count").ToLong(), 4);
  EXPECT_EQ(v.ToObject()->Get("Item", Args{Variant(4)}).ToLong(), 7);
}

TEST(Registry, CreateByProgIdAndFailure) {
  RegisterClass<Counter>("Test.Counter");
  auto o = CreateObject("test.COUNTER");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->ClassName(), "Counter");
  // Once unregistered, the ProgID fails just like one that was never known.
  UnregisterClass("Test.Counter");
  EXPECT_EQ(ErrorOf([] { CreateObject("Test.Counter"); }), kErrCantCreate);
  EXPECT_EQ(ErrorOf([] { CreateObject("NoSuchLibrary.Thing"); }), kErrCantCreate);
  EXPECT_EQ(ErrorOf([] { CreateObject("nodot"); }), kErrCantCreate);
  // A ProgID never names a path to a library.
  EXPECT_EQ(ErrorOf([] { CreateObject("../../tmp/evil.X"); }), kErrCantCreate);
  // Unlike CreateObject, this call reports a refused name by returning false.
  EXPECT_FALSE(LoadDeliverable("a/../b"));
  EXPECT_EQ(ErrorText(kErrCantCreate), "ActiveX component can't create object");
}

TEST(Registry, FirstObjectsOfALibraryOnManyThreads) {
  // Every thread waits for the library another thread is loading.
  std::vector<std::thread> threads;
  std::atomic<int> made{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (CreateObject("ErpProbe.Widget")) ++made;
    });
  // The threads hold references to made, so they must all end before it is read and goes out of
  // scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(made.load(), 8);
}

TEST(Registry, PerThreadSharedObjects) {
  // A library keeps its shared objects per thread: each thread sees its own.
  static thread_local ObjectPtr shared;
  RegisterClass<Counter>("Test.Counter2");
  shared = CreateObject("Test.Counter2");
  shared->Call("Add", {Variant(1)});
  std::thread t([] {
    EXPECT_FALSE(shared);
    shared = CreateObject("Test.Counter2");
    shared->Call("Add", {Variant(100)});
    EXPECT_EQ(shared->Get("Total").ToLong(), 100);
  });
  // Joining first ensures that the other thread's 100 has been added before this thread's total is
  // checked to be still 1.
  t.join();
  EXPECT_EQ(shared->Get("Total").ToLong(), 1);
}

TEST(Yield, HookRunsWhenSet) {
  int n = 0;
  DoEvents();
  SetYieldHook([&] { ++n; });
  DoEvents();
  DoEvents();
  // The hook refers to the local n, so it must be removed before the test ends, or a later
  // DoEvents would write to a variable that is gone.
  SetYieldHook(nullptr);
  DoEvents();
  EXPECT_EQ(n, 2);
}

}  // namespace
