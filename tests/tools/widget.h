// A late-bound test class for driving the script host: settings, a
// read-only error pair, a Read in the shape of the business objects'
// (a key and two collections filled by the call), by-reference arguments,
// an object-valued property for member chains, a fetch that fails with
// Nothing, a property with an argument, a default value, and a member that
// raises.
#pragma once

#include "erp/collection.h"
#include "erp/object.h"
#include "erp/vb.h"

namespace erp::test {

class Widget : public Dispatchable<Widget> {
 public:
  static void Describe(ClassBuilder<Widget>& b) {
    b.name("Widget");
    b.setting("Language", &Widget::language);
    b.get("ErrNumber", [](Widget& w, Args&) { return Variant(w.err_number); });
    b.get("ErrDescription", [](Widget& w, Args&) { return Variant(w.err_description); });
    b.property("Name", &Widget::name);
    b.get("Language", [](Widget& w, Args&) { return Variant(w.language); });
    // Appends the row of the key to the two collections; 100 when found,
    // else message 10000003 and still 100, as the business Reads do.
    b.method("Read", [](Widget& w, Args& a) {
      std::string key = a[0].ToString();
      auto names = AsCollection(a[1]);
      auto values = AsCollection(a[2]);
      w.err_number = 0;
      w.err_description.clear();
      if (key != "USD") {
        w.err_number = 10000003;
        w.err_description = "Record not found!";
        return Variant(int16_t{100});
      }
      for (const char* n : {"CURRID", "RATE", "NOTE"}) names->Add(Variant(n));
      values->Add(Variant(key));
      values->Add(Variant(Currency::FromDouble(7.25)));
      values->Add(Variant::Null());
      return Variant(int16_t{100});
    });
    // Writes back into both arguments: a gets b, b gets a.
    b.method("Swap", [](Widget&, Args& a) {
      std::swap(a[0], a[1]);
      return Variant();
    });
    // Adds one to its argument in place and hands back the new value.
    b.method("Bump", [](Widget&, Args& a) {
      a[0] = vb::Add(a[0], Variant(int16_t{1}));
      return a[0];
    });
    // The type of each argument, "Missing" for one left empty; also kept
    // as the name, so that a bare call shows what it was passed.
    b.method("Kinds", [](Widget& w, Args& a) {
      std::string s;
      for (size_t i = 0; i < a.size(); ++i)
        s += (i ? "," : "") + (a.has(i) ? a.values[i].TypeName() : std::string("Missing"));
      w.name = Variant(s);
      return w.name;
    });
    b.get("Child", [](Widget& w, Args&) {
      if (!w.child) {
        w.child = std::make_shared<Widget>();
        w.child->name = Variant(w.name.ToString() + ".child");
      }
      return Variant(w.child);
    });
    // The child for the key "child", else Nothing and message 10000003, as
    // the business operations that return an object fail.
    b.method("Fetch", [](Widget& w, Args& a) {
      w.err_number = 0;
      if (a[0].ToString() == "child") return w.Get("Child");
      w.err_number = 10000003;
      return Variant(ObjectPtr());
    });
    b.get("Tag", [](Widget& w, Args& a) { return w.tags.Item(a[0]); });
    b.method("AddTag", [](Widget& w, Args& a) {
      w.tags.Add(a[1], a[0]);
      return Variant();
    });
    b.method("Fail", [](Widget&, Args& a) -> Variant { Raise(a[0].ToLong(), a.get(1, Variant("failed")).ToString()); });
  }

  // An object in an expression stands for its name.
  Variant DefaultValue() override { return name; }

  std::string language;
  float err_number = 0;
  std::string err_description;
  Variant name;
  std::shared_ptr<Widget> child;
  Collection tags;
};

}  // namespace erp::test
