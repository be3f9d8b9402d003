// The nested lookup (lookup.h).
#include "forms/lookup.h"

#include "erp/collection.h"
#include "erp/registry.h"

namespace erp::quiran {

// Turns one condition line into a nested modal search: the lookup registered for the line's field
// supplies the statement, column and type for a new find object, and the pick is written back to
// the line's value box. All settings go in before Show, and the result is read after it.
void Lookup(DialogForm& form, ConditionPanel& panel, int line, const std::string& parent) {
  const int i = panel.LookupKey(line);
  if (i < 0) return;
  // The form comes back whatever the nested dialog does.
  struct ShowAgain {
    DialogForm& f;
    bool was;
    ~ShowAgain() { f.shown = was; }
  } again{form, form.shown};
  // Cleared only after `again` has copied the old value; the other order would restore false.
  form.shown = false;

  ObjectPtr nested = CreateObject("Quiran.CFind");
  nested->Let("ConnectString", Variant(panel.connect_string));
  nested->Let("SystemDatabase", Variant(panel.database_kind));
  nested->Let("Language", Variant(panel.language));
  nested->Let("DialogLines", Variant(int16_t{1}));
  const std::string& key = panel.sql_list_index.items[i];
  // A key "Part,PARTNO" gives the column PARTNO; a key without a comma takes the column name at
  // the same index i.
  const size_t comma = key.find(',');
  Args reg{Variant(panel.field[line].text),
           Variant(comma == std::string::npos ? panel.field_name.At(i) : key.substr(comma + 1)),
           Variant(panel.type[line].At(i))};
  nested->Call("AddListFieldName", reg);
  nested->Let("ShortSQLString", Variant(panel.sql_string.At(i)));
  if (!parent.empty()) nested->Let("ParentFilterExpr", Variant(parent));
  nested->Let("InitFindValue", Variant("EXECUTE"));
  nested->Call("Show", {});

  Variant result = nested->Get("FindResult");
  auto picked = std::dynamic_pointer_cast<Collection>(result.ToObject());
  // Items count from 1, so an empty collection must leave before item 1 is asked for.
  if (!picked || picked->Count() == 0) return;
  const std::string first = picked->Item(Variant(int32_t{1})).ToString();
  if (!first.empty()) panel.value[line].value = Variant(first);
}

}  // namespace erp::quiran
