// What the data benchmarks of both engines share: the MPSHD table of 1000
// rows, the Read and the Write as the business code does them through the
// data layer, and the keys they are run with.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "erp/data/data.h"

namespace erp::bench {

constexpr int kRows = 1000;

// The row MO<i>: keys MO00000..MO00999.
inline std::string InsertSql(int i) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "INSERT INTO MPSHD VALUES ('MO%05d','2024/01/%02d','D%02d',%d,%d.5,'schedule %d','ADMIN',"
                "'2024/01/05 10:30:00')",
                i, i % 28 + 1, i % 7, i % 3, i, i);
  return buf;
}

// Fills MPSHD, already created, in one transaction.
inline void FillTable(data::Connection& cn) {
  cn.BeginTrans();
  for (int i = 0; i < kRows; ++i) cn.Execute(InsertSql(i));
  cn.CommitTrans();
}

inline std::string Key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "MO%05d", i);
  return buf;
}

inline std::string ReadSql(int i) { return "Select MPSHD.* From MPSHD Where MPSHD.MONO='" + Key(i) + "' "; }

inline std::string WriteSql(int i) { return "Update MPSHD Set QTY=QTY+1 Where MONO='" + Key(i) + "'"; }

// The keys and statements of a run: one key over and over, or all in turn.
struct Keys {
  std::vector<std::string> keys, reads, writes;
  explicit Keys(bool vary) {
    for (int k = 0; k < kRows; ++k) {
      const int i = vary ? k : kRows / 2;
      keys.push_back(Key(i));
      reads.push_back(ReadSql(i));
      writes.push_back(WriteSql(i));
    }
  }
};

// What a reader of the row does with each value.
struct Sink {
  std::vector<std::string> texts;
  double number = 0;
};

// A business object's Read: open a connection, open a static read-only
// recordset on the row, read every field, close both.
inline void LayerRead(const std::string& cs, const std::string& sql, Sink& sink) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  sink.texts.clear();
  if (!rs->EOF()) {
    for (int c = 0; c < rs->FieldCount(); ++c) {
      const Variant& v = rs->Field(c).Value();
      if (v.IsString()) sink.texts.push_back(std::get<std::string>(v.raw()));
      else if (!v.IsNull()) sink.number += v.IsDate() ? v.ToDate().serial : v.ToDouble();
    }
  }
  rs->Close();
  cn->Close();
}

// The read benchmarks of both backends: a raw engine reader (called with a
// key) against the data layer's Read (with the statement), on one key or on
// all keys in turn.
template <class Raw>
void RawReads(benchmark::State& state, Raw& raw, bool vary) {
  Keys k(vary);
  Sink sink;
  size_t i = 0;
  for (auto _ : state) {
    raw(k.keys[i++ % kRows], sink);
    benchmark::DoNotOptimize(sink);
  }
}

inline void LayerReads(benchmark::State& state, const std::string& cs, bool vary) {
  Keys k(vary);
  Sink sink;
  size_t i = 0;
  for (auto _ : state) {
    LayerRead(cs, k.reads[i++ % kRows], sink);
    benchmark::DoNotOptimize(sink);
  }
}

// A business object's Write: open, one statement in a transaction, commit,
// close.
inline void LayerWrite(const std::string& cs, const std::string& sql) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  cn->BeginTrans();
  cn->Execute(sql);
  cn->CommitTrans();
  cn->Close();
}

// pg_bench.cpp: when ERP_TEST_PG names a server, makes a bench database
// there and registers the PostgreSQL cases; false when it names none.
bool RegisterPostgresBenchmarks();
// Drops the bench database made by RegisterPostgresBenchmarks.
void DropPostgresBenchDatabase();

// Raw reads and Reads through the layer in alternating blocks of one run,
// so that the drift of a shared machine (and of the server) hits both
// alike; reports each side's time per Read and their ratio. `raw(key, sink)`
// reads the row of a key on a connection it keeps.
template <class RawRead>
void ReadRatio(benchmark::State& state, RawRead& raw, const std::string& cs, const Keys& k) {
  using Clock = std::chrono::steady_clock;
  Sink sink;
  double raw_ns = 0, layer_ns = 0;
  int64_t reads = 0;
  size_t i = 0;
  for (auto _ : state) {
    constexpr int kBlock = 200;
    auto t0 = Clock::now();
    for (int b = 0; b < kBlock; ++b) raw(k.keys[(i + b) % kRows], sink);
    auto t1 = Clock::now();
    for (int b = 0; b < kBlock; ++b) LayerRead(cs, k.reads[(i + b) % kRows], sink);
    auto t2 = Clock::now();
    i += kBlock;
    reads += kBlock;
    raw_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    layer_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    benchmark::DoNotOptimize(sink);
  }
  state.counters["raw_ns"] = raw_ns / static_cast<double>(reads);
  state.counters["layer_ns"] = layer_ns / static_cast<double>(reads);
  state.counters["ratio"] = layer_ns / raw_ns;
}

}  // namespace erp::bench
