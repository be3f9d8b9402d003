// The BOM explosion on generated bills of material, on SQLite and, when
// ERP_TEST_PG names a server, on PostgreSQL, in one run. Two kinds of bill:
//  - distinct: a top with M components, every assembly below using K parts
//    of the next level, D levels of lines, every assembly its own part and
//    the leaves drawn from K leaf parts, so that each line is read once and
//    the explosion hands back each line once (M=10 K=10 D=5: 111,110 lines
//    of 11,111 assemblies);
//  - shared: levels of 20 parts, each assembly using K parts of the next,
//    so that sub-assemblies are shared by many parents and the rows out grow
//    as K + K^2 + ... + K^D while the parts stay few.
// It prints each figure with its target: the statements of a call for a
// bill and for one of 16 times its rows at the same depth (the same count),
// and for deeper bills (levels + 1 line queries and the template); the time
// of the call against reading the bill's lines once (one query of every
// line with its part, 3x); and the time on PostgreSQL against SQLite for the
// 111,110-line bill (2x).
//   explosion_bench [runs]     (default 3)
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench_run.h"
#include "bench_tables.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;
using Conn = std::shared_ptr<erp::data::Connection>;
using erp::bench::Best;

constexpr double kReadTarget = 3;     // the call against reading its lines once
constexpr double kBackendTarget = 2;  // PostgreSQL against SQLite

// The parts and lines of a generated bill.
struct Bill {
  erp::data::Connection& cn;
  void Part(const std::string& no, int i) {
    cn.Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNO,COLORNO,COLORNM,UNITNM,LEADTIME) Values(" +
               erp::vb::Quote(no) + ",'part " + no + "','C" + std::to_string(i % 3) + "','K1','black','PCS',1)");
  }
  void Line(const std::string& a, const std::string& c, int j) {
    cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,RPLSTATUS,ENGQTY,WSRATE,URATE,ENGUNIT,NOTES) Values(" +
               erp::vb::Quote(a) + "," + erp::vb::Quote(c) + ",''," + std::to_string(j + 1) + ",0.02,1,'PCS','n')");
  }
};

std::string PartNo(int level, long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "L%02d-%06ld", level, i);
  return buf;
}

void Clear(erp::data::Connection& cn) {
  cn.Execute("Delete From ASSMBOM");
  cn.Execute("Delete From PARTS");
}

// Fresh statistics for the planner, as a database in use has them: right
// after the tables were emptied and filled again, those of the empty tables
// (autovacuum's, at any moment) make PostgreSQL plan a nested loop over
// every part, which takes seconds and may pass the command timeout.
void Analyze(erp::data::Connection& cn) {
  if (cn.dialect() == erp::data::Dialect::PostgreSQL) cn.Execute("ANALYZE PARTS, ASSMBOM");
}

struct Distinct {
  int top_uses;  // M
  int uses;      // K
  int depth;     // D
};

// A distinct bill below "TOP"; returns its lines, which are the rows out.
long Generate(erp::data::Connection& cn, const Distinct& s) {
  Clear(cn);
  cn.BeginTrans();
  long rows = 0;
  {
    Bill b{cn};
    b.Part("TOP", 0);
    for (int j = 0; j < s.uses; ++j) b.Part("LEAF-" + std::to_string(j), j);
    long parents = 1;
    for (int level = 1; level <= s.depth; ++level) {
      const int uses = level == 1 ? s.top_uses : s.uses;
      for (long p = 0; p < parents; ++p) {
        const std::string parent = level == 1 ? "TOP" : PartNo(level - 1, p);
        for (int j = 0; j < uses; ++j, ++rows) {
          if (level == s.depth) {
            b.Line(parent, "LEAF-" + std::to_string(j), j);
            continue;
          }
          const long i = p * uses + j;
          b.Part(PartNo(level, i), static_cast<int>(i));
          b.Line(parent, PartNo(level, i), j);
        }
      }
      parents *= uses;
    }
  }
  cn.CommitTrans();
  Analyze(cn);
  return rows;
}

struct Shared {
  int width;  // parts per level
  int uses;   // components per assembly (K)
  int depth;  // levels below the top (D)
};

// A shared bill below "TOP"; returns the rows its explosion hands back.
long Generate(erp::data::Connection& cn, const Shared& s) {
  Clear(cn);
  cn.BeginTrans();
  long rows = 0, per_level = 1;
  {
    Bill b{cn};
    b.Part("TOP", 0);
    for (int level = 1; level <= s.depth; ++level)
      for (int i = 0; i < s.width; ++i) b.Part(PartNo(level, i), i);
    for (int j = 0; j < s.uses; ++j) b.Line("TOP", PartNo(1, j), j);
    for (int level = 1; level <= s.depth; ++level) {
      per_level *= s.uses;
      rows += per_level;
      if (level < s.depth)
        for (int i = 0; i < s.width; ++i)
          for (int j = 0; j < s.uses; ++j) b.Line(PartNo(level, i), PartNo(level + 1, (i + j) % s.width), j);
    }
  }
  cn.CommitTrans();
  Analyze(cn);
  return rows;
}

