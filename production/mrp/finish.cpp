// The last steps of a run: AddRequirement, through which every requirement
// is recorded; the clean-up of rows that carry no quantity (CheckMRP);
// mission 4, which rounds each part's requirements to its unit and projects
// its balance per bucket (on the fast path when it writes the rows'
// numbers into their cells, WriteRows); and the result for a list of
// wanted parts.
#include "cmrp.h"
#include "erp/registry.h"

namespace erp::gantor::mrp {

double* RowNumbers::family(Family f) {
  switch (f) {
    case kReq: return req;
    case kOnOrder: return onorder;
    case kOnPo: return onpo;
    case kOnRev: return onrev;
    case kOnPoRev: return onporev;
    default: return nullptr;
  }
}

RowNumbers* CMRP::Numbers() {
  Run& r = *run_;
  if (!r.in_arrays) return nullptr;
  return &r.numbers[RowAt(*r.cols->partno)];
}

void CMRP::AddRequirement(const std::string& date_text, double qty, int kind) {
  Run& r = *run_;
  const std::string day = RequirementDay(date_text, r.cols->leadtime->Value(), kind);
  const int i = BucketOfDay(r.cal, day);
  if (i == 0) return;
  if (RowNumbers* row = Numbers()) {
    const uint32_t bit = uint32_t{1} << i;
    row->req[i] = Recorded(row->req_null & bit ? Variant::Null() : Variant(row->req[i]), qty);
    row->req_null &= ~bit;
    return;
  }
  data::Field& f = *r.cols->bucket[kReq][i];
  f.SetValue(Variant(Recorded(f.Value(), qty)));
}

void CMRP::CleanUp() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;
  if (r.list_mode) r.lookup->SetSort("PARTNO");
  static constexpr Family kCounted[] = {kReq, kOnRev, kOnMo, kOnOrder, kOnPo, kOnPoRev};
  rs.MoveFirst();
  while (!rs.EOF()) {
    bool empty = true;
    RowNumbers* row = Numbers();
    for (int i = 1; i <= r.cal.count && empty; ++i)
      for (Family f : kCounted) {
        // What the fast path keeps in arrays is a number by then.
        const double* kept = row ? row->family(f) : nullptr;
        const Variant& v = kept ? Variant() : c.bucket[f][i]->Value();
        if (kept ? kept[i] != 0 : v.IsNull() || v.ToDouble() != 0) {
          empty = false;
          break;
        }
      }
    if (empty && !(r.list_mode && HalfFind(c.partno->Value().ToString(), *r.lookup, true))) {
      rs.Delete();
    }
    Advance(rs);
  }
}

void CMRP::RoundAndProject(bool calc) {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;
  r.mission_total = rs.RecordCount();
  r.progress = 1;
  rs.SetSort("UNITNM");
  rs.MoveFirst();

  // The unit flag, read once per run of rows with the same unit.
  auto unit_flag = [&](const std::string& unit) {
    auto row = Query("SELECT UNITNM,UPROPSN FROM UNITS WHERE UNITNM=" + Lit(unit));
    const int flag = row->EOF() ? UnitFlag(false, Variant()) : UnitFlag(true, row->Field("UPROPSN").Value());
    row->Close();
    return flag;
  };
  std::string unit = c.unitnm->Value().ToString();
  int flag = unit_flag(unit);
  for (; !rs.EOF(); rs.MoveNext()) {
    const Variant& u = c.unitnm->Value();
    if (!u.IsNull() && u.ToString() != unit) {
      flag = unit_flag(u.ToString());
      unit = u.ToString();
    }
    const Variant& level = c.bomlevel->Value();
    if (!level.IsNull() && level.ToLong() > r.level_limit) {
      // Rows past the limit keep their requirements unrounded.
      for (; !rs.EOF(); rs.MoveNext())
        if (RowNumbers* row = Numbers()) row->projected = 2;
      break;
    }
    if (RowNumbers* row = Numbers()) {
      // The fast path projects the row when it writes it (WriteRows).
      row->projected = 1;
      row->unit_flag = static_cast<int8_t>(flag);
    } else {
      double balance = OpeningBalance(c.bucket[kOnHand][1]->Value());
      for (int i = 1; i <= r.cal.count; ++i) {
        const double req = RoundRequirement(c.bucket[kReq][i]->Value(), flag);
        c.bucket[kReq][i]->SetValue(Variant(req));
        balance = NextBalance(balance, c.bucket[kOnRev][i]->Value(), c.bucket[kOnPoRev][i]->Value(), req);
        c.bucket[kOnHandNet][i]->SetValue(Variant(balance));
      }
    }
    RaiseProgress(4);
  }
  if (r.in_arrays) WriteRows();
  rs.SetSort(calc ? "CATEGORYNM,PARTNM,PARTNO" : "BOMLEVEL,CATEGORYNM,PARTNM,PARTNO");
  rs.MoveFirst();
}

void CMRP::WriteRows() {
  Run& r = *run_;
  // A clone in the statement's order of rows walks them as they lie in
  // memory, one row after the other, and skips the deleted ones.
  auto all = r.rs->Clone(data::adLockUnspecified);
  Columns c(*all);
  const int n = r.cal.count;
  for (all->MoveFirst(); !all->EOF(); all->MoveNext()) {
    const uint32_t at = RowAt(*c.partno);
    RowNumbers& row = r.numbers[at];
    if (row.projected == 0) continue;
    Variant* cells = r.rows[at];
    double req[kMaxBuckets + 1];
    for (int i = 1; i <= n; ++i)
      req[i] = row.projected == 1 ? RoundRequirement(Variant(row.req[i]), row.unit_flag) : row.req[i];
    for (int i = 1; i <= n; ++i) Put(cells, c, kReq, i, req[i]);
    for (int i = 1; i <= n; ++i) Put(cells, c, kOnPo, i, row.onpo[i]);
    for (int i = 1; i <= n; ++i) Put(cells, c, kOnRev, i, row.onrev[i]);
    for (int i = 1; i <= n; ++i) Put(cells, c, kOnHand, i, row.onhand);
    for (int i = 1; i <= n; ++i) Put(cells, c, kOnOrder, i, row.onorder[i]);
    for (int i = 1; i <= n; ++i) Put(cells, c, kOnPoRev, i, row.onporev[i]);
    if (row.projected != 1) continue;
    double balance = OpeningBalance(Variant(row.onhand));
    for (int i = 1; i <= n; ++i) {
      balance = NextBalance(balance, Variant(row.onrev[i]), Variant(row.onporev[i]), req[i]);
      Put(cells, c, kOnHandNet, i, balance);
    }
  }
}

void CMRP::ListResult() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  data::Recordset& wanted_list = *r.wanted_list;
  Columns& c = *r.cols;
  Columns s(wanted_list);
  static constexpr Family kCopied[] = {kReq, kOnHand, kOnOrder, kOnPo, kOnRev, kOnPoRev, kOnHandNet};
  rs.SetSort("PARTNO");
  for (wanted_list.MoveFirst(); !wanted_list.EOF(); wanted_list.MoveNext()) {
    if (HalfFind(s.partno->Value().ToString(), rs, true))
      for (int i = 1; i <= r.cal.count; ++i)
        for (Family f : kCopied) s.bucket[f][i]->SetValue(c.bucket[f][i]->Value());
    DoEvents();
  }
  wanted_list.SetSort("CATEGORYNM,PARTNM,PARTNO");
  wanted_list.MoveFirst();
}

}  // namespace erp::gantor::mrp
