// The last steps of a run: AddRequirement, through which every requirement
// is recorded; the clean-up of rows that carry no quantity (CheckMRP);
// mission 4, which rounds each part's requirements to its unit and projects
// its balance per bucket; and the result for a list of wanted parts.
#include "cmrp.h"
#include "erp/registry.h"

namespace erp::gantor::mrp {

Run::Buckets* CMRP::ReqRow() {
  Run& r = *run_;
  if (!r.req_in_arrays) return nullptr;
  return &r.req[RowAt(*r.cols->partno)];
}

void CMRP::AddRequirement(const std::string& date_text, double qty, int kind) {
  Run& r = *run_;
  const std::string day = RequirementDay(date_text, r.cols->leadtime->Value(), kind);
  const int i = BucketOfDay(r.cal, day);
  if (i == 0) return;
  if (Run::Buckets* row = ReqRow()) {
    (*row)[i] = Variant(Recorded((*row)[i], qty));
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
    Run::Buckets* row = ReqRow();
    for (int i = 1; i <= r.cal.count && empty; ++i)
      for (Family f : kCounted) {
        const Variant& v = f == kReq && row ? (*row)[i] : c.bucket[f][i]->Value();
        if (v.IsNull() || v.ToDouble() != 0) {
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
        if (Run::Buckets* row = ReqRow())
          for (int i = 1; i <= r.cal.count; ++i) c.bucket[kReq][i]->SetValue((*row)[i]);
      break;
    }
    // The fast path reads and writes the row's cells in place.
    const uint32_t at = r.req_in_arrays ? RowAt(*c.partno) : 0;
    Variant* cells = r.req_in_arrays ? r.rows[at] : nullptr;
    const Run::Buckets* row = r.req_in_arrays ? &r.req[at] : nullptr;
    double balance = OpeningBalance(Get(cells, kOnHand, 1));
    for (int i = 1; i <= r.cal.count; ++i) {
      const double req = RoundRequirement(row ? (*row)[i] : Get(cells, kReq, i), flag);
      Put(cells, kReq, i, req);
      balance = NextBalance(balance, Get(cells, kOnRev, i), Get(cells, kOnPoRev, i), req);
      Put(cells, kOnHandNet, i, balance);
    }
    RaiseProgress(4);
  }
  rs.SetSort(calc ? "CATEGORYNM,PARTNM,PARTNO" : "BOMLEVEL,CATEGORYNM,PARTNM,PARTNO");
  rs.MoveFirst();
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
