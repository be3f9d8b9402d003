// The master rows of a set of parts, read in chunks of an IN list.
#include "part_spelling.h"

#include <algorithm>

#include "codes/detached.h"
#include "erp/vb.h"

namespace erp::hodrin {

namespace {
constexpr size_t kChunk = 400;  // parts per query
// Reading a master row costs a few times less than finding one by an IN
// list: up to this many rows per part asked for, the whole table is read.
constexpr double kWholeTable = 4;
int32_t Whole(const Variant& v) { return v.IsNull() ? 0 : v.ToLong(); }
}  // namespace

PartSpelling::PartSpelling(contract::BusinessObject::Op& op, const std::vector<std::string>& parts) {
  if (parts.empty()) return;
  auto read = [&](const std::string& sql) {
    auto rs = Detached(op, sql);
    for (; !rs->EOF(); rs->MoveNext()) {
      const Variant p = rs->Field("PARTNO").Value();
      if (!p.IsNull())
        master_.emplace(p.ToString(), Master{p.ToString(), Whole(rs->Field("MTYPESN").Value()),
                                             Whole(rs->Field("PRICETYPESN").Value())});
    }
    rs->Close();
  };
  // A close names most parts of the master: one read of every row then
  // costs less than looking each up in an IN list (an index search per
  // part). The rows of parts not asked for are kept and never asked for.
  {
    auto rs = Detached(op, "Select Count(*) AS N From PARTS");
    const double masters = rs->EOF() || rs->Field("N").Value().IsNull() ? 0 : rs->Field("N").Value().ToDouble();
    rs->Close();
    if (masters <= kWholeTable * static_cast<double>(parts.size())) {
      read("Select PARTNO,MTYPESN,PRICETYPESN From PARTS");
      return;
    }
  }
  for (size_t from = 0; from < parts.size(); from += kChunk) {
    const size_t to = std::min(parts.size(), from + kChunk);
    std::string sql = "Select PARTNO,MTYPESN,PRICETYPESN From PARTS Where PARTNO In (";
    for (size_t i = from; i < to; ++i) sql += (i > from ? "," : "") + vb::Quote(parts[i]);
    read(sql + ")");
  }
}

}  // namespace erp::hodrin
