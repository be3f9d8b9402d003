// Mission 3 over the real edges: the inputs of the explosion read once
// (the run's bills, stock-build order lines, saved lists, issues,
// subcontracting lines; each line joined to its PARTS row in memory,
// PartRow), each keyed by the PARTS row or order header the database joins it
// to and compared as the database compares them (keys.h), and every
// component X driven only by the assemblies Y whose bill spells X exactly
// (the usage look-up compares the bill's PARTNO as text, case included) or
// whose orders saved a list with X, in the order the
// scan over all rows would reach them. Every other pair only makes calls of
// 0, which change nothing while X's buckets hold no negative value (or
// -0.0); a component that gets one is replayed with every pair, so the
// result is that of the full scan.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "cmrp.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "keys.h"

namespace erp::gantor::mrp {
namespace {

struct BillLine {
  std::string spelling;
  bool as_joined;  // spelled exactly as the PARTS row it joins
  int comp;        // that PARTS row (the bills' `parts`)
  Variant engqty, wsrate, urate;
};

struct BuildLine {  // a line of an approved stock-build order
  std::string order;  // the order header it joins
  Variant qty;
  Variant defbom;
  Variant makedt;
};

struct Assembly {  // a row Y of the scan
  std::string part;
  Variant level;
  Variant lead;
  double a[kMaxBuckets + 1] = {};
  double net[kMaxBuckets + 1] = {};
  const std::string* start = nullptr;  // per bucket: the day its material is needed (kMaxBuckets + 1)
  bool start_fails = false;  // a Null lead time: the scan raises on reaching Y
  const std::vector<BillLine>* bill = nullptr;
  const std::vector<BuildLine>* builds = nullptr;
};

bool OnOrBefore(const Variant& date, Date end) { return date.IsDate() && date.ToDate().serial <= end.serial; }

bool Negative(double v) { return v < 0 || (v == 0 && std::signbit(v)); }

}  // namespace

struct CMRP::ExplosionInputs {
  // By PARTS row (the bills' `parts`): the bill of an assembly, the
  // stock-build lines and the subcontracting lines of an ordered part.
  std::vector<std::vector<BillLine>> bills;
  std::vector<std::vector<BuildLine>> builds;
  std::vector<std::vector<std::pair<Variant, Variant>>> subcon;
  DocPartMap<double> saved;               // (order, part row)
  DocPartMap<double> issued;              // (order, part row)
  KeyMap<std::vector<int>> saved_for;     // part row -> scan positions
  // The scan positions whose bill has a line spelling X exactly, as the
  // usage look-up compares a line's PARTNO with X: by PARTS row for lines
  // spelled as their PARTS row, by spelling for the others.
  std::vector<std::vector<int>> used_by;
  std::unordered_map<std::string, std::vector<int>> used_by_spelling;
  std::vector<Assembly> scan;                                      // the rows Y in scan order
  // The start days of the buckets by lead time in whole days: a factory has
  // few lead times, and each row of one shares its texts.
  std::unordered_map<double, std::array<std::string, kMaxBuckets + 1>> starts;
};

void CMRP::LoadExplosion(ExplosionInputs& in) {
  Run& r = *run_;
  static const std::vector<BillLine> kNoBill;
  static const std::vector<BuildLine> kNoBuilds;
  {
    const Bills& bills = ReadBills();
    in.bills.resize(bills.parts.size());
    in.builds.resize(bills.parts.size());
    in.subcon.resize(bills.parts.size());
    in.used_by.resize(bills.parts.size());
    for (const Bills::Line& l : bills.lines)
      in.bills[l.assm].push_back({l.spelling, l.spelling == bills.parts[l.comp], l.comp, l.engqty, l.wsrate, l.urate});
    DoEvents();
  }
  {
    const data::BulkResult rs = Read(
        "SELECT CODETAIL.PARTNO AS ROWNO,COHD.CONO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY AS QTY,COHD.ISDEFBOM,COHD.MAKEDT"
        " FROM CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO WHERE COHD.STATUSSN=1 AND COHD.COPROP=1");
    for (size_t i = 0; i < rs.rows; ++i)
      if (const int id = rs[0].IsNull(i) ? -1 : PartId(rs[0].TextView(i)); id >= 0)
        in.builds[id].push_back({rs[1].Text(i), rs[2].Value(i), rs[3].Value(i), rs[4].Value(i)});
  }
  // Saved lists and issues sum by order header and part row, Nulls left out
  // as a SUM leaves them.
  auto sums = [&](const std::string& sql, DocPartMap<double>& into) {
    const data::BulkResult rs = Read(sql);
    const data::BulkColumn& q = rs[2];
    for (size_t i = 0; i < rs.rows; ++i) {
      const std::string* part = PartRow(rs[1], i);
      if (!part) continue;
      auto [it, added] = into.emplace(std::make_pair(rs[0].Text(i), *part), 0.0);
      if (!q.IsNull(i)) it->second += q.Number(i);
      else if (added) it->second = std::nan("");  // only Nulls so far: the SUM is Null
      if (!q.IsNull(i) && std::isnan(it->second)) it->second = q.Number(i);
    }
  };
  sums("SELECT COHD.CONO,MMODTBOM.PARTNO AS ROWNO,MMODTBOM.QTY FROM MMODTBOM INNER JOIN COHD ON "
       "MMODTBOM.CONO=COHD.CONO",
       in.saved);
  sums("SELECT COHD.CONO,STKTRANDT.PARTNO AS ROWNO,STKTRANDT.QTY FROM (STKTRANHD INNER JOIN STKTRANDT ON "
       "STKTRANHD.TRANNO=STKTRANDT.TRANNO) INNER JOIN COHD ON STKTRANDT.REFERENCE=COHD.CONO WHERE "
       "STKTRANHD.STATUSSN=1 AND (STKTRANHD.TRANTYPE='STK020MISS'  OR STKTRANHD.TRANTYPE='STK021RTN1')",
       in.issued);
  // Subcontracting lines by ordered part row.
  {
    const data::BulkResult rs = Read(
        "SELECT SODT.PARTNO AS ROWNO,SODT.MQTY,SOHD.STATUSDT FROM SODT INNER JOIN SOHD ON SODT.SONO=SOHD.SONO "
        "WHERE SOHD.STATUSSN=1");
    for (size_t i = 0; i < rs.rows; ++i)
      if (const int id = rs[0].IsNull(i) ? -1 : PartId(rs[0].TextView(i)); id >= 0)
        in.subcon[id].push_back({rs[1].Value(i), rs[2].Value(i)});
  }

  // The scan: the result set's rows by level, as each X scans them. The
  // result set stands in that order already when it has rows (a sort is
  // taken from the rows' own order, so a clone sorted again would walk the
  // same rows); the walk ends back on its first row.
  std::shared_ptr<data::Recordset> clone;
  data::Recordset* ys = r.rs.get();
  if (ys->Sort() != "BOMLEVEL") {
    clone = ys->Clone(data::adLockUnspecified);
    clone->SetSort("BOMLEVEL");
    ys = clone.get();
  }
  Columns y(*ys);
  const int n = r.cal.count;
  // A cumulative SUM up to a bucket end: Null (nothing) counts 0, and so
  // does a sum that is not above 0.
  auto cum = [](double sum, bool any) { return any && sum > 0 ? sum : 0.0; };
  if (ys->RecordCount() > 0) ys->MoveFirst();
  in.scan.reserve(std::max(ys->RecordCount(), 0));
  for (; !ys->EOF(); ys->MoveNext()) {
    Assembly a;
    a.part = y.partno->Value().ToString();
    a.level = y.bomlevel->Value();
    a.lead = y.leadtime->Value();
    const int id = PartId(a.part);
    a.bill = id < 0 ? &kNoBill : &in.bills[id];
    a.builds = id < 0 ? &kNoBuilds : &in.builds[id];
    static const std::vector<std::pair<Variant, Variant>> kNoSubcon;
    const auto& subcon = id < 0 ? kNoSubcon : in.subcon[id];
    a.start_fails = a.lead.IsNull();
    if (!a.start_fails) {
      const double days = vb::RoundHalfEven(a.lead.ToDouble());
      auto [st, added] = in.starts.try_emplace(days);
      if (added)
        for (int i = 1; i <= n; ++i) st->second[i] = vb::FormatDate(StartDate(r.cal.end[i], a.lead));
      a.start = st->second.data();
    }
    const RowNumbers& numbers = r.numbers[RowAt(*y.partno)];
    double sum_a = 0, sum_b = 0;
    for (int i = 1; i <= n; ++i) {
      double build = 0, sub = 0;
      bool any_build = false, any_sub = false;
      for (const BuildLine& l : *a.builds)
        if (OnOrBefore(l.makedt, r.cal.end[i]) && !l.qty.IsNull()) {
          build += l.qty.ToDouble();
          any_build = true;
        }
      for (const auto& [qty, date] : subcon)
        if (OnOrBefore(date, r.cal.end[i]) && !qty.IsNull()) {
          sub += qty.ToDouble();
          any_sub = true;
        }
      const double ai = cum(build, any_build) - sum_a;
      sum_a += ai;
      const double bi = cum(sub, any_sub) - sum_b;
      sum_b += bi;
      a.a[i] = ai;
      a.net[i] = numbers.onorder[i] - ai - bi;
    }
    const int pos = static_cast<int>(in.scan.size());
    for (const BillLine& l : *a.bill) {
      auto& users = l.as_joined ? in.used_by[l.comp] : in.used_by_spelling[l.spelling];
      if (users.empty() || users.back() != pos) users.push_back(pos);
    }
    for (const BuildLine& l : *a.builds)
      if (!l.defbom.IsNull() && l.defbom.ToDouble() == 1)
        for (auto it = in.saved.lower_bound({l.order, ""}); it != in.saved.end() && contract::KeyEquals(it->first.first, l.order);
             ++it) {
          auto& users = in.saved_for[it->first.second];
          if (users.empty() || users.back() != pos) users.push_back(pos);
        }
    in.scan.push_back(std::move(a));
  }
  if (!clone && ys->RecordCount() > 0) ys->MoveFirst();
}

void CMRP::FastExplosion() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;
  ExplosionInputs in;
  LoadExplosion(in);
  const int n = r.cal.count;

