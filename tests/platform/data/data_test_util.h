// Helpers of the data-layer tests: a throwaway SQLite file for the tests
// that are about SQLite itself, the usual test table, and assertions on
// the run-time errors the data layer raises.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "db_fixture.h"
#include "erp/data/data.h"
#include "erp/error.h"

namespace erp::test {

// A file name in the temp folder, removed with its WAL companions at the end.
class TempFile {
 public:
  explicit TempFile(const char* stem = "erp_data_")
      : path_(std::filesystem::temp_directory_path() / (detail::UniqueName(stem) + ".db")) {}
  ~TempFile() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path_.string() + suffix, ec);
  }
  std::string path() const { return path_.string(); }
  std::string cs() const { return "Data Source=" + path() + ";Create=True"; }

 private:
  std::filesystem::path path_;
};

inline std::shared_ptr<data::Connection> Open(const std::string& cs) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  return cn;
}

// A CREATE TABLE written with the schema's SQLite column types, in the
// column types the schema uses on the connection's engine.
inline std::string Ddl(data::Connection& cn, std::string sql) {
  if (cn.dialect() == data::Dialect::SQLite) return sql;
  const std::pair<std::regex, const char*> types[] = {
      {std::regex(R"(VARCHAR\(\d+\) COLLATE NOCASE|TEXT COLLATE NOCASE)"), "citext"},
      {std::regex(R"(\bDOUBLE\b)"), "double precision"},
      {std::regex(R"(\bCURRENCY\b)"), "numeric(19,4)"},
      {std::regex(R"(\bDATETIME\b)"), "timestamp"},
      {std::regex(R"(\bBIT\b)"), "boolean"}};
  for (const auto& [re, pg] : types) sql = std::regex_replace(sql, re, pg);
  return sql;
}

// A parts table with one column of every declared type of the schema.
inline void CreateParts(data::Connection& cn) {
  cn.Execute(Ddl(cn,
                 "CREATE TABLE PARTS (PARTNO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY, PARTNM VARCHAR(40) "
                 "COLLATE NOCASE, NOTES TEXT COLLATE NOCASE, LEVELN INTEGER, SN SMALLINT, QTY DOUBLE, PRICE CURRENCY, "
                 "ADDDT DATETIME, ISOK BIT)"));
}

// One row of that table, its values in the order of the columns.
inline void InsertPart(data::Connection& cn, const std::string& values) {
  cn.Execute("Insert Into PARTS (PARTNO, PARTNM, NOTES, LEVELN, SN, QTY, PRICE, ADDDT, ISOK) Values (" + values + ")");
}

inline int64_t Count(data::Connection& cn, const std::string& sql) {
  auto rs = cn.Execute(sql);
  return rs->Field(0).Value().ToLong();
}

// A cell as its kind and its bits (or its text), for comparing two reads.
inline std::string CellBits(const Variant& v) {
  if (v.IsNull()) return "Null";
  if (v.IsNumber() || v.IsDate()) {
    const double d = v.IsDate() ? v.ToDate().serial : v.ToDouble();
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return v.TypeName() + ":" + std::to_string(bits);
  }
  return v.TypeName() + ":" + v.ToString();
}

// Runs f and expects a RuntimeError with this number (and text, when given).
inline void ExpectError(const std::function<void()>& f, int32_t number, const std::string& text = {}) {
  try {
    f();
    ADD_FAILURE() << "no error raised, expected " << number;
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), number) << e.description();
    if (!text.empty()) {
      EXPECT_EQ(e.description(), text);
    }
  }
}

}  // namespace erp::test
