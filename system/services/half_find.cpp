// The search in a recordset: moves the cursor of a caller's recordset to a
// row whose column holds the value sought, by binary search over the rows in
// the recordset's order. Ordering and search use the recordset's own Sort
// comparison, so a recordset sorted here (or by the caller with Sort) is
// always in the order the search assumes; the final match is exact, letter
// case included.
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "services/system.h"
#include "services/trap.h"

namespace erp::kernwal {
namespace {

// The value sought, in the kind of the column value it is compared with: a
// number column compares with the number the text reads as, a date column
// with the date; anything else compares as text.
Variant Probe(const Variant& column_value, const std::string& find_value) {
  if (column_value.IsNumber()) {
    if (auto n = vb::ParseNumber(find_value)) return Variant(*n);
  } else if (column_value.IsDate()) {
    if (auto d = vb::ParseDate(find_value)) return Variant(*d);
  }
  return Variant(find_value);
}

// The row under the cursor against the value sought, in the Sort order.
// The value sought is never Null, so 0 means an exact match.
int Order(data::Recordset& rs, const std::string& column, const std::string& find_value) {
  const Variant& v = rs.Field(column).Value();
  return data::SortCompare(v, Probe(v, find_value));
}

}  // namespace

bool CSystem::HalfFind(const std::string& find_value, const std::string& index_key, data::Recordset* rs,
                       int16_t reorder) {
  return Trap(err_, false, [&] {
    if (!rs) Raise(kErrObjectNotSet);
    const int32_t n = rs->RecordCount();
    if (n <= 0) return false;
    if (reorder == 0) rs->SetSort(index_key);

    rs->MoveFirst();
    int first = Order(*rs, index_key, find_value);
    if (first >= 0) return first == 0;  // found, or below the first row: the cursor stays there
    rs->MoveLast();
    int last = Order(*rs, index_key, find_value);
    if (last <= 0) return last == 0;    // found, or above the last row

    // Binary search for the first row not ordered before the value: row `lo`
    // is ordered before it, row `hi` is not. The cursor moves by relative
    // steps from the row where it stands (`at`).
    int32_t lo = 0, hi = n - 1, at = n - 1;
    while (hi - lo > 1) {
      int32_t mid = lo + (hi - lo) / 2;
      rs->Move(mid - at);
      at = mid;
      if (Order(*rs, index_key, find_value) < 0) lo = mid;
      else hi = mid;
    }
    if (hi != at) rs->Move(hi - at);
    if (Order(*rs, index_key, find_value) == 0) return true;
    rs->MoveLast();
    return false;
  });
}

void CSystem::DescribeHalfFind(ClassBuilder<CSystem>& b) {
  b.method("HalfFind", [](CSystem& s, Args& a) {
    std::string value = a[0].ToString();
    std::string key = a[1].ToString();
    int16_t reorder = a.get(3, Variant(int16_t{0})).ToInteger();
    // The recordset is resolved inside the trap: a missing or foreign object
    // is reported like any other failure.
    Variant rs_arg = a[2];
    std::shared_ptr<data::Recordset> rs;
    bool resolved = Trap(s.err_, false, [&] {
      rs = std::dynamic_pointer_cast<data::Recordset>(rs_arg.ToObject());
      if (!rs) Raise(kErrTypeMismatch);
      return true;
    });
    if (!resolved) return Variant(false);
    return Variant(s.HalfFind(value, key, rs.get(), reorder));
  });
  b.fails_with(Variant(false));
}

}  // namespace erp::kernwal
