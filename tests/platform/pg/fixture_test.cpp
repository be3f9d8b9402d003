// The shared database fixture: each test starts on an empty database of its
// own, on every backend of the run.
#include "pg_test_support.h"

namespace erp::test {
namespace {

class Fixture : public DbTest {
 protected:
  int64_t UserTables(TestSession& s) {
    return s
        .Scalar(IsPostgres() ? "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"
                             : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")
        .ToLong();
  }
  // Both tests create the same table: the second would fail on a shared database.
  void CreateAndFill() {
    TestSession s(ConnectionString());
    EXPECT_EQ(UserTables(s), 0);
    s->Run("CREATE TABLE FRESH (A integer)");
    s->Run("INSERT INTO FRESH VALUES (1)");
    EXPECT_EQ(s.Scalar("SELECT COUNT(*) FROM FRESH").ToLong(), 1);
  }
};

TEST_P(Fixture, FreshDatabaseFirst) { CreateAndFill(); }
TEST_P(Fixture, FreshDatabaseSecond) { CreateAndFill(); }

TEST_P(Fixture, TheConnectionStringIsStable) { EXPECT_EQ(ConnectionString(), ConnectionString()); }

INSTANTIATE_TEST_SUITE_P(Db, Fixture, Backends(), BackendName);

}  // namespace
}  // namespace erp::test
