// The BOM explosion on generated bills of material: levels of W parts each,
// every assembly using K parts of the next level, so that every
// sub-assembly below the first level is shared by several parents and the
// output grows as K + K^2 + ... + K^D rows while the parts stay few. The
// program prints, per backend and shape, the rows handed back, the distinct
// parts whose lines were read, and the time per output row (best of the
// runs). The walk that queries once per line met would issue rows + 1
// queries instead.
//   explosion_bench [runs]     (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench_db.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"

namespace {

using Database = erp::bench::BenchDatabase;

struct Shape {
  int width;  // parts per level
  int uses;   // components per assembly (K)
  int depth;  // levels below the top (D)
};

std::string PartNo(int level, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "L%02d-%03d", level, i);
  return buf;
}

// Writes the shape's parts and lines in place of the last shape's; returns
// the rows the explosion of "TOP" hands back and the parts it reaches.
std::pair<long, long> Generate(erp::data::Connection& cn, const Shape& s) {
  cn.Execute("Delete From ASSMBOM");
  cn.Execute("Delete From PARTS");
  cn.BeginTrans();
  auto part = [&](const std::string& no, int i) {
    cn.Execute("Insert Into PARTS (PARTNO,PARTNM,CATEGORYNO,COLORNO,COLORNM,UNITNM,LEADTIME) Values(" +
               erp::vb::Quote(no) + ",'part " + no + "','C" + std::to_string(i % 3) + "','K1','black','PCS',1)");
  };
  auto line = [&](const std::string& a, const std::string& c, int j) {
    cn.Execute("Insert Into ASSMBOM (ASSMNO,PARTNO,RPLSTATUS,ENGQTY,WSRATE,URATE,ENGUNIT,NOTES) Values(" +
               erp::vb::Quote(a) + "," + erp::vb::Quote(c) + ",''," + std::to_string(j + 1) + ",0.02,1,'PCS','n')");
  };
  part("TOP", 0);
  for (int level = 1; level <= s.depth; ++level)
    for (int i = 0; i < s.width; ++i) part(PartNo(level, i), i);
  for (int j = 0; j < s.uses; ++j) line("TOP", PartNo(1, j), j);
  std::set<std::string> reached{"TOP"};
  std::vector<int> level_parts;
  for (int j = 0; j < s.uses; ++j) level_parts.push_back(j);
  long rows = 0, per_level = 1;
  for (int level = 1; level <= s.depth; ++level) {
    per_level *= s.uses;
    rows += per_level;
    std::set<int> next;
    for (int i : level_parts) reached.insert(PartNo(level, i));
    if (level < s.depth) {
      for (int i = 0; i < s.width; ++i)
        for (int j = 0; j < s.uses; ++j) line(PartNo(level, i), PartNo(level + 1, (i + j) % s.width), j);
      for (int i : level_parts)
        for (int j = 0; j < s.uses; ++j) next.insert((i + j) % s.width);
      level_parts.assign(next.begin(), next.end());
    }
  }
  cn.CommitTrans();
  return {rows, static_cast<long>(reached.size())};
}

void Run(const char* backend, const Database& db, const std::vector<Shape>& shapes, int runs) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect =
      cn->dialect() == erp::data::Dialect::PostgreSQL ? erp::schema::Dialect::PostgreSQL : erp::schema::Dialect::SQLite;
  for (auto& sql : erp::schema::SetupSql(dialect)) cn->Execute(sql);
  for (const char* t : {"PARTS", "ASSMBOM"})
    for (auto& sql : erp::schema::CreateTableSql(*erp::schema::Get().find(t), dialect)) cn->Execute(sql);
  auto spread = erp::CreateObject("Brisel.CSPREADBOM");
  spread->Let("ConnectionString", erp::Variant(db.connection_string));
  for (const Shape& s : shapes) {
    const auto [rows, parts] = Generate(*cn, s);
    double best = 1e300;
    long got = 0;
    for (int r = 0; r < runs; ++r) {
      erp::Args a{erp::Variant("TOP"), erp::Variant()};
      auto t0 = std::chrono::steady_clock::now();
      const float result = spread->Call("FetchBOM", a).ToSingle();
      auto t1 = std::chrono::steady_clock::now();
      if (result != 1) {
        std::fprintf(stderr, "FetchBOM failed: %s\n", spread->Get("ErrDescription").ToString().c_str());
        std::exit(1);
      }
      got = a.values[1].As<erp::data::Recordset>()->RecordCount();
      best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    if (got != rows) {
      std::fprintf(stderr, "expected %ld rows, got %ld\n", rows, got);
      std::exit(1);
    }
    std::printf("%-10s  K=%-2d D=%-2d  %8ld rows  %4ld parts read  %9.1f ms  %6.2f us/row\n", backend, s.uses,
                s.depth, rows, parts, best * 1e3, best * 1e6 / rows);
  }
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::vector<Shape> shapes = {
      {20, 10, 3}, {20, 10, 4}, {20, 10, 5},          // wide: 1,110 / 11,110 / 111,110 rows
      {20, 3, 6},  {20, 3, 8},  {20, 3, 10},          // deep: 1,092 / 9,840 / 88,572 rows
  };
  try {
    Database lite = erp::bench::SqliteBenchDatabase("explosion");
    Run("SQLite", lite, shapes, runs);
    erp::bench::DropBenchDatabase(lite);
    if (erp::test::PgServerConninfo()) {
      Database pg = erp::bench::PostgresBenchDatabase("explosion");
      Run("PostgreSQL", pg, shapes, runs);
      erp::bench::DropBenchDatabase(pg);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "explosion_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
