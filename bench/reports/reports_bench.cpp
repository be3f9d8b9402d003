// The production-order reports on generated orders, on SQLite and, when
// ERP_TEST_PG names a server, on PostgreSQL:
// - MOTranDTRecs with N = 1,000 ... 32,000 issue lines over N/4 parts, 10
//   receipts a part and 100,000 other stock lines: time(2N)/time(N), and the
//   time against running the call's own statements once (reading every row);
// - FetchMOMateCostSum on the same orders (N/4 issued parts, none bought
//   for the order, all at their average price): time(2N)/time(N), and the
//   time against its statements run once;
// - FetchMOTranDT with 250 ... 4,000 lines of 4 shipments each: time(2N)/time(N),
//   and the time against its statements run once;
// - MFBomCostSum with 100 ... 1,600 ordered parts of 50 components each:
//   time(2L)/time(L), and the time against its statements run once;
// - for these four, the statements at the first size and at 16 times it
//   (the same: the reports read by set);
// - DailyProdSum over 50,000 record lines: the time against running its
//   query and reading the rows once.
//   reports_bench [runs]     (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_db.h"
#include "bench_run.h"
#include "bench_tables.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;
using Conn = std::shared_ptr<erp::data::Connection>;
using erp::bench::Best;

bool within_targets = true;

// Rows written many at a statement.
class Rows {
 public:
  Rows(erp::data::Connection& cn, std::string head) : cn_(cn), head_(std::move(head)) {}
  ~Rows() { Flush(); }
  void Add(const std::string& values) {
    body_ += (body_.empty() ? "" : ",") + ("(" + values + ")");
    if (++n_ == 500) Flush();
  }
  void Flush() {
    if (n_) cn_.Execute(head_ + " Values " + body_);
    body_.clear();
    n_ = 0;
  }

 private:
  erp::data::Connection& cn_;
  std::string head_, body_;
  int n_ = 0;
};

std::string S(long i) { return std::to_string(i); }
std::string Q(const std::string& s) { return "'" + s + "'"; }

