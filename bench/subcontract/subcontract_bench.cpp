// The subcontracting order's bulk work, each against a floor of its own:
//  - the copy of an order (200 lines, 2,000 material rows, 1,000
//    operations) by CSOHD.Insert, against the same INSERT statements run
//    directly in one transaction on one connection;
//  - the rebuild of a material list of 2,000 rows by
//    CSODTBOM.InsertByRQMRP, against its DELETE and INSERTs run directly;
//  - FetchMOMRP on generated bills (levels of W parts, each assembly using
//    K parts of the next level), against the SpreadBOM calls, one per order
//    line, that it stands for, run directly on the same order lines; and
//    the unit queries it issues against the distinct units of the rows;
//  - FetchMOMRP of orders of 10 and 160 lines: statements at both sizes
//    (the goal: the BOM levels plus a constant, whatever the lines), time
//    against reading its rows once (the goal: 3x).
// Medians of the runs; ratios from alternating runs of both sides.
//   subcontract_bench [runs]     (default 5)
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
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Clock = std::chrono::steady_clock;
using Conn = std::shared_ptr<erp::data::Connection>;
using erp::Variant;
using erp::bench::ReadAll;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Time(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

[[noreturn]] void Fail(const std::string& what, const erp::ObjectPtr& o) {
  std::fprintf(stderr, "%s failed: %s\n", what.c_str(), o->Get("ErrDescription").ToString().c_str());
  std::exit(1);
}

erp::ObjectPtr Make(const char* progid, const std::string& cs) {
  auto o = erp::CreateObject(progid);
  o->Let("Language", Variant("Unicode"));
  o->Let("UserID", Variant("u1"));
  o->Let("ConnectionString", Variant(cs));
  return o;
}

std::string Stamp() { return "#2026/01/02 03:04:05#"; }

// The source order: 200 lines, 10 material rows and 5 operations per line.
void SourceOrder(erp::data::Connection& cn) {
  cn.BeginTrans();
  cn.Execute("Insert Into SUBCONTRACTORS (SUBCNO, DEPTNO) Values ('SC1', 'D1')");
  for (int i = 0; i < 200; ++i) {
    const std::string part = erp::vb::Quote("P" + std::to_string(i));
    cn.Execute("Insert Into SODT (SONO,PARTNO,MQTY,DQTY,UPRICE,NOTES) Values ('SRC'," + part + ",10,1,2.5,'n')");
    for (int r = 0; r < 5; ++r)
      cn.Execute("Insert Into SODTROUTE (SONO,PARTNO,ROUTENO,SN,ROUTENM,UQTY,UPRICE,NOTES) Values ('SRC'," + part +
                 ",'R" + std::to_string(i) + "-" + std::to_string(r) + "'," + std::to_string(r) + ",'step',1,0.5,'n')");
  }
  for (int i = 0; i < 2000; ++i)
    cn.Execute("Insert Into SODTBOM (SONO,PARTNO,BOMLEVEL,QTY,UPRICE,NOTES) Values ('SRC','C" + std::to_string(i) +
               "',1,4,0.5,'n')");
  cn.CommitTrans();
}

void ClearOrder(erp::data::Connection& cn, const std::string& so) {
  for (const char* t : {"SOHD", "SODT", "SODTBOM", "SODTROUTE"})
    cn.Execute(std::string("Delete From ") + t + " Where SONO=" + erp::vb::Quote(so));
}

// The copy written directly: the same statements as the class writes.
void DirectCopy(const Conn& cn, const std::string& so) {
  const std::string to = erp::vb::Quote(so);
  cn->BeginTrans();
  cn->Execute("Insert Into SOHD (SONO,SUBCNO,ADDBY) Values(" + to + ",'SC1','u1')");
  auto rs = std::make_shared<erp::data::Recordset>();
  rs->Open("SELECT * FROM SODT WHERE SONO='SRC'", cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
  for (; !rs->EOF(); rs->MoveNext())
    cn->Execute("INSERT INTO SODT(SONO,PARTNO,MQTY,DQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(" + to + "," +
                erp::vb::Quote(rs->Field("PARTNO").Value().ToString()) + ",10,1,2.5,'n','u1'," + Stamp() +
                ",'u1'," + Stamp() + ")");
  rs->Close();
  rs->Open("SELECT * FROM SODTBOM WHERE SONO='SRC'", cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
  for (; !rs->EOF(); rs->MoveNext())
    cn->Execute("INSERT INTO SODTBOM(SONO,PARTNO,BOMLEVEL,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(" + to +
                "," + erp::vb::Quote(rs->Field("PARTNO").Value().ToString()) + ",1,4,0.5,'n','u1'," + Stamp() +
                ",'u1'," + Stamp() + ")");
  rs->Close();
  rs->Open("SELECT * FROM SODTROUTE WHERE SONO='SRC'", cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
  for (; !rs->EOF(); rs->MoveNext())
    cn->Execute("INSERT INTO SODTROUTE(SONO,PARTNO,ROUTENO,SN,ROUTENM,UQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) "
                "VALUES(" + to + "," + erp::vb::Quote(rs->Field("PARTNO").Value().ToString()) + "," +
                erp::vb::Quote(rs->Field("ROUTENO").Value().ToString()) + ",1,'step',1,0.5,'n','u1'," + Stamp() +
                ",'u1'," + Stamp() + ")");
  rs->Close();
  cn->CommitTrans();
}

// A requirement recordset of n rows, as FetchMOMRP hands one back.
std::shared_ptr<erp::data::Recordset> Requirement(const Conn& cn, int n) {
  auto rs = std::make_shared<erp::data::Recordset>();
  rs->SetCursorLocation(erp::data::adUseClient);
  rs->Open("Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,TEMPMRP.REQQTY1 AS MRPQTY From TEMPMRP INNER JOIN PARTS ON "
           "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE PARTS.PARTNO=''",
           cn, erp::data::adOpenStatic, erp::data::adLockBatchOptimistic);
  rs->SetActiveConnection(nullptr);
  for (int i = 0; i < n; ++i) {
    rs->AddNew();
    rs->Field("PARTNO").SetValue(Variant("C" + std::to_string(i)));
    rs->Field("BOMLEVEL").SetValue(Variant(int32_t{1 + i % 3}));
    rs->Field("MRPQTY").SetValue(Variant(1.5 + i));
  }
  return rs;
}

void DirectRebuild(const Conn& cn, erp::data::Recordset& rs) {
  cn->BeginTrans();
  cn->Execute("Delete From SODTBOM  Where SONO='NEW'");
  for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
    cn->Execute("INSERT INTO SODTBOM(SONO,PARTNO,BOMLEVEL,QTY,EDITBY,ADDBY,EDITDT,ADDDT)  Values('NEW'," +
                erp::vb::Quote(rs.Field("PARTNO").Value().ToString()) + ",'" +
                rs.Field("BOMLEVEL").Value().ToString() + "'," + rs.Field("MRPQTY").Value().ToString() +
                ",'u1','u1'," + Stamp() + "," + Stamp() + ")");
  cn->CommitTrans();
}

struct Shape {
  int width, uses, depth;
};

std::string PartNo(int level, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "L%02d-%03d", level, i);
  return buf;
}

const char* const kUnits[] = {"PCS", "KG", "M"};

// The explosion benchmark's shapes, with three units among the parts; the
// order has one line per part of the first level.
void Generate(erp::data::Connection& cn, const Shape& s) {
  cn.Execute("Delete From ASSMBOM");
  cn.Execute("Delete From PARTS");
  cn.Execute("Delete From SODT Where SONO='MRP'");
  cn.BeginTrans();
  auto part = [&](const std::string& no, int i) {
    cn.Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values(" + erp::vb::Quote(no) +
               ",'part','C" + std::to_string(i % 3) + "','black','" + kUnits[i % 3] + "',1)");
  };
  for (int level = 1; level <= s.depth; ++level)
    for (int i = 0; i < s.width; ++i) part(PartNo(level, i), i);
  for (int level = 1; level < s.depth; ++level)
    for (int i = 0; i < s.width; ++i)
      for (int j = 0; j < s.uses; ++j)
        cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values(" + erp::vb::Quote(PartNo(level, i)) +
                   "," + erp::vb::Quote(PartNo(level + 1, (i + j) % s.width)) + "," + std::to_string(j + 1) +
                   ",0.02,1)");
  for (int i = 0; i < s.uses; ++i)
    cn.Execute("Insert Into SODT (SONO,PARTNO,MQTY) Values ('MRP'," + erp::vb::Quote(PartNo(1, i)) + ",3)");
  cn.CommitTrans();
}

// FetchMOMRP of an order of N = 10 and of 16 N = 160 lines, each line a
// distinct part whose bill uses 3 parts of the first of three shared levels
// of 20 parts: its statements at both sizes, and its time against reading
// its rows once (the order's lines, each assembly reached with one query,
// the units with one).
void WideOrders(const erp::bench::BenchDatabase& db, const Conn& cn, int runs) {
  const Shape s{20, 3, 3};
  Generate(*cn, s);
  cn->BeginTrans();
  for (int t = 0; t < 160; ++t) {
    const std::string top = erp::vb::Quote("W" + std::to_string(t));
    cn->Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNM,COLORNM,UNITNM,LEADTIME) Values(" + top +
                ",'wide','C','black','" + kUnits[t % 3] + "',1)");
    for (int j = 0; j < 3; ++j)
      cn->Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE) Values(" + top + "," +
                  erp::vb::Quote(PartNo(1, (t + j) % s.width)) + ",1.5,0,1)");
  }
  for (int n : {10, 160})
    for (int i = 0; i < n; ++i)
      cn->Execute("Insert Into SODT (SONO,PARTNO,MQTY) Values ('WIDE" + std::to_string(n) + "','W" + std::to_string(i) +
                  "'," + std::to_string(i % 4 + 1) + ")");
  cn->CommitTrans();
  if (cn->dialect() == erp::data::Dialect::PostgreSQL) cn->Execute("ANALYZE");
  auto head = Make("Gantor.CSOHD", db.connection_string);
  long statements[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int n = k ? 160 : 10;
    const std::string so = "WIDE" + std::to_string(n);
    std::vector<double> fetch, once;
    long rows = 0;
    for (int r = 0; r < runs; ++r) {
      erp::data::StatementRecorder rec;
      erp::Args a{Variant(so)};
      Variant result;
      fetch.push_back(Time([&] { result = head->Call("FetchMOMRP", a); }));
      auto rs = result.IsObject() ? result.As<erp::data::Recordset>() : nullptr;
      if (!rs) Fail("FetchMOMRP", head);
      rows = rs->RecordCount();
      statements[k] = 0;
      for (auto& t : rec.texts())
        if (t.find("POWERDT") == std::string::npos) ++statements[k];
      once.push_back(Time([&] {
        auto c = std::make_shared<erp::data::Connection>();
        c->Open(db.connection_string);
        ReadAll(c, "Select SODT.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME  FROM SODT INNER "
                   "JOIN PARTS ON SODT.PARTNO=PARTS.PARTNO  Where SODT.SONO='" + so + "' ORDER BY SODT.PARTNO");
        std::vector<std::string> reached;
        for (int i = 0; i < n; ++i) reached.push_back("W" + std::to_string(i));
        for (int level = 1; level <= s.depth; ++level)
          for (int i = 0; i < s.width; ++i) reached.push_back(PartNo(level, i));
        for (const auto& p : reached)
          ReadAll(c, "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.CATEGORYNM,PARTS.UNITNM,"
                     "PARTS.LEADTIME From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO  Where "
                     "ASSMBOM.ASSMNO=" + erp::vb::Quote(p));
        ReadAll(c, "SELECT UNITNM,INDIVI FROM UNITS WHERE UNITNM IN ('PCS','KG','M')");
        c->Close();
      }));
    }
    const double f = Median(fetch), o = Median(once);
    std::printf("%-10s  FetchMOMRP of %3d lines, %3ld rows: %4ld statements, %8.2f ms, x%.2f of reading its rows "
                "once (goal 3x)%s\n",
                db.backend.c_str(), n, rows, statements[k], f * 1e3, f / o, f <= 3 * o ? "" : "  MISSED");
  }
  // The goal: the lines' query, the template, one query per BOM level for
  // all the lines (the lines' bills, three shared levels, whose last one
  // reads the leaves) and the units' query.
  const long goal = 2 + (s.depth + 1) + 1;
  std::printf("%-10s  FetchMOMRP statements at N=10 lines: %ld, at 16N=160: %ld (goal: at most %ld at both, the BOM "
              "levels plus a constant)%s\n",
              db.backend.c_str(), statements[0], statements[1], goal,
              statements[0] <= goal && statements[1] <= goal ? "" : "  MISSED");
}

void Run(const erp::bench::BenchDatabase& db, int runs) {
  const std::string& cs = db.connection_string;
  auto cn = erp::bench::OpenWithTables(db, {"SUBCONTRACTORS", "SOHD", "SODT", "SODTBOM", "SODTROUTE", "PARTS",
                                            "ASSMBOM", "UNITS", "TEMPMRP", "POWERDT", "USERALL"});
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'u1')");
  cn->Execute("Insert Into POWERDT (HDUSERID,PROGNO,L0,L1,L2,L3,L4,L5,L6,L7) Values ('H1','MPS030SO',1,1,1,1,1,1,1,1)");
  cn->Execute("Insert Into UNITS (UNITNM,INDIVI) Values ('PCS',1)");
  cn->Execute("Insert Into UNITS (UNITNM,INDIVI) Values ('KG',0)");
  SourceOrder(*cn);

  // The copy.
  {
    auto head = Make("Gantor.CSOHD", cs);
    std::vector<double> cls, direct;
    for (int r = 0; r < runs; ++r) {
      ClearOrder(*cn, "NEW");
      auto names = erp::Collection::New();
      auto values = erp::Collection::New();
      for (auto [n, v] : {std::pair{"SONO", "NEW"}, {"SUBCNO", "SC1"}, {"ADDBY", "u1"}}) {
        names->Add(Variant(n));
        values->Add(Variant(v));
      }
      erp::Args a{Variant("NEW"), Variant(names), Variant(values), Variant("SRC")};
      cls.push_back(Time([&] {
        if (head->Call("Insert", a).ToSingle() != 100) Fail("copy", head);
      }));
      ClearOrder(*cn, "NEW");
      direct.push_back(Time([&] { DirectCopy(cn, "NEW"); }));
    }
    const double c = Median(cls), d = Median(direct);
    std::printf("%-10s  copy of 200 lines, 2,000 material rows, 1,000 operations: %8.1f ms, direct %8.1f ms, "
                "%.2fx (goal <= 2x)\n",
                db.backend.c_str(), c * 1e3, d * 1e3, c / d);
  }
  // The rebuild of a material list.
  {
    auto list = Make("Gantor.CSODTBOM", cs);
    std::vector<double> cls, direct;
    for (int r = 0; r < runs; ++r) {
      auto rs = Requirement(cn, 2000);
      erp::Args a{Variant("NEW"), Variant(rs)};
      cls.push_back(Time([&] {
        if (list->Call("InsertByRQMRP", a).ToSingle() != 100) Fail("InsertByRQMRP", list);
      }));
      direct.push_back(Time([&] { DirectRebuild(cn, *rs); }));
    }
    const double c = Median(cls), d = Median(direct);
    std::printf("%-10s  InsertByRQMRP of 2,000 rows: %8.1f ms, direct %8.1f ms, %.2fx (goal <= 2x)\n",
                db.backend.c_str(), c * 1e3, d * 1e3, c / d);
  }
  // The material requirement.
  for (const Shape& s : {Shape{20, 10, 3}, Shape{20, 10, 5}, Shape{20, 3, 10}}) {
    Generate(*cn, s);
    auto head = Make("Gantor.CSOHD", cs);
    auto requirement = Make("Velmora.CCOMRP", cs);
    std::vector<double> fetch, spread;
    long rows = 0;
    size_t unit_queries = 0, units = 0;
    for (int r = 0; r < runs; ++r) {
      erp::data::StatementRecorder rec;
      erp::Args a{Variant("MRP")};
      Variant result;
      fetch.push_back(Time([&] { result = head->Call("FetchMOMRP", a); }));
      auto rs = result.IsObject() ? result.As<erp::data::Recordset>() : nullptr;
      if (!rs) Fail("FetchMOMRP", head);
      rows = rs->RecordCount();
      unit_queries = 0;
      for (auto& t : rec.texts())
        if (t.find("FROM UNITS") != std::string::npos) ++unit_queries;
      std::set<std::string> seen;
      for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) seen.insert(rs->Field("UNITNM").Value().ToString());
      units = seen.size();
      // The spreading calls it stands for, on the same lines, directly.
      spread.push_back(Time([&] {
        auto c2 = std::make_shared<erp::data::Connection>();
        c2->Open(cs);
        auto out = std::make_shared<erp::data::Recordset>();
        out->SetCursorLocation(erp::data::adUseClient);
        out->Open("Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNO,PARTS.COLORNM,"
                  "PARTS.UNITNM,TEMPMRP.REQQTY1 AS MRPQTY,PARTS.LEADTIME  FROM TEMPMRP INNER JOIN PARTS ON "
                  "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE PARTS.PARTNO=''",
                  c2, erp::data::adOpenStatic, erp::data::adLockBatchOptimistic);
        out->SetActiveConnection(nullptr);
        for (int i = 0; i < s.uses; ++i) {
          erp::Args sp{Variant(int32_t{0}), Variant(PartNo(1, i)), Variant(3.0), Variant(int32_t{1}), Variant(out),
                       Variant(c2)};
          if (requirement->Call("SpreadBOM", sp).ToDouble() <= 0) Fail("SpreadBOM", requirement);
        }
        c2->Close();
      }));
    }
    const double f = Median(fetch), sp = Median(spread);
    std::printf("%-10s  FetchMOMRP K=%-2d D=%-2d %4ld rows: %8.2f ms, SpreadBOM per line %8.2f ms, %.2fx "
                "(goal <= 1.5x); unit queries %zu for %zu units\n",
                db.backend.c_str(), s.uses, s.depth, rows, f * 1e3, sp * 1e3, f / sp, unit_queries, units);
  }
  WideOrders(db, cn, runs);
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = erp::bench::CountArg(argc, argv, 1, 5, "[rounds]");
  return erp::bench::OnEachBackend("subcontract",
                                   [&](const char*, const erp::bench::BenchDatabase& db) { Run(db, runs); });
}
