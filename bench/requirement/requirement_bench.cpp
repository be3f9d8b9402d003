// The order requirements on generated bills of material (levels of 20 parts,
// every assembly using K parts of the next level, so that sub-assemblies
// are shared and the paths grow as K^D while the parts stay few), for an
// order of one line and an order of 200 lines over 50 top parts; and the
// order material-transaction report over 500 required parts. Per backend
// and shape it prints the statements run against the target (distinct
// assemblies reached + distinct units + 2), and the time against reading
// the same rows once (one query per assembly reached, the order lines and
// the unit); the statements of an order of 50 and of 800 lines (the same:
// one query per BOM level); for the report, the statements with 5,000 and
// 10,000 stock lines over 500 parts and 10,000 over 8,000 parts (the same at
// every size) and the time against reading the stock lines, requirement
// rows, receipts and the price period's priced lines once.
//   requirement_bench [runs]     (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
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
#include "erp/vb.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;
using Conn = std::shared_ptr<erp::data::Connection>;
using erp::bench::Best;
using erp::bench::ReadAll;

struct Shape {
  int uses;   // K
  int depth;  // D
};
constexpr int kWidth = 20;

std::string PartNo(int level, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "L%02d-%03d", level, i);
  return buf;
}
std::string TopNo(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "TOP%02d", i);
  return buf;
}

// The shape's parts and lines, 50 top parts each using K parts of level 1,
// and the two orders; returns the parts whose lines each order reaches.
std::pair<std::set<std::string>, std::set<std::string>> Generate(erp::data::Connection& cn, const Shape& s) {
  for (const char* t : {"ASSMBOM", "PARTS", "CODETAIL", "COHD"}) cn.Execute(std::string("Delete From ") + t);
  cn.BeginTrans();
  auto part = [&](const std::string& no) {
    cn.Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values(" + erp::vb::Quote(no) +
               ",'part " + no + "','C','black','PCS',1)");
  };
  auto line = [&](const std::string& a, const std::string& c, int j) {
    cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values(" + erp::vb::Quote(a) + "," +
               erp::vb::Quote(c) + "," + std::to_string(j + 1) + ",0.02,1)");
  };
  for (int t = 0; t < 50; ++t) {
    part(TopNo(t));
    for (int j = 0; j < s.uses; ++j) line(TopNo(t), PartNo(1, (t + j) % kWidth), j);
  }
  for (int level = 1; level <= s.depth; ++level)
    for (int i = 0; i < kWidth; ++i) {
      part(PartNo(level, i));
      if (level < s.depth)
        for (int j = 0; j < s.uses; ++j) line(PartNo(level, i), PartNo(level + 1, (i + j) % kWidth), j);
    }
  cn.Execute("Insert Into COHD (CONO,COPROP,ISDEFBOM) Values('ONE',0,0)");
  cn.Execute("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY) Values('ONE',1,'TOP00',3,0,0)");
  cn.Execute("Insert Into COHD (CONO,COPROP,ISDEFBOM) Values('MANY',0,0)");
  for (int n = 0; n < 200; ++n)
    cn.Execute("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY) Values('MANY'," + std::to_string(n + 1) +
               "," + erp::vb::Quote(TopNo(n % 50)) + "," + std::to_string(n % 7 + 1) + ",0,0)");
  cn.CommitTrans();
  if (cn.dialect() == erp::data::Dialect::PostgreSQL) cn.Execute("ANALYZE");
  // The parts reached from a set of level-1 parts, leaves included.
  auto reach = [&](std::set<int> level1, std::set<std::string> out) {
    for (int level = 1; level <= s.depth; ++level) {
      std::set<int> next;
      for (int i : level1) {
        out.insert(PartNo(level, i));
        for (int j = 0; j < s.uses; ++j) next.insert((i + j) % kWidth);
      }
      level1 = next;
    }
    return out;
  };
  std::set<int> one, many;
  for (int j = 0; j < s.uses; ++j) one.insert(j % kWidth);
  for (int t = 0; t < 50; ++t)
    for (int j = 0; j < s.uses; ++j) many.insert((t + j) % kWidth);
  std::set<std::string> tops;
  for (int t = 0; t < 50; ++t) tops.insert(TopNo(t));
  return {reach(one, {TopNo(0)}), reach(many, tops)};
}