void Generate(erp::data::Connection& cn) {
  cn.BeginTrans();
  {
    Rows parts(cn, "Insert Into PARTS (PARTNO,PARTNM,COLORNM,UNITNM,LEADTIME)");
    for (int i = 0; i < 8000; ++i) parts.Add(Q("P" + S(i)) + ",'part','red','PCS',0");
    for (int i = 0; i < 2000; ++i) parts.Add(Q("C" + S(i)) + ",'component','red','KG',0");
    for (int i = 0; i < 1600; ++i) parts.Add(Q("A" + S(i)) + ",'assembly','red','PCS',0");
    for (int n = 1000; n <= 32000; n *= 2) parts.Add(Q("KIT" + S(n)) + ",'kit','red','PCS',0");
  }
  cn.Execute("Insert Into UNITS (UNITNM,INDIVI) Values ('PCS',1)");
  cn.Execute("Insert Into UNITS (UNITNM,INDIVI) Values ('KG',0)");
  cn.Execute("Insert Into POHD (PONO,CURRENCYNM) Values ('PO',NULL)");
  cn.Execute("Insert Into STKCLOSEHD (CLOSEDT) Values ('2026/01/31')");
  Rows bom(cn, "Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE)");
  Rows hd(cn, "Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN)");
  Rows dt(cn, "Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,MONO,UPRICE,SN)");
  Rows co(cn, "Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT,EDITDT)");
  Rows lines(cn, "Insert Into CODETAIL (CONO,SN,PARTNO,CPONO,COQTY,TEMPLETQTY,SAVEQTY)");
  long t = 0;
  auto tran = [&](const char* type, const std::string& date, const std::string& part, int qty,
                  const std::string& ref, int price, int sn) {
    const std::string no = Q("T" + S(t++));
    hd.Add(no + "," + Q(type) + "," + Q(date) + ",1");
    dt.Add(no + "," + Q(part) + "," + S(qty) + "," + Q(ref) + ",NULL," + S(price) + "," + S(sn));
  };
  // Issue orders: KIT<n> has the n/4 parts as components; n issue lines.
  for (int n = 1000; n <= 32000; n *= 2) {
    const std::string mo = "MO" + S(n);
    co.Add(Q(mo) + ",1,0,2,'2026/02/15','2026/02/15'");
    lines.Add(Q(mo) + ",1," + Q("KIT" + S(n)) + ",NULL,1,0,0");
    for (int i = 0; i < n / 4; ++i) bom.Add(Q("KIT" + S(n)) + "," + Q("P" + S(i)) + ",1,0,1");
    for (int i = 0; i < n; ++i) tran(i % 7 ? "STK020MISS" : "STK021RTN1", "2026/01/05", "P" + S(i % (n / 4)), -1, mo, 0, 0);
  }
  // 10 receipts a part, in the price period.
  for (int i = 0; i < 8000; ++i)
    for (int r = 0; r < 10; ++r) tran("STK010POREV", "2026/02/0" + S(r % 9 + 1), "P" + S(i), 5, "PO", r + 1, 0);
  // Other stock lines.
  for (int i = 0; i < 100000; ++i) tran("STK024MRPL", "2026/01/10", "P" + S(i % 8000), -1, "OTHER" + S(i % 97), 0, 0);
  // Shipment orders: n lines, 4 shipments and a production receipt a line.
  for (int n = 250; n <= 4000; n *= 2) {
    const std::string so = "SO" + S(n);
    co.Add(Q(so) + ",0,0,1,'2026/02/15','2026/02/15'");
    for (int i = 0; i < n; ++i) {
      lines.Add(Q(so) + "," + S(i + 1) + "," + Q("P" + S(i)) + ",'C',3,0,0");
      for (int s = 0; s < 4; ++s) tran("STK030SHIP", "2026/03/0" + S(s + 1), "P" + S(i), -1, so, 0, i + 1);
      tran("STK022REVMO", "2026/02/20", "P" + S(i), 4, so, 0, 0);
    }
  }
  // BOM cost orders: L assemblies of 50 components; 10 issued components.
  for (int a = 0; a < 1600; ++a)
    for (int j = 0; j < 50; ++j) bom.Add(Q("A" + S(a)) + "," + Q("C" + S((a * 7 + j) % 2000)) + ",1,0.02,1");
  for (int l = 100; l <= 1600; l *= 2) {
    const std::string bc = "BC" + S(l);
    co.Add(Q(bc) + ",1,0,2,'2026/02/15','2026/02/15'");
    for (int a = 0; a < l; ++a) lines.Add(Q(bc) + "," + S(a + 1) + "," + Q("A" + S(a)) + ",NULL,2,0,0");
    for (int j = 0; j < 10; ++j) tran("STK020MISS", "2026/01/05", "C" + S(j * 13), -50, bc, 0, 0);
  }
  bom.Flush();
  hd.Flush();
  dt.Flush();
  co.Flush();
  lines.Flush();
  // 50,000 record lines: 5,000 records of 10 lines, 3 workers each.
  {
    Rows rh(cn, "Insert Into MRECPHD (RECID,WORKDT,DEPTNO,DEPTNM)");
    Rows rd(cn, "Insert Into MRECPDT (RECID,MONO,PARTNO,ROUTENO,SN,ROUTENM,QTY,HQTY)");
    Rows rm(cn, "Insert Into MRECPMAN (RECID,EMPLOYEEID)");
    for (int r = 0; r < 5000; ++r) {
      const std::string id = Q("R" + S(r));
      rh.Add(id + "," + Q("2026/03/" + std::string(r % 28 < 9 ? "0" : "") + S(r % 28 + 1) + " 08:00:00") + "," +
             Q("D" + S(r % 5)) + ",'dept'");
      for (int j = 0; j < 10; ++j)
        rd.Add(id + "," + Q("MO" + S(r % 40)) + "," + Q("P" + S((r * 10 + j) % 300)) + "," + Q("X" + S(j)) + "," +
               S(j + 1) + ",'step',2,1");
      for (int w = 0; w < 3; ++w) rm.Add(id + "," + Q("E" + S(w)));
    }
  }
  cn.CommitTrans();
  if (cn.dialect() == erp::data::Dialect::PostgreSQL) cn.Execute("ANALYZE");
}

// Runs a report by name; exits when it fails.
erp::ObjectPtr Run(const erp::ObjectPtr& o, const char* report, const std::string& arg) {
  erp::Args a{erp::Variant(arg)};
  erp::Variant r = o->Call(report, a);
  if (!r.As<erp::data::Recordset>()) {
    std::fprintf(stderr, "%s(%s) failed: %s\n", report, arg.c_str(), o->Get("ErrDescription").ToString().c_str());
    std::exit(1);
  }
  return r.ToObject();
}

