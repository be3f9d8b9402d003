// The bills of material of a run, read once for missions 1 and 3: the
// ASSMBOM lines and the PARTS rows by two plain reads, joined in memory as
// the database joins them (the case-insensitive key, keys.h), so that the
// server neither joins nor compares the keys of every line. A line whose
// assembly or component is no PARTS row is left out, as the inner joins of
// the bill statements leave it out. The document reads of missions 2 and 3
// find their PARTS rows through the same map.
#include "cmrp.h"

namespace erp::gantor::mrp {

const Bills& CMRP::ReadBills() {
  Run& r = *run_;
  if (r.bills) return *r.bills;
  auto b = std::make_unique<Bills>();
  {
    const data::BulkResult parts = Read("SELECT PARTNO FROM PARTS");
    const data::BulkColumn& no = parts[0];
    b->parts.reserve(parts.rows);
    for (size_t i = 0; i < parts.rows; ++i) {
      if (no.IsNull(i)) continue;
      const std::string_view p = no.TextView(i);
      if (b->row_of.emplace(std::string(p), static_cast<int>(b->parts.size())).second) b->parts.emplace_back(p);
    }
  }
  const data::BulkResult lines = Read("SELECT ASSMNO,PARTNO,ENGQTY,WSRATE,URATE FROM ASSMBOM");
  const data::BulkColumn &assm = lines[0], &part = lines[1], &eng = lines[2], &ws = lines[3], &u = lines[4];
  b->lines.reserve(lines.rows);
  for (size_t i = 0; i < lines.rows; ++i) {
    if (assm.IsNull(i) || part.IsNull(i)) continue;
    const auto a = b->row_of.find(assm.TextView(i));
    const auto c = b->row_of.find(part.TextView(i));
    if (a == b->row_of.end() || c == b->row_of.end()) continue;
    b->lines.push_back({a->second, c->second, std::string(part.TextView(i)), eng.Value(i), ws.Value(i), u.Value(i)});
  }
  r.bills = std::move(b);
  return *r.bills;
}

int CMRP::PartId(std::string_view part) {
  const Bills& b = ReadBills();
  const auto it = b.row_of.find(part);
  return it == b.row_of.end() ? -1 : it->second;
}

const std::string* CMRP::PartRow(const data::BulkColumn& part, size_t row) {
  const int id = part.IsNull(row) ? -1 : PartId(part.TextView(row));
  return id < 0 ? nullptr : &ReadBills().parts[id];
}

data::BulkResult CMRP::Read(const std::string& sql) { return data::ReadColumns(*run_->cn, sql); }

}  // namespace erp::gantor::mrp
