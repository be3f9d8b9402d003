// The order requirement's BOM explosion (CTranDetail.GetMRPQty) against the
// explosion FetchBOM, on a tree of K components a level and D levels whose
// parts are all distinct (1 + K + ... + K^D nodes): ASSMBOM queries issued
// (the walk that queries once per node would issue one per node) and the
// time of each, best of the runs.
//   mrpqty_bench [runs]     (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_db.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;
using Clock = std::chrono::steady_clock;

struct Shape {
  int uses, depth;
};

// Writes the tree below "TOP"; the leaves are all "W". Returns the
// assemblies (nodes with lines).
long Generate(erp::data::Connection& cn, const Shape& s) {
  cn.Execute("Delete From ASSMBOM");
  cn.Execute("Delete From PARTS");
  cn.Execute("Delete From CODETAIL");
  cn.Execute("Delete From COHD");
  cn.BeginTrans();
  long assemblies = 0;
  std::vector<std::string> level{"TOP"};
  std::string parts_sql, bom_sql;
  int parts_n = 0, bom_n = 0;
  auto flush = [&] {
    if (parts_n) cn.Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNO,COLORNO,COLORNM,UNITNM) Values " + parts_sql);
    if (bom_n) cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,ENGQTY,WSRATE,URATE,ENGUNIT) Values " + bom_sql);
    parts_sql.clear();
    bom_sql.clear();
    parts_n = bom_n = 0;
  };
  auto part = [&](const std::string& no) {
    parts_sql += (parts_n++ ? "," : "") + ("('" + no + "','p','C','K','k','PCS')");
    if (parts_n >= 500) flush();
  };
  auto line = [&](const std::string& a, const std::string& c, int j) {
    bom_sql += (bom_n++ ? "," : "") + ("('" + a + "','" + c + "'," + std::to_string(j + 1) + ",0.02,1,'PCS')");
    if (bom_n >= 500) flush();
  };
  part("TOP");
  part("W");
  for (int d = 1; d <= s.depth; ++d) {
    std::vector<std::string> next;
    for (const auto& a : level) {
      ++assemblies;
      for (int j = 0; j < s.uses; ++j) {
        if (d == s.depth) {
          line(a, j == 0 ? "W" : "L" + a + "-" + std::to_string(j), j);
          if (j) part("L" + a + "-" + std::to_string(j));
        } else {
          const std::string c = a + "." + std::to_string(j);
          part(c);
          line(a, c, j);
          next.push_back(c);
        }
      }
    }
    level = std::move(next);
  }
  flush();
  cn.Execute("Insert Into COHD (CONO, STATUSSN) Values ('O1', 1)");
  cn.Execute("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY) Values ('O1', 1, 'TOP', 3, 0)");
  cn.CommitTrans();
  // Statistics of the tables as filled, as a database in use has them: with
  // those of the emptied tables PostgreSQL scans the whole BOM for every
  // chunk of assemblies (25 ms each, 256 of them, on the largest tree).
  if (cn.dialect() == erp::data::Dialect::PostgreSQL) cn.Execute("ANALYZE PARTS, ASSMBOM");
  return assemblies;
}

void Run(const Database& db, const std::vector<Shape>& shapes, int runs) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect =
      cn->dialect() == erp::data::Dialect::PostgreSQL ? erp::schema::Dialect::PostgreSQL : erp::schema::Dialect::SQLite;
  for (auto& sql : erp::schema::SetupSql(dialect)) cn->Execute(sql);
  for (const char* t : {"PARTS", "ASSMBOM", "COHD", "CODETAIL"})
    for (auto& sql : erp::schema::CreateTableSql(*erp::schema::Get().find(t), dialect)) cn->Execute(sql);
  auto detail = erp::CreateObject("Hodrin.CTranDetail");
  detail->Let("Language", erp::Variant("Unicode"));
  detail->Let("ConnectionString", erp::Variant(db.connection_string));
  auto spread = erp::CreateObject("Brisel.CSPREADBOM");
  spread->Let("ConnectionString", erp::Variant(db.connection_string));
  for (const Shape& s : shapes) {
    const long assemblies = Generate(*cn, s);
    long nodes = 1, per = 1;
    for (int d = 1; d <= s.depth; ++d) nodes += (per *= s.uses);
    double mrp = 1e300, fetch = 1e300, qty = 0;
    int queries = 0;
    for (int r = 0; r < runs; ++r) {
      erp::data::StatementRecorder rec;
      auto t0 = Clock::now();
      qty = detail->Call("GetMRPQty", {erp::Variant("O1"), erp::Variant("W")}).ToDouble();
      mrp = std::min(mrp, std::chrono::duration<double>(Clock::now() - t0).count());
      queries = 0;
      for (const auto& sql : rec.texts()) queries += sql.find("From ASSMBOM") != std::string::npos;
      if (detail->Get("ErrNumber").ToDouble() != 0) {
        std::fprintf(stderr, "GetMRPQty failed: %s\n", detail->Get("ErrDescription").ToString().c_str());
        std::exit(1);
      }
      erp::Args a{erp::Variant("TOP"), erp::Variant()};
      t0 = Clock::now();
      spread->Call("FetchBOM", a);
      fetch = std::min(fetch, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::printf("%-10s K=%-2d D=%d  %7ld nodes %6ld assemblies  %4d ASSMBOM queries (literal walk %ld)  need %.2f\n",
                db.backend.c_str(), s.uses, s.depth, nodes, assemblies, queries, nodes, qty);
    std::printf("           GetMRPQty %8.1f ms  FetchBOM %8.1f ms  ratio %4.2f (target <= 2)\n", mrp * 1e3,
                fetch * 1e3, mrp / fetch);
    std::fflush(stdout);
  }
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = erp::bench::CountArg(argc, argv, 1, 3, "[rounds]");
  const std::vector<Shape> shapes = {{10, 3}, {10, 4}, {10, 5}};
  try {
    Database lite = erp::bench::SqliteBenchDatabase("mrpqty");
    Run(lite, shapes, runs);
    erp::bench::DropBenchDatabase(lite);
    if (erp::test::PgServerConninfo()) {
      Database pg = erp::bench::PostgresBenchDatabase("mrpqty");
      Run(pg, shapes, runs);
      erp::bench::DropBenchDatabase(pg);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mrpqty_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
