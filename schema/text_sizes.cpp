// Tells the data layer, when the program or library that builds this file in
// loads, the declared sizes of the schema's text columns: PostgreSQL's citext
// carries no length, and a recordset's DefinedSize of a text column is the
// length that tables.schema declares, on each backend alike.
#include "erp/data/text_sizes.h"
#include "schema.h"

namespace erp::schema {
namespace {

int32_t DeclaredSize(std::string_view table, std::string_view column) {
  const Table* t = Get().find(table);
  const Column* c = t ? t->column(column) : nullptr;
  if (!c) return 0;
  if (c->type == ColType::Memo) return data::kMemoTextSize;
  return c->type == ColType::Text ? c->length : 0;
}

const bool kTold = (data::SetTextSizeLookup(&DeclaredSize), true);

}  // namespace
}  // namespace erp::schema