bool within_targets = true;

void Requirement(const char* backend, const Database& db, const Conn& cn, int runs) {
  const std::vector<Shape> shapes = {{3, 3}, {3, 5}, {3, 8}, {10, 3}, {10, 5}, {10, 8}};
  auto o = erp::CreateObject("Velmora.CCOMRP");
  o->Let("ConnectionString", erp::Variant(db.connection_string));
  for (const Shape& s : shapes) {
    const auto [one, many] = Generate(*cn, s);
    for (const auto& [cono, reached] : {std::pair{"ONE", one}, std::pair{"MANY", many}}) {
      long queries = 0, rows = 0;
      const double t = Best(runs, [&, cono = cono] {
        erp::data::StatementRecorder rec;
        erp::Args a{erp::Variant(cono), erp::Variant(int16_t{0}), erp::Variant(int16_t{0})};
        auto rs = o->Call("FetchCOMRP", a).As<erp::data::Recordset>();
        if (!rs) {
          std::fprintf(stderr, "FetchCOMRP failed: %s\n", o->Get("ErrDescription").ToString().c_str());
          std::exit(1);
        }
        queries = static_cast<long>(rec.texts().size());
        rows = rs->RecordCount();
      });
      // Reading the same rows once: one query per assembly reached, the
      // order lines and the unit.
      const double base = Best(runs, [&, cono = cono, &reached = reached] {
        auto c = std::make_shared<erp::data::Connection>();
        c->Open(db.connection_string);
        ReadAll(c, std::string("Select CODETAIL.PARTNO,CODETAIL.COQTY From CODETAIL Where CONO='") + cono + "'");
        for (const auto& p : reached)
          ReadAll(c, "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.CATEGORYNM,PARTS.UNITNM,"
                     "PARTS.LEADTIME From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO  Where "
                     "ASSMBOM.ASSMNO=" + erp::vb::Quote(p));
        ReadAll(c, "SELECT UNITNM,INDIVI FROM UNITS WHERE UNITNM='PCS'");
        c->Close();
      });
      const long target = static_cast<long>(reached.size()) + 1 + 2;
      double paths = 0, per = 1;
      for (int d = 1; d <= s.depth; ++d) paths += (per *= s.uses);
      const bool ok = queries <= target && t <= 3 * base;
      within_targets = within_targets && ok;
      std::printf("%-10s K=%-2d D=%d %-4s  %13.0f paths/line  %3ld rows  %4ld statements (target %4ld)  %8.2f ms  "
                  "x%.2f of reading once (target 3)%s\n",
                  backend, s.uses, s.depth, cono, paths, rows, queries, target, t * 1e3, t / base, ok ? "" : "  MISSED");
    }
  }
}

// Statements of FetchCOMRP for an order of N = 50 and of 16 N lines, each
// line a distinct part over the K=3, D=3 bills: the same, one query per
// BOM level whatever the width.
void WideOrders(const char* backend, const Database& db, const Conn& cn, int runs) {
  Generate(*cn, {3, 3});
  cn->BeginTrans();
  for (int t = 0; t < 800; ++t) {
    const std::string top = erp::vb::Quote("W" + std::to_string(t));
    cn->Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values(" + top +
                ",'wide','C','black','PCS',1)");
    for (int j = 0; j < 3; ++j)
      cn->Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values(" + top + "," +
                  erp::vb::Quote(PartNo(1, (t + j) % kWidth)) + ",1,0,1)");
  }
  for (int n : {50, 800}) {
    const std::string cono = erp::vb::Quote("WIDE" + std::to_string(n));
    cn->Execute("Insert Into COHD (CONO,COPROP,ISDEFBOM) Values(" + cono + ",0,0)");
    for (int i = 0; i < n; ++i)
      cn->Execute("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY) Values(" + cono + "," +
                  std::to_string(i + 1) + ",'W" + std::to_string(i) + "',1,0,0)");
  }
  cn->CommitTrans();
  if (cn->dialect() == erp::data::Dialect::PostgreSQL) cn->Execute("ANALYZE");
  auto o = erp::CreateObject("Velmora.CCOMRP");
  o->Let("ConnectionString", erp::Variant(db.connection_string));
  long queries[2] = {0, 0};
  double times[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::string cono = k ? "WIDE800" : "WIDE50";
    times[k] = Best(runs, [&] {
      erp::data::StatementRecorder rec;
      erp::Args a{erp::Variant(cono), erp::Variant(int16_t{0}), erp::Variant(int16_t{0})};
      if (!o->Call("FetchCOMRP", a).As<erp::data::Recordset>()) {
        std::fprintf(stderr, "FetchCOMRP failed: %s\n", o->Get("ErrDescription").ToString().c_str());
        std::exit(1);
      }
      queries[k] = static_cast<long>(rec.texts().size());
    });
  }
  const bool ok = queries[0] == queries[1];
  within_targets = within_targets && ok;
  std::printf("%-10s FetchCOMRP statements at N=50 lines: %ld (%.2f ms), at 16N=800: %ld (%.2f ms) "
              "(target: the same)%s\n",
              backend, queries[0], times[0] * 1e3, queries[1], times[1] * 1e3, ok ? "" : "  MISSED");
}

