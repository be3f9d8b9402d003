// Mission 2 over inputs read once: every document line, sum and settlement
// that the row-by-row gathering reads per part and bucket, read by a fixed
// number of set queries keyed by the PARTS row and the document header the
// database joins them to, compared as the database compares them (keys.h):
// the per-part statements of the row-by-row gathering find a part's lines
// whatever case they spell it in. The server groups by the lines' own part
// numbers (which group as the keys compare) and the run joins each group to
// its PARTS row in memory (PartRow), except where a statement filters on a
// column of PARTS. The rows are then filled in the same
// order, with the same additions, as the row-by-row gathering fills them.
#include <functional>

#include "cmrp.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "keys.h"

namespace erp::gantor::mrp {
namespace {

struct DocLine {
  std::string doc;  // the header the settlement joins
  Variant qty;
  Variant date;
  Variant settled;  // the settlement of its document and part (Null: none)
};

// One open-supply source: its lines by PARTS row, and its settlements.
struct SupplySource {
  std::vector<std::vector<DocLine>> lines;  // by PARTS row (the bills' `parts`)
  DocPartMap<Variant> settled;
  bool reverse = false;  // the line quantity is the stock quantity with its sign reversed
};

struct Demand {
  std::string doc;
  Variant date;
  Variant qty;
};

}  // namespace

struct CMRP::GatherInputs {
  // By PARTS row (the bills' `parts`), each sized to them when read.
  std::vector<std::vector<Demand>> customer, subcon;  // in header order
  std::vector<Variant> stock;                         // Null: no stock line
  // Scheduled production: per bucket the groups' sums.
  std::vector<std::vector<std::vector<Variant>>> scheduled;
  DocPartMap<Variant> shipped, issued;
  SupplySource stock_build, subcon_due, lend_due, purchase_due, returns, purchase_entered, subcon_entered,
      lend_entered;
};

void CMRP::LoadGather(GatherInputs& in, const std::string& window_lit, const std::string& today_lit) {
  Run& r = *run_;
  const std::vector<std::string>& parts = ReadBills().parts;
  auto part_id = [&](const data::BulkColumn& part, size_t row) {
    return part.IsNull(row) ? -1 : PartId(part.TextView(row));
  };
  in.customer.resize(parts.size());
  in.subcon.resize(parts.size());
  in.stock.assign(parts.size(), Variant::Null());
  in.scheduled.resize(parts.size());
  auto read = [&](const std::string& sql, const std::function<void(const data::BulkResult&, size_t)>& row) {
    const data::BulkResult rs = Read(sql);
    for (size_t i = 0; i < rs.rows; ++i) row(rs, i);
  };
  // Sums by document header and part row; the part by its line's spelling,
  // grouped on the server as the database compares keys and joined to its
  // PARTS row here (PartRow).
  auto sums = [&](const std::string& sql, DocPartMap<Variant>& into) {
    read(sql, [&](const data::BulkResult& rs, size_t row) {
      if (const std::string* part = PartRow(rs[1], row)) into[{rs[0].Text(row), *part}] = rs[2].Value(row);
    });
  };

  read("Select PARTS.PARTNO AS ROWNO,COHD.CONO,COHD.SHIPDT,SUM(CODETAIL.COQTY+CODETAIL.TEMPLETQTY) AS QTY"
       " FROM (CODETAIL INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO) INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO"
       " WHERE (COHD.STATUSSN=1 OR COHD.STATUSSN=5) AND COHD.COPROP<>1 AND PARTS.POTYPESN<>1"
       " GROUP BY PARTS.PARTNO,COHD.CONO,COHD.SHIPDT ORDER BY PARTS.PARTNO,COHD.CONO ASC",
       [&](const data::BulkResult& rs, size_t row) {
         if (const int id = part_id(rs[0], row); id >= 0)
           in.customer[id].push_back({rs[1].Text(row), rs[2].Value(row), rs[3].Value(row)});
       });
  sums("SELECT COHD.CONO,STKTRANDT.PARTNO AS ROWNO,SUM(STKTRANDT.QTY) AS QTY FROM (STKTRANDT INNER JOIN STKTRANHD "
       "ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN COHD ON STKTRANDT.REFERENCE=COHD.CONO WHERE "
       "STKTRANHD.STATUSSN=1 AND STKTRANDT.REFERENCE<>'' AND (STKTRANHD.TRANTYPE='STK030SHIP' OR "
       "STKTRANHD.TRANTYPE='STK031RTN') GROUP BY COHD.CONO,STKTRANDT.PARTNO",
       in.shipped);
  read("SELECT SODTBOM.PARTNO AS ROWNO,SOHD.SONO,SOHD.STATUSDT,SUM(SODTBOM.QTY) AS QTY FROM SODTBOM INNER JOIN SOHD "
       "ON SODTBOM.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1"
       " GROUP BY SODTBOM.PARTNO,SOHD.SONO,SOHD.STATUSDT ORDER BY SODTBOM.PARTNO,SOHD.SONO",
       [&](const data::BulkResult& rs, size_t row) {
         if (const int id = part_id(rs[0], row); id >= 0)
           in.subcon[id].push_back({rs[1].Text(row), rs[2].Value(row), rs[3].Value(row)});
       });
  sums("SELECT SOHD.SONO,STKTRANDT.PARTNO AS ROWNO,SUM(STKTRANDT.QTY) AS QTY FROM (STKTRANHD INNER JOIN STKTRANDT "
       "ON STKTRANHD.TRANNO=STKTRANDT.TRANNO) INNER JOIN SOHD ON STKTRANDT.REFERENCE=SOHD.SONO WHERE "
       "STKTRANHD.STATUSSN=1 AND (STKTRANHD.TRANTYPE='STK020MISSSO'  OR STKTRANHD.TRANTYPE='STK021RTNSO') GROUP BY "
       "SOHD.SONO,STKTRANDT.PARTNO",
       in.issued);
  read("Select STKTRANDT.PARTNO AS ROWNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT INNER JOIN STKTRANHD ON "
       "STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.STATUSSN=1 AND  STKTRANHD.TRANDT>=" +
           window_lit +
           " AND STKTRANHD.TRANTYPE<>'STK027CLOSE' AND STKTRANHD.TRANTYPE<>'STK024MRPL' GROUP BY STKTRANDT.PARTNO",
       [&](const data::BulkResult& rs, size_t row) {
         if (const int id = part_id(rs[0], row); id >= 0) in.stock[id] = rs[1].Value(row);
       });

  // Scheduled production: the groups of each bucket end, as the engine
  // groups and sums them, one sum per bucket end in a single query.
  {
    std::string sums;
    for (int i = 1; i <= r.cal.count; ++i)
      sums += ",SUM(CASE WHEN MPSDT.MODT<=" + DateLit(r.cal.end[i]) + " THEN MPSDT.MOQTY END) AS Q" + std::to_string(i);
    read("SELECT CODETAIL.PARTNO AS ROWNO,CODETAIL.CONO" + sums +
             " FROM (CODETAIL INNER JOIN MPSDT ON (CODETAIL.CONO=MPSDT.CONO AND CODETAIL.SN=MPSDT.SN)) INNER JOIN "
             "MPSHD ON MPSDT.MONO=MPSHD.MONO WHERE (MPSHD.STATUSSN=1 OR MPSHD.STATUSSN=5) AND MPSDT.MOPROPSN<>1  AND "
             "MPSDT.MOSHIPDT>=" +
             today_lit + " GROUP BY CODETAIL.PARTNO,CODETAIL.CONO ORDER BY CODETAIL.PARTNO,CODETAIL.CONO",
         [&](const data::BulkResult& rs, size_t row) {
           const int id = part_id(rs[0], row);
           if (id < 0) return;
           auto& buckets = in.scheduled[id];
           buckets.resize(r.cal.count + 1);
           // A group with no line up to a bucket end is no group of that end.
           for (int i = 1; i <= r.cal.count; ++i)
             if (!rs[1 + i].IsNull(row)) buckets[i].push_back(rs[1 + i].Value(row));
         });
  }

  // The open-supply sources: lines with their dates, and settlements by
  // the document header the reference joins and the part row.
  auto source = [&](SupplySource& s, const std::string& lines_sql, const std::string& settle_sql, bool reverse) {
    s.reverse = reverse;
    s.lines.resize(parts.size());
    read(lines_sql, [&](const data::BulkResult& rs, size_t row) {
      const int id = part_id(rs[0], row);
      if (id < 0) return;
      Variant q = rs[2].Value(row);
      if (reverse && !q.IsNull()) q = vb::Neg(q);
      s.lines[id].push_back({rs[1].Text(row), q, rs[3].Value(row), Variant()});
    });
    sums(settle_sql, s.settled);
    // Each line's settlement, found once.
    for (size_t id = 0; id < s.lines.size(); ++id)
      for (DocLine& l : s.lines[id]) {
        auto it = s.settled.find({l.doc, parts[id]});
        l.settled = it == s.settled.end() ? Variant::Null() : it->second;
      }
  };
  auto settle = [](const std::string& header, const std::string& join, const std::string& cond) {
    return "SELECT " + header + ",STKTRANDT.PARTNO AS ROWNO,SUM(STKTRANDT.QTY) AS QTY FROM (STKTRANDT INNER JOIN "
           "STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN " +
           join + (cond.empty() ? "" : " WHERE " + cond) + " GROUP BY " + header + ",STKTRANDT.PARTNO";
  };
  const std::string by_co = settle("COHD.CONO", "COHD ON STKTRANDT.REFERENCE=COHD.CONO", "STKTRANHD.TRANTYPE='STK022REVMO'");
  const std::string by_so =
      settle("SOHD.SONO", "SOHD ON STKTRANDT.REFERENCE=SOHD.SONO", "STKTRANHD.TRANTYPE='STK022REVSO'");
  // A lending's or a return's settlement is only looked up for the posted
  // headers of its type, so the join takes only those.
  const std::string by_lend = settle("L.TRANNO",
                                     "STKTRANHD AS L ON (STKTRANDT.REFERENCE=L.TRANNO AND L.STATUSSN=1 AND "
                                     "L.TRANTYPE='STK024LEND')",
                                     "");
  const std::string by_po =
      settle("POHD.PONO", "POHD ON STKTRANDT.REFERENCE=POHD.PONO", "STKTRANHD.TRANTYPE='STK010POREV'");
  const std::string by_return = settle("L.TRANNO",
                                       "STKTRANHD AS L ON (STKTRANDT.REFERENCE=L.TRANNO AND L.STATUSSN=1 AND "
                                       "L.TRANTYPE='STK011PORTN')",
                                       "STKTRANHD.TRANTYPE='STK010POREV'");

  source(in.stock_build,
         "SELECT CODETAIL.PARTNO AS ROWNO,COHD.CONO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY AS QTY,COHD.SHIPDT FROM CODETAIL "
         "INNER JOIN COHD ON CODETAIL.CONO=COHD.CONO WHERE COHD.STATUSSN=1 AND COHD.COPROP=1",
         by_co, false);
  const std::string so_lines =
      "SELECT SODT.PARTNO AS ROWNO,SOHD.SONO,SODT.MQTY AS QTY,SOHD.{D} FROM SODT INNER JOIN SOHD ON "
      "SODT.SONO=SOHD.SONO WHERE SOHD.STATUSSN=1";
  source(in.subcon_due, vb::Replace(so_lines, "{D}", "SHIPDT"), by_so, false);
  source(in.subcon_entered, vb::Replace(so_lines, "{D}", "EDITDT"), by_so, false);
  const std::string lend_lines =
      "SELECT STKTRANDT.PARTNO AS ROWNO,STKTRANHD.TRANNO,-STKTRANDT.QTY AS QTY,STKTRANHD.{D} FROM STKTRANDT INNER "
      "JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.STATUSSN=1 AND "
      "STKTRANHD.TRANTYPE='STK024LEND'";
  source(in.lend_due, vb::Replace(lend_lines, "{D}", "LENDRDT"), by_lend, false);
  source(in.lend_entered, vb::Replace(lend_lines, "{D}", "TRANDT"), by_lend, false);
  const std::string po_lines =
      "Select PODT.PARTNO AS ROWNO,POHD.PONO,PODT.POQTY+PODT.DEDUCTQTY AS QTY,POHD.{D} From PODT INNER JOIN POHD ON "
      "PODT.PONO=POHD.PONO WHERE POHD.STATUSSN=1";
  source(in.purchase_due, vb::Replace(po_lines, "{D}", "SHIPDT"), by_po, false);
  source(in.purchase_entered, vb::Replace(po_lines, "{D}", "EDITDT"), by_po, false);
  source(in.returns,
         "SELECT STKTRANDT.PARTNO AS ROWNO,STKTRANHD.TRANNO,STKTRANDT.QTY,STKTRANHD.TRANDT FROM STKTRANDT INNER JOIN "
         "STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE STKTRANHD.TRANTYPE='STK011PORTN'  AND "
         "STKTRANHD.STATUSSN=1",
         by_return, true);
}

void CMRP::FastGather() {
  Run& r = *run_;
  data::Recordset& rs = *r.rs;
  Columns& c = *r.cols;
  GatherInputs in;
  const std::string window_lit = BeginGather();
  LoadGather(in, window_lit, DateLit(vb::Today()));

  // From here on the requirements live in arrays, one per row.
  r.numbers.resize(r.rows.size());
  r.in_arrays = true;

  static const std::vector<Demand> kNone;
  auto sum_of = [](const DocPartMap<Variant>& m, const DocPart& k) {
    auto it = m.find(k);
    return it == m.end() ? Variant::Null() : it->second;
  };
  // The open quantity of a family's sources up to a bucket end, over the
  // lines of one part (looked up once per row).
  static const std::vector<DocLine> kNoLines;
  struct PartLines {
    const SupplySource* source;
    const std::vector<DocLine>* lines;
  };
  auto lines_of = [&](std::initializer_list<const SupplySource*> sources, int id) {
    std::vector<PartLines> out;
    for (const SupplySource* s : sources) out.push_back({s, id < 0 ? &kNoLines : &s->lines[id]});
    return out;
  };
  auto open_cum = [&](const std::vector<PartLines>& family, const std::string& part, Date end) {
    double total = 0;
    for (const PartLines& pl : family) {
      for (const DocLine& l : *pl.lines) {
        if (!l.date.IsDate() || !(l.date.ToDate().serial <= end.serial)) continue;
        // The returned quantity of a return to a supplier was reversed
        // when the line was read.
        if (l.qty.IsNull() || !(l.qty.ToDouble() > 0)) continue;
        total += OpenQuantity(l.qty, l.settled);
      }
    }
    return total;
  };

  for (; !rs.EOF();) {
    const uint32_t at = RowAt(*c.partno);
    Variant* cells = r.rows[at];
    const std::string part = c.partno->Value().ToString();
    // The PARTS row its inputs were read by (none: a row that joins none).
    const int id = PartId(part);
    for (const Demand& d : id < 0 ? kNone : in.customer[id]) {
      const double shipped = NetShipped(sum_of(in.shipped, {d.doc, part}));
      if (d.qty.IsNull()) continue;
      const double open = d.qty.ToDouble() - shipped;
      if (open > 0) AddRequirement(DayText(d.date.ToDate()), open, 0);
    }
    for (const Demand& d : id < 0 ? kNone : in.subcon[id]) {
      if (d.qty.IsNull() || !(d.qty.ToDouble() > 0)) continue;
      const double remaining = StillToIssue(d.qty.ToDouble(), sum_of(in.issued, {d.doc, part}));
      if (remaining > 0) AddRequirement(DayText(d.date.ToDate()), remaining, 1);
    }
    RowNumbers& row = r.numbers[at];
    const double onhand = id < 0 || in.stock[id].IsNull() ? 0 : in.stock[id].ToDouble();

    const auto entered = lines_of({&in.purchase_entered, &in.returns, &in.subcon_entered, &in.lend_entered}, id);
    const auto due = lines_of({&in.stock_build, &in.subcon_due, &in.lend_due}, id);
    const auto purchase = lines_of({&in.purchase_due, &in.returns}, id);
    const std::vector<std::vector<Variant>>* sched = id < 0 || in.scheduled[id].empty() ? nullptr : &in.scheduled[id];
    double sum_order = 0, sum_po = 0, sum_rev = 0, sum_porev = 0;
    for (int i = 1; i <= r.cal.count; ++i) {
      if (row.req_null & (uint32_t{1} << i)) row.req[i] = 0.0;
      row.req_null &= ~(uint32_t{1} << i);
      if (cells[r.at.bucket[kOnMo][i]].IsNull()) Put(cells, c, kOnMo, i, 0.0);
      double scheduled = 0;
      if (sched)
        for (const Variant& q : (*sched)[i])
          if (!q.IsNull() && q.ToDouble() > 0) scheduled += q.ToDouble();
      const Date end = r.cal.end[i];
      const double order = scheduled - sum_order;
      const double po = open_cum(entered, part, end) - sum_po;
      const double rev = open_cum(due, part, end) - sum_rev;
      const double porev = open_cum(purchase, part, end) - sum_porev;
      row.onorder[i] = order;
      row.onpo[i] = po;
      row.onrev[i] = rev;
      row.onporev[i] = porev;
      sum_order += order;
      sum_po += po;
      sum_rev += rev;
      sum_porev += porev;
    }
    row.onhand = onhand;
    rs.MoveNext();
    RaiseProgress(2);
    DoEvents();
  }
  rs.MoveFirst();
}

}  // namespace erp::gantor::mrp
