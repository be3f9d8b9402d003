// The worker split's arithmetic, in the language's own operators: Null
// propagates through division and products, whole numbers round half to even.
#include "worker_split.h"

#include "erp/vb.h"

namespace erp::gantor {

namespace {
bool Differs(const Variant& value, const std::string& current) {
  return !value.IsNull() && value.ToString() != current;
}
}  // namespace

Variant WorkerSplit::Share(const WorkerRow& row) {
  const bool new_line = Differs(row.recid, recid_) || Differs(row.partno, partno_) ||
                        (!row.sn.IsNull() && row.sn.ToDouble() != sn_) || Differs(row.mono, mono_);
  if (new_line) {
    recid_ = row.recid.ToString();
    partno_ = row.partno.ToString();
    sn_ = row.sn.ToInteger();
    mono_ = row.mono.IsNull() ? std::string() : row.mono.ToString();
    remainder_ = vb::Mod(row.qty, row.manqty).ToInteger();
  }
  Variant q = vb::Div(row.qty, row.manqty);
  if (remainder_ >= 1) {
    q = vb::Add(q, Variant(1));
    --remainder_;
  }
  if (q.IsNull() || row.efficiency.IsNull()) return Variant::Null();
  return vb::Mul(Variant(vb::Int(q.ToDouble())), row.efficiency);
}

}  // namespace erp::gantor