// The report's data: an order of one line whose part has `parts` components,
// its production order, `stock_lines` issues over the parts, 1,000
// receipts for half of the parts and 24 closes.
void ReportData(erp::data::Connection& cn, int stock_lines, int parts) {
  for (const char* t : {"ASSMBOM", "PARTS", "CODETAIL", "COHD", "STKTRANHD", "STKTRANDT", "POHD", "STKCLOSEHD", "CURATE"})
    cn.Execute(std::string("Delete From ") + t);
  cn.BeginTrans();
  cn.Execute("Insert Into PARTS (PARTNO,PARTNM,UNITNM,LEADTIME) Values('KIT','kit','PCS',1)");
  for (int i = 0; i < parts; ++i) {
    const std::string p = erp::vb::Quote("P" + std::to_string(i));
    cn.Execute("Insert Into PARTS (PARTNO,PARTNM,UNITNM,LEADTIME) Values(" + p + ",'part','PCS',1)");
    cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values('KIT'," + p + ",2,0,1)");
  }
  cn.Execute("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT) Values('CO',0,0,2,'2026/06/15')");
  cn.Execute("Insert Into CODETAIL (CONO,SN,PARTNO,COQTY,TEMPLETQTY,SAVEQTY) Values('CO',1,'KIT',10,0,0)");
  cn.Execute("Insert Into COHD (CONO,COPROP,ISDEFBOM) Values('MO',1,0)");
  cn.Execute("Insert Into CODETAIL (CONO,SN,PARTNO,CPONO,COQTY,TEMPLETQTY,SAVEQTY) Values('MO',1,'KIT','CO',10,0,0)");
  cn.Execute("Insert Into POHD (PONO,CURRENCYNM) Values('PO','USD')");
  auto tran = [&](const std::string& no, const char* type, const std::string& date, const std::string& part,
                  int qty, const char* ref, const char* mono, int price) {
    cn.Execute("Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) Values('" + no + "','" + type + "','" + date +
               "',1)");
    cn.Execute("Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,MONO,UPRICE) Values('" + no + "','" + part +
               "'," + std::to_string(qty) + ",'" + ref + "','" + mono + "'," + std::to_string(price) + ")");
  };
  char date[16];
  for (int i = 0; i < stock_lines; ++i) {
    std::snprintf(date, sizeof date, "2026/%02d/%02d", i % 12 + 1, i % 28 + 1);
    tran("I" + std::to_string(i), i % 5 ? "STK020MISS" : "STK021RTN1", date, "P" + std::to_string(i % parts),
         i % 5 ? -1 : 1, "MO", "", 0);
  }
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(date, sizeof date, "2026/%02d/%02d", i % 6 + 1, i % 28 + 1);
    tran("R" + std::to_string(i), "STK010POREV", date, "P" + std::to_string(i % 250), 10, "PO", "CO", i % 9 + 1);
  }
  for (int m = 0; m < 24; ++m) {
    std::snprintf(date, sizeof date, "%04d/%02d/28", 2025 + m / 12, m % 12 + 1);
    cn.Execute(std::string("Insert Into STKCLOSEHD (CLOSEDT) Values('") + date + "')");
  }
  cn.Execute("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values('USD','2025/01/01',7)");
  cn.CommitTrans();
  // A live database has statistics; without them PostgreSQL plans the
  // freshly loaded stock tables as if they were empty.
  if (cn.dialect() == erp::data::Dialect::PostgreSQL) cn.Execute("ANALYZE");
}

