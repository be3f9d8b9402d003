// What a benchmark program's main does on both backends: the best time of
// a few runs, reading a statement's rows once, and the program's measurements on a throwaway SQLite
// database and, when ERP_TEST_PG names a server, on a PostgreSQL one,
// reporting a failure as the program's exit status.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "bench_db.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"

namespace erp::bench {

// The shortest of `runs` timings of `f`, in seconds.
inline double Best(int runs, const std::function<void()>& f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Reads a statement's rows once, every field of every row: the floor that
// an operation reading the same rows is measured against.
inline void ReadAll(const std::shared_ptr<data::Connection>& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  for (; !rs->EOF(); rs->MoveNext())
    for (int i = 0; i < rs->FieldCount(); ++i) (void)rs->Field(i).Value();
  rs->Close();
}

// Runs `measure` on each backend's database named after `program`; the
// exit status of main (1 on a failure, which is printed).
inline int OnEachBackend(const char* program, const std::function<void(const char*, const BenchDatabase&)>& measure) {
  try {
    BenchDatabase lite = SqliteBenchDatabase(program);
    measure("SQLite", lite);
    DropBenchDatabase(lite);
    if (test::PgServerConninfo()) {
      BenchDatabase pg = PostgresBenchDatabase(program);
      measure("PostgreSQL", pg);
      DropBenchDatabase(pg);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s_bench: %s\n", program, e.what());
    return 1;
  }
  return 0;
}

}  // namespace erp::bench