  // Where the scan of a level ends: the first row on that level or deeper,
  // or the first Null (a Null level sorts first and ends every scan).
  std::map<int32_t, size_t> scan_end;
  auto end_of = [&](int32_t level) {
    auto [it, added] = scan_end.emplace(level, 0);
    if (added) {
      size_t end = 0;
      while (end < in.scan.size() && !in.scan[end].level.IsNull() && in.scan[end].level.ToLong() < level) ++end;
      it->second = end;
    }
    return it->second;
  };
  size_t first_fail = 0;
  while (first_fail < in.scan.size() && !in.scan[first_fail].start_fails) ++first_fail;

  r.mission_total = rs.RecordCount();
  r.progress = 1;
  for (; !rs.EOF();) {
    const Variant& level = c.bomlevel->Value();
    if (!level.IsNull() && level.ToLong() < r.level_limit) {
      err.Clear();
      const int32_t x_level = level.ToLong();
      const std::string x = c.partno->Value().ToString();
      const Variant x_lead = c.leadtime->Value();
      const size_t end = end_of(x_level);
      const size_t fails = std::min(end, first_fail);

      std::vector<int> edges;
      const int id = PartId(x);
      if (id >= 0 && ReadBills().parts[id] == x) edges = in.used_by[id];
      bool merge = false;
      if (auto u = in.used_by_spelling.find(x); u != in.used_by_spelling.end()) {
        edges.insert(edges.end(), u->second.begin(), u->second.end());
        merge = true;
      }
      if (auto s = in.saved_for.find(x); s != in.saved_for.end()) {
        edges.insert(edges.end(), s->second.begin(), s->second.end());
        merge = true;
      }
      if (merge) {
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
      }

      RowNumbers& row = *Numbers();
      double req[kMaxBuckets + 1];
      bool negative = false;
      for (int i = 1; i <= n; ++i) {
        req[i] = row.req[i];
        negative = negative || Negative(req[i]);
      }
      double start_req[kMaxBuckets + 1];
      std::copy(req, req + n + 1, start_req);
      bool failed = false;

      // Replays X's calls from the assemblies listed (scan positions in
      // order), up to the scan's end or the row whose lead time is Null.
      auto replay = [&](const std::vector<int>& ys) {
        for (int pos : ys) {
          if (static_cast<size_t>(pos) >= std::min(end, fails)) break;
          const Assembly& y = in.scan[pos];
          // X's usage per Y: the first bill line spelling X exactly.
          const BillLine* line = nullptr;
          for (const BillLine& l : *y.bill)
            if (l.spelling == x) {
              line = &l;
              break;
            }
          bool have_per = false;
          double per_value = 0;
          double sum_m = 0;
          for (int i = 1; i <= n; ++i) {
            double per = 0;
            auto lookup = [&] {
              if (!have_per && line) {
                try {
                  per_value = Usage(line->engqty, line->wsrate, line->urate);
                } catch (...) {
                  err.SetFromCurrentException();
                  return false;
                }
              }
              have_per = true;
              per = per_value;
              return true;
            };
            auto add = [&](const std::string& date, double q) {
              const int b = BucketOfDay(r.cal, RequirementDay(date, x_lead, 1));
              if (b == 0) return;
              req[b] = Recorded(Variant(req[b]), q);
              negative = negative || Negative(req[b]);
            };
            if (y.net[i] > 0) {
              if (!lookup()) return false;
              add(y.start[i], per * y.net[i]);
            }
            if (y.a[i] > 0) {
              if (per == 0 && !lookup()) return false;
              double material = 0;
              for (const BuildLine& l : *y.builds) {
                if (!OnOrBefore(l.makedt, r.cal.end[i]) || l.qty.IsNull() || !(l.qty.ToDouble() > 0)) continue;
                double q;
                if (!l.defbom.IsNull() && l.defbom.ToDouble() == 1) {
                  auto s = in.saved.find({l.order, x});
                  if (s == in.saved.end() || std::isnan(s->second) || !(s->second > 0)) continue;
                  q = s->second;
                } else {
                  q = l.qty.ToDouble() * per;
                }
                auto is = in.issued.find({l.order, x});
                const Variant issued =
                    is == in.issued.end() || std::isnan(is->second) ? Variant::Null() : Variant(is->second);
                material += SettledMaterial(q, issued);
              }
              const double m = material - sum_m;
              sum_m += m;
              add(vb::FormatDate(r.cal.end[i]), m);
            }
          }
        }
        return true;
      };
      bool ok = replay(edges);
      if (ok && negative) {
        // A zero call changes a negative bucket: replay with every pair.
        std::copy(start_req, start_req + n + 1, req);
        std::vector<int> all(std::min(end, fails));
        for (size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
        ok = replay(all);
      }
      failed = !ok;
      for (int i = 1; i <= n; ++i)
        row.req[i] = req[i];
      if (failed) return;
      // The scan reaches a row whose lead time is Null: the run ends there.
      if (fails < end) StartDate(r.cal.end[1], in.scan[fails].lead);
    }
    RaiseProgress(3);
    rs.MoveNext();
    DoEvents();
  }
}

}  // namespace erp::gantor::mrp