void Report(const char* backend, const Database& db, const Conn& cn, int runs) {
  auto o = erp::CreateObject("Velmora.CCOMRP");
  o->Let("ConnectionString", erp::Variant(db.connection_string));
  struct Size {
    int stock_lines, parts;
  } sizes[] = {{5000, 500}, {10000, 500}, {10000, 8000}};
  long queries[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const Size z = sizes[k];
    ReportData(*cn, z.stock_lines, z.parts);
    long rows = 0;
    const double t = Best(runs, [&] {
      erp::data::StatementRecorder rec;
      auto rs = o->Call("COTranDTRecs", {erp::Variant("CO")}).As<erp::data::Recordset>();
      if (!rs) {
        std::fprintf(stderr, "COTranDTRecs failed: %s\n", o->Get("ErrDescription").ToString().c_str());
        std::exit(1);
      }
      queries[k] = static_cast<long>(rec.texts().size());
      rows = rs->RecordCount();
    });
    // Reading its rows once: the stock lines, the requirement rows, the
    // receipts for the order and the priced lines of the price period.
    const double base = Best(runs, [&] {
      auto c = std::make_shared<erp::data::Connection>();
      c->Open(db.connection_string);
      ReadAll(c, "Select STKTRANHD.TRANDT,STKTRANHD.TRANNO,STKTRANHD.TRANTYPE,STKTRANDT.PARTNO,STKTRANDT.QTY "
                 "From STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                 "STKTRANDT.REFERENCE='MO'");
      ReadAll(c, "Select ASSMBOM.*,PARTS.PARTNM From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
                 "Where ASSMBOM.ASSMNO='KIT'");
      ReadAll(c, "Select STKTRANDT.PARTNO,STKTRANDT.QTY,STKTRANDT.UPRICE From STKTRANDT Where STKTRANDT.MONO='CO'");
      ReadAll(c, "Select STKTRANDT.PARTNO,STKTRANDT.QTY,STKTRANDT.UPRICE From STKTRANDT INNER JOIN STKTRANHD ON "
                 "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANDT>'2026/05/28' AND "
                 "STKTRANHD.TRANDT<='2026/06/15' AND STKTRANHD.TRANTYPE='STK010POREV'");
      c->Close();
    });
    const bool ok = t <= 3 * base && queries[k] == queries[0];
    within_targets = within_targets && ok;
    std::printf("%-10s report  %5d stock lines %5d parts  %5ld rows  %4ld statements (target: %ld at every size)  "
                "%8.2f ms  x%.2f of reading once (target 3)%s\n",
                backend, z.stock_lines, z.parts, rows, queries[k], queries[0], t * 1e3, t / base, ok ? "" : "  MISSED");
  }
}

void Run(const char* backend, const Database& db, int runs) {
  auto cn = erp::bench::OpenWithTables(db, {"PARTS", "ASSMBOM", "UNITS", "COHD", "CODETAIL", "MMODTBOM", "TEMPMRP",
                                            "TEMPMOTRANDT", "STKTRANHD", "STKTRANDT", "POHD", "STKCLOSEHD", "CURATE"});
  cn->Execute("Insert Into UNITS (UNITNM,INDIVI) Values('PCS',1)");
  Requirement(backend, db, cn, runs);
  WideOrders(backend, db, cn, runs);
  Report(backend, db, cn, runs);
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = erp::bench::CountArg(argc, argv, 1, 3, "[rounds]");
  if (erp::bench::OnEachBackend("requirement", [&](const char* backend, const Database& db) { Run(backend, db, runs); }))
    return 1;
  std::printf(within_targets ? "all within targets\n" : "some targets missed\n");
  return 0;
}
