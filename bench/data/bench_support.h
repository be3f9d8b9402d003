// What the data benchmarks of both engines share: the MPSHD table of 1000
// rows and the MPSBIG table of 10,000, the Read, the Write, the scan and the
// inserts as the business code does them through the data layer, the keys
// they are run with, and the paired timing of a raw side and the layer.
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
constexpr int kBigRows = 10000;       // MPSBIG
constexpr int kInsertsPerTrans = 1000;  // into MPSINS, emptied between rounds

// The row MO<i>: keys MO00000..MO00999 (..MO09999 in MPSBIG).
inline std::string InsertSql(int i, const char* table = "MPSHD") {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "INSERT INTO %s VALUES ('MO%05d','2024/01/%02d','D%02d',%d,%d.5,'schedule %d','ADMIN',"
                "'2024/01/05 10:30:00')",
                table, i, i % 28 + 1, i % 7, i % 3, i, i);
  return buf;
}

// The values of row i as the raw sides bind them: text of the key, the
// date, the department, the notes and the user; the status; the quantity.
struct RowValues {
  std::string key, date, dept, notes, user = "ADMIN", added = "2024-01-05 10:30:00";
  int status;
  double qty;
  explicit RowValues(int i) : status(i % 3), qty(i + 0.5) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "MO%05d", i);
    key = buf;
    std::snprintf(buf, sizeof buf, "2024-01-%02d 00:00:00", i % 28 + 1);
    date = buf;
    std::snprintf(buf, sizeof buf, "D%02d", i % 7);
    dept = buf;
    notes = "schedule " + std::to_string(i);
  }
};

// Fills a table, already created, in one transaction.
inline void FillTable(data::Connection& cn, const char* table = "MPSHD", int rows = kRows) {
  cn.BeginTrans();
  for (int i = 0; i < rows; ++i) cn.Execute(InsertSql(i, table));
  cn.CommitTrans();
}

inline std::string Key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "MO%05d", i);
  return buf;
}

inline std::string ReadSql(int i, const std::string& table = "MPSHD") {
  return "Select " + table + ".* From " + table + " Where " + table + ".MONO='" + Key(i) + "' ";
}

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

// Every field of the recordset's current row, as a reader takes it.
inline void ReadFields(data::Recordset& rs, Sink& sink) {
  for (int c = 0; c < rs.FieldCount(); ++c) {
    const Variant& v = rs.Field(c).Value();
    if (v.IsString()) sink.texts.push_back(std::get<std::string>(v.raw()));
    else if (!v.IsNull()) sink.number += v.IsDate() ? v.ToDate().serial : v.ToDouble();
  }
}

// A business object's Read: open a connection, open a static read-only
// recordset on the row, read every field, close both.
inline void LayerRead(const std::string& cs, const std::string& sql, Sink& sink) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseServer);
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  sink.texts.clear();
  if (!rs->EOF()) ReadFields(*rs, sink);
  rs->Close();
  cn->Close();
}

// A scan as a report reads its input: a forward-only read-only recordset on
// the whole table, every field of every row read.
inline void LayerScan(const std::string& cs, const std::string& sql, Sink& sink) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenForwardOnly, data::adLockReadOnly);
  sink.texts.clear();
  for (; !rs->EOF(); rs->MoveNext()) ReadFields(*rs, sink);
  rs->Close();
  cn->Close();
}

// A batch as a business object writes it: the inserts in one transaction.
inline void LayerInserts(const std::string& cs, const char* table) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs, "", "", -1);
  cn->BeginTrans();
  for (int i = 0; i < kInsertsPerTrans; ++i) cn->Execute(InsertSql(i, table));
  cn->CommitTrans();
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

// A raw side and the layer's side in alternating blocks of one run (see
// ReadRatio), `block` calls of each with the call's number; `between` runs
// untimed after each side (emptying a table the sides filled).
template <class Raw, class Layer, class Between>
void PairedRatio(benchmark::State& state, int block, Raw raw, Layer layer, Between between) {
  using Clock = std::chrono::steady_clock;
  double raw_ns = 0, layer_ns = 0;
  int64_t calls = 0, i = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int b = 0; b < block; ++b) raw(i + b);
    auto t1 = Clock::now();
    between();
    auto t2 = Clock::now();
    for (int b = 0; b < block; ++b) layer(i + b);
    auto t3 = Clock::now();
    between();
    i += block;
    calls += block;
    raw_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    layer_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  state.counters["raw_ns"] = raw_ns / static_cast<double>(calls);
  state.counters["layer_ns"] = layer_ns / static_cast<double>(calls);
  state.counters["ratio"] = layer_ns / raw_ns;
}

// The three cases on MPSBIG and MPSINS for a raw side with ReadBig(key,
// sink), Scan(sink), Inserts() and Empty(): a keyed Read spread over the
// 10,000 rows, the scan of them, the 1,000 inserts in one transaction.
inline int BigKey(int64_t n) { return static_cast<int>((n * 7919) % kBigRows); }

template <class Raw>
void BigReadRatio(benchmark::State& state, Raw& raw, const std::string& cs) {
  Sink sink;
  PairedRatio(
      state, 200, [&](int64_t n) { raw.ReadBig(Key(BigKey(n)), sink); },
      [&](int64_t n) { LayerRead(cs, ReadSql(BigKey(n), "MPSBIG"), sink); }, [] {});
  benchmark::DoNotOptimize(sink);
}

template <class Raw>
void ScanRatio(benchmark::State& state, Raw& raw, const std::string& cs) {
  Sink sink;
  PairedRatio(
      state, 2, [&](int64_t) { raw.Scan(sink); }, [&](int64_t) { LayerScan(cs, "Select * From MPSBIG", sink); },
      [] {});
  benchmark::DoNotOptimize(sink);
}

template <class Raw>
void InsertsRatio(benchmark::State& state, Raw& raw, const std::string& cs) {
  PairedRatio(
      state, 1, [&](int64_t) { raw.Inserts(); }, [&](int64_t) { LayerInserts(cs, "MPSINS"); },
      [&] { raw.Empty(); });
}

}  // namespace erp::bench
