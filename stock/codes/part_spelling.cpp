// The master rows of a set of parts, read in chunks of an IN list.
#include "part_spelling.h"

#include <algorithm>

#include "codes/detached.h"
#include "erp/vb.h"

namespace erp::hodrin {

namespace {
constexpr size_t kChunk = 400;  // parts per query
int32_t Whole(const Variant& v) { return v.IsNull() ? 0 : v.ToLong(); }
}  // namespace

PartSpelling::PartSpelling(contract::BusinessObject::Op& op, const std::vector<std::string>& parts) {
  for (size_t from = 0; from < parts.size(); from += kChunk) {
    const size_t to = std::min(parts.size(), from + kChunk);
    std::string sql = "Select PARTNO,MTYPESN,PRICETYPESN From PARTS Where PARTNO In (";
    for (size_t i = from; i < to; ++i) sql += (i > from ? "," : "") + vb::Quote(parts[i]);
    auto rs = Detached(op, sql + ")");
    for (; !rs->EOF(); rs->MoveNext()) {
      const Variant p = rs->Field("PARTNO").Value();
      if (!p.IsNull())
        master_.emplace(p.ToString(), Master{p.ToString(), Whole(rs->Field("MTYPESN").Value()),
                                             Whole(rs->Field("PRICETYPESN").Value())});
    }
    rs->Close();
  }
}

}  // namespace erp::hodrin
