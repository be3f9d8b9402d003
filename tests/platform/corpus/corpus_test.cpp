// Runs every statement of statements.txt -- the SQL the business libraries
// write, with sample keys, numbers and dates -- on a database made by the
// schema's initialisation, on each backend. It catches a table or column the
// schema lacks and a form the statement translation does not handle before
// the code that writes the statement exists. Every failing statement is
// reported with the engine's error, not only the first.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/vb.h"
#include "init.h"
#include "schema.h"

namespace {

using erp::data::Connection;
using erp::data::Recordset;

struct Statement {
  int line;
  std::string sql;
};

std::vector<Statement> LoadCorpus() {
  std::ifstream in(ERP_CORPUS_FILE);
  if (!in) throw std::runtime_error("cannot read " + std::string(ERP_CORPUS_FILE));
  std::vector<Statement> list;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos || text[0] == '#') continue;
    list.push_back({line, text});
  }
  return list;
}

// One row in every table of the schema, so that the statements' joins and
// expressions meet a value and are evaluated, not only planned: texts 'K1'
// (cut to the column's length), numbers 1, dates 2024/01/31.
void AddSampleRows(Connection& cn) {
  for (const erp::schema::Table& t : erp::schema::Get().tables) {
    std::string names, values;
    for (const erp::schema::Column& c : t.columns) {
      std::string v;
      switch (c.type) {
        case erp::schema::ColType::Text: v = "'" + std::string("K1").substr(0, c.length > 0 ? c.length : 2) + "'"; break;
        case erp::schema::ColType::Memo: v = "'K1'"; break;
        case erp::schema::ColType::Date: v = "'2024/01/31'"; break;
        case erp::schema::ColType::Bit: v = "'1'"; break;
        default: v = "1"; break;
      }
      names += (names.empty() ? "" : ",") + c.name;
      values += (values.empty() ? "" : ",") + v;
    }
    const std::string sql = "Insert Into " + t.name + " (" + names + ") Values(" + values + ")";
    try {
      cn.Execute(sql);
    } catch (const erp::RuntimeError& e) {
      ADD_FAILURE() << "sample row: " << sql << "\n  " << e.number() << ": " << e.description();
    }
  }
}

bool IsQuery(const std::string& sql) {
  size_t at = sql.find_first_not_of(" \t(");
  return at != std::string::npos && erp::vb::IEquals(std::string_view(sql).substr(at, 6), "SELECT");
}

class StatementCorpus : public erp::test::DbTest {};

TEST_P(StatementCorpus, EveryStatementRunsOnAFreshDatabase) {
  const std::vector<Statement> corpus = LoadCorpus();
  // An empty or truncated file must not pass as "nothing failed".
  ASSERT_GT(corpus.size(), 400u);

  const std::string cs = ConnectionString();
  erp::dbinit::InitDatabase(cs);
  auto cn = std::make_shared<Connection>();
  cn->Open(cs);
  AddSampleRows(*cn);

  int failed = 0;
  for (const Statement& s : corpus) {
    try {
      if (IsQuery(s.sql)) {
        auto rs = std::make_shared<Recordset>();
        rs->Open(s.sql, cn, erp::data::adOpenStatic, erp::data::adLockReadOnly);
        rs->Close();
      } else {
        // Writes leave the database as it was, so that each statement meets
        // the same empty tables whatever ran before it.
        cn->BeginTrans();
        try {
          cn->Execute(s.sql);
        } catch (...) {
          cn->RollbackTrans();
          throw;
        }
        cn->RollbackTrans();
      }
    } catch (const erp::RuntimeError& e) {
      ++failed;
      ADD_FAILURE() << "statements.txt:" << s.line << ": " << s.sql << "\n  " << e.number() << ": "
                    << e.description();
    }
  }
  cn->Close();
  EXPECT_EQ(failed, 0) << "of " << corpus.size() << " statements";
}

INSTANTIATE_TEST_SUITE_P(Db, StatementCorpus, erp::test::Backends(), erp::test::BackendName);

// Every query of the corpus also opens as a query that writes nothing, as a
// query that the client hands in is opened.
class QueryOnlyCorpus : public erp::test::DbTest {};

TEST_P(QueryOnlyCorpus, EveryQueryOpensQueryOnly) {
  const std::string cs = ConnectionString();
  erp::dbinit::InitDatabase(cs);
  auto cn = std::make_shared<Connection>();
  cn->Open(cs);
  AddSampleRows(*cn);
  int queries = 0;
  for (const Statement& s : LoadCorpus()) {
    if (!IsQuery(s.sql)) continue;
    ++queries;
    try {
      auto rs = std::make_shared<Recordset>();
      rs->Open(s.sql, cn, erp::data::adOpenStatic, erp::data::adLockReadOnly,
               erp::data::adCmdText | erp::data::adCmdQueryOnly);
      rs->Close();
    } catch (const erp::RuntimeError& e) {
      ADD_FAILURE() << "statements.txt:" << s.line << ": " << s.sql << "\n  " << e.number() << ": "
                    << e.description();
    }
  }
  EXPECT_GT(queries, 200);
  cn->Close();
}

INSTANTIATE_TEST_SUITE_P(Db, QueryOnlyCorpus, erp::test::Backends(), erp::test::BackendName);

}  // namespace