struct Call {
  double seconds = 0;
  long rows = 0;
  size_t statements = 0;  // every statement of the call
  size_t line_queries = 0;
};

// The best of `runs` calls of FetchBOM("TOP"), and the statements of one
// more, recorded.
Call Fetch(const erp::ObjectPtr& spread, int runs) {
  Call c;
  auto once = [&] {
    erp::Args a{erp::Variant("TOP"), erp::Variant()};
    if (spread->Call("FetchBOM", a).ToSingle() != 1)
      throw std::runtime_error("FetchBOM failed: " + spread->Get("ErrDescription").ToString());
    c.rows = a.values[1].As<erp::data::Recordset>()->RecordCount();
  };
  c.seconds = Best(runs, once);
  erp::data::StatementRecorder recorder;
  once();
  for (const auto& sql : recorder.texts()) {
    ++c.statements;
    c.line_queries += sql.find("From ASSMBOM INNER JOIN PARTS") != std::string::npos &&
                      sql.find("ASSMNO=''") == std::string::npos;
  }
  return c;
}

// Every line of the bill with its part, read once into a recordset.
double ReadOnce(const Conn& cn, int runs) {
  return Best(runs, [&] {
    auto rs = std::make_shared<erp::data::Recordset>();
    rs->SetCursorLocation(erp::data::adUseClient);
    rs->Open("Select ASSMBOM.*,PARTS.CATEGORYNO,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM,PARTS.LEADTIME"
             " From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO  Order by PARTS.CATEGORYNO,PARTS.PARTNO",
             cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
      for (int i = 0; i < rs->FieldCount(); ++i) (void)rs->Field(i).Value();
    rs->Close();
  });
}

const char* Verdict(bool ok) { return ok ? "ok" : "OVER"; }

// The figures of one backend; returns the time of the 111,110-line bill.
double Run(const char* backend, const Database& db, int runs) {
  auto cn = erp::bench::OpenWithTables(db, {"PARTS", "ASSMBOM"});
  auto spread = erp::CreateObject("Brisel.CSPREADBOM");
  spread->Let("ConnectionString", erp::Variant(db.connection_string));
  std::printf("%s\n", backend);

  auto check_rows = [](const Call& c, long rows) {
    if (c.rows != rows) throw std::runtime_error("expected " + std::to_string(rows) + " rows, got " +
                                                 std::to_string(c.rows));
  };
  // N and 16 N rows at the same depth: the statements do not grow.
  std::printf("  distinct bills, 4 levels: statements at N and 16 N rows (target: the same count)\n");
  size_t at_n = 0;
  double big = 0;
  const Distinct distinct[] = {{4, 10, 4}, {64, 10, 4}, {10, 10, 5}};
  for (const Distinct& s : distinct) {
    const long rows = Generate(*cn, s);
    const Call c = Fetch(spread, runs);
    check_rows(c, rows);
    const double read = ReadOnce(cn, runs);
    if (s.depth == 4 && s.top_uses == 4) at_n = c.statements;
    const bool same = s.depth != 4 || c.statements == at_n;
    const double ratio = c.seconds / read;
    std::printf("    M=%-2d K=%d D=%d  %7ld rows  %2zu line queries  %2zu statements%s   %8.1f ms  "
                "x%.2f of reading its lines once (%.1f ms; target %.0f) %s\n",
                s.top_uses, s.uses, s.depth, rows, c.line_queries, c.statements,
                s.depth == 4 ? (same ? " (same)" : " (GROWS)") : "       ", c.seconds * 1e3, ratio, read * 1e3,
                kReadTarget, Verdict(ratio <= kReadTarget));
    if (s.depth == 5) big = c.seconds;
  }
  std::printf("  shared bills: statements growing with the levels only (target: D + 1 line queries)\n");
  const Shared shared[] = {{20, 10, 3}, {20, 10, 4}, {20, 10, 5}, {20, 3, 6}, {20, 3, 8}, {20, 3, 10}};
  for (const Shared& s : shared) {
    const long rows = Generate(*cn, s);
    const Call c = Fetch(spread, runs);
    check_rows(c, rows);
    std::printf("    K=%-2d D=%-2d   %7ld rows  %2zu line queries  %2zu statements  %s   %8.1f ms  %6.2f us/row\n",
                s.uses, s.depth, rows, c.line_queries, c.statements,
                Verdict(c.line_queries <= static_cast<size_t>(s.depth) + 1), c.seconds * 1e3, c.seconds * 1e6 / rows);
  }
  cn->Close();
  return big;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = erp::bench::CountArg(argc, argv, 1, 3, "[rounds]");
  std::vector<double> big;
  const int status = erp::bench::OnEachBackend(
      "explosion", [&](const char* backend, const Database& db) { big.push_back(Run(backend, db, runs)); });
  if (status == 0 && big.size() == 2) {
    const double ratio = big[1] / big[0];
    std::printf("FetchBOM of the 111,110-line distinct bill: PostgreSQL %.1f ms against SQLite %.1f ms: x%.2f "
                "(target %.0f) %s\n",
                big[1] * 1e3, big[0] * 1e3, ratio, kBackendTarget, Verdict(ratio <= kBackendTarget));
  }
  return status;
}
