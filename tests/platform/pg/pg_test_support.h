// What the PostgreSQL tests share: a fixture that runs on PostgreSQL only
// (its cases are about that backend), and a session of the test database
// that translates each statement as the data layer does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_fixture.h"
#include "erp/data/backend.h"
#include "erp/error.h"
#include "schema.h"

namespace erp::test {

inline ::testing::internal::ParamGenerator<Backend> PostgresOnly() {
  std::vector<Backend> list;
  if (PgServerConninfo()) list.push_back(Backend::PostgreSQL);
  return ::testing::ValuesIn(list);
}

// A session of a backend, handed back when the object ends.
class TestSession {
 public:
  explicit TestSession(const std::string& connection_string)
      : cs_(erp::data::ConnectionString::Parse(connection_string)),
        backend_(&erp::data::FindBackend(cs_)),
        session_(backend_->Acquire(cs_)) {}
  ~TestSession() { Release(); }
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  erp::data::ResultSet Run(const std::string& sql) {
    return session_->Run(erp::data::Translate(sql, *session_));
  }
  // The first value of the first row.
  erp::Variant Scalar(const std::string& sql) {
    auto rs = Run(sql);
    if (rs.rows.empty() || rs.rows[0].empty()) throw std::runtime_error("no value from: " + sql);
    return rs.rows[0][0];
  }
  erp::data::Session& operator*() { return *session_; }
  erp::data::Session* operator->() { return session_.get(); }
  void Release() {
    if (session_) backend_->Release(std::move(session_));
    session_.reset();
  }

 private:
  erp::data::ConnectionString cs_;
  erp::data::Backend* backend_;
  std::shared_ptr<erp::data::Session> session_;
};

// Creates tables of the system's schema in the test database.
inline void CreateTables(TestSession& s, std::initializer_list<const char*> names, erp::schema::Dialect d) {
  for (const char* name : names) {
    const auto* t = erp::schema::Get().find(name);
    if (!t) throw std::runtime_error(std::string("no table ") + name);
    for (const auto& sql : erp::schema::CreateTableSql(*t, d)) s->Run(sql);
  }
}

// Runs a statement that must fail; returns the error raised.
template <class F>
erp::RuntimeError Failure(F&& f) {
  try {
    f();
  } catch (const erp::RuntimeError& e) {
    return e;
  }
  throw std::runtime_error("the statement did not fail");
}

}  // namespace erp::test
