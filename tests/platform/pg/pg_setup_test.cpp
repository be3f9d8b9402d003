// The setup SQL of PostgreSQL databases: `erp init` runs it through the
// data layer's translation, which must leave it as it is, and it can run
// again on a database that has it.
#include "erp/data/data.h"
#include "erp/data/pg_setup.h"
#include "pg_test_support.h"

namespace erp::test {
namespace {

using namespace erp::data;

TEST(PgSetupSql, PassesThroughTheTranslationUnchanged) {
  for (const auto& sql : PostgresSetupSql()) EXPECT_EQ(Translate(sql, Dialect::PostgreSQL), sql);
}

class PgSetup : public DbTest {};

TEST_P(PgSetup, RunsAgainThroughAConnection) {
  auto cn = std::make_shared<Connection>();
  cn->Open(ConnectionString());
  for (const auto& sql : PostgresSetupSql()) cn->Execute(sql);
  EXPECT_EQ(cn->Execute("Select YEAR(#2024/05/06#)")->Field(0).Value().ToLong(), 2024);
}

INSTANTIATE_TEST_SUITE_P(Db, PgSetup, PostgresOnly(), BackendName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgSetup);

}  // namespace
}  // namespace erp::test