// Runs statements once each, reading every row.
void Replay(const std::string& cs, const std::vector<std::string>& texts) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(cs);
  for (const auto& sql : texts) {
    auto rs = std::make_shared<erp::data::Recordset>();
    rs->SetCursorLocation(erp::data::adUseClient);
    rs->Open(sql, cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
      for (int i = 0; i < rs->FieldCount(); ++i) (void)rs->Field(i).Value();
    rs->Close();
  }
  cn->Close();
}

// A growth series: the time of each size and the ratio to the one before;
// then the statements at the first size N and at 16 N, which must be equal.
void Series(const char* backend, const char* what, const erp::ObjectPtr& o, const char* report, const char* prefix,
            int from, int to, int runs, const std::string& cs, bool against_replay) {
  double last = 0;
  size_t first_statements = 0, statements_16n = 0;
  for (int n = from; n <= to; n *= 2) {
    const std::string arg = prefix + S(n);
    std::vector<std::string> texts;
    const double t = Best(runs, [&] {
      erp::data::StatementRecorder rec;
      Run(o, report, arg);
      texts = rec.texts();
    });
    std::string line;
    bool ok = true;
    if (last > 0) {
      ok = t / last <= 2.3;
      line += "  x" + std::to_string(t / last).substr(0, 4) + " of the half (target 2.3)";
    }
    if (against_replay) {
      const double base = Best(runs, [&] { Replay(cs, texts); });
      ok = ok && t <= 3 * base;
      line += "  x" + std::to_string(t / base).substr(0, 4) + " of its statements once (target 3)";
    }
    within_targets = within_targets && ok;
    std::printf("%-10s %-14s %6d %-6s %5zu statements %9.1f ms%s%s\n", backend, what, n, "", texts.size(), t * 1e3,
                line.c_str(), ok ? "" : "  MISSED");
    last = t;
    if (n == from) first_statements = texts.size();
    if (n == 16 * from) statements_16n = texts.size();
  }
  const bool constant = statements_16n == first_statements;
  within_targets = within_targets && constant;
  std::printf("%-10s %-14s statements at N=%d: %zu, at 16N=%d: %zu (target: the same)%s\n", backend, what, from,
              first_statements, 16 * from, statements_16n, constant ? "" : "  MISSED");
}

void RunAll(const char* backend, const Database& db, int runs) {
  auto cn = erp::bench::OpenWithTables(db);
  auto t0 = std::chrono::steady_clock::now();
  Generate(*cn);
  std::printf("%-10s data written in %.1f s\n", backend,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  auto o = erp::CreateObject("Gantor.CMOTranDT");
  o->Let("ConnectionString", erp::Variant(db.connection_string));
  Series(backend, "MOTranDTRecs", o, "MOTranDTRecs", "MO", 1000, 32000, runs, db.connection_string, true);
  Series(backend, "MateCostSum", o, "FetchMOMateCostSum", "MO", 1000, 32000, runs, db.connection_string, true);
  Series(backend, "FetchMOTranDT", o, "FetchMOTranDT", "SO", 250, 4000, runs, db.connection_string, true);
  Series(backend, "MFBomCostSum", o, "MFBomCostSum", "BC", 100, 1600, runs, db.connection_string, true);
  // DailyProdSum against its query run and read once.
  std::vector<std::string> texts;
  long rows = 0;
  const double t = Best(runs, [&] {
    erp::data::StatementRecorder rec;
    rows = Run(o, "DailyProdSum", "")->Get("RecordCount").ToLong();
    texts = rec.texts();
  });
  std::vector<std::string> query;
  for (const auto& s : texts)
    if (s.find("FROM  (MRECPHD") != std::string::npos) query.push_back(s);
  const double base = Best(runs, [&] { Replay(db.connection_string, query); });
  const bool ok = t <= 1.5 * base;
  within_targets = within_targets && ok;
  std::printf("%-10s %-14s %6d lines %5ld rows %9.1f ms  x%.2f of its query read once (target 1.5)%s\n", backend,
              "DailyProdSum", 50000, rows, t * 1e3, t / base, ok ? "" : "  MISSED");
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = erp::bench::CountArg(argc, argv, 1, 3, "[rounds]");
  if (erp::bench::OnEachBackend("reports", [&](const char* backend, const Database& db) { RunAll(backend, db, runs); }))
    return 1;
  std::printf(within_targets ? "all within targets\n" : "some targets missed\n");
  return 0;
}
