// The master rows of a set of parts, read in chunks of an IN list.
#include "part_spelling.h"

#include <algorithm>

#include "contract/bulk_cells.h"
#include "erp/data/bulk_read.h"
#include "erp/data/connection.h"
#include "erp/vb.h"

namespace erp::hodrin {

using contract::CellSum;
using contract::CellWhole;

namespace {
constexpr size_t kChunk = 400;  // parts per query
// Reading a master row costs a few times less than finding one by an IN
// list: up to this many rows per part asked for, the whole table is read.
constexpr double kWholeTable = 4;
}  // namespace

PartSpelling::PartSpelling(contract::BusinessObject::Op& op, const std::vector<std::string>& parts) {
  if (parts.empty()) return;
  auto read = [&](const std::string& sql) {
    const data::BulkResult rows = data::ReadColumns(*op.cn, sql);
    const data::BulkColumn &p = rows["PARTNO"], &mtype = rows["MTYPESN"], &price_type = rows["PRICETYPESN"];
    for (size_t row = 0; row < rows.rows; ++row)
      if (!p.IsNull(row)) {
        std::string partno = p.Text(row);
        master_.emplace(partno, Master{partno, CellWhole(mtype, row), CellWhole(price_type, row)});
      }
  };
  // A close names most parts of the master: one read of every row then
  // costs less than looking each up in an IN list (an index search per
  // part). The rows of parts not asked for are kept and never asked for.
  {
    const data::BulkResult count = data::ReadColumns(*op.cn, "Select Count(*) AS N From PARTS");
    const double masters = count.rows == 0 ? 0 : CellSum(count["N"], 0);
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
