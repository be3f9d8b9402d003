// Connection strings, connection errors and the pool of the PostgreSQL
// backend.
#include "pg_test_support.h"

namespace erp::test {
namespace {

using erp::data::ConnectionString;

class PgConnection : public DbTest {};

// The keys of the test connection string, with one key replaced or added.
std::string With(const std::string& cs, const std::string& key, const std::string& value) {
  std::string out;
  bool done = false;
  auto parsed = ConnectionString::Parse(cs);
  for (const auto& [k, v] : parsed.entries()) {
    if (k == key) {
      out += key + "=" + value + ";";
      done = true;
    } else {
      out += k + "=" + v + ";";
    }
  }
  if (!done) out += key + "=" + value + ";";
  return out;
}

int64_t BackendPid(TestSession& s) { return s.Scalar("SELECT pg_backend_pid()").ToLong(); }

TEST_P(PgConnection, KeysAndUriReachTheSameDatabase) {
  auto cs = ConnectionString::Parse(ConnectionString());
  std::string db = *cs.Get("database"), host = *cs.Get("host"), port = *cs.Get("port"), user = *cs.Get("user id");
  std::string pw = cs.Get("password").value_or("");
  std::string uri = "postgresql://" + user + (pw.empty() ? "" : ":" + pw) + "@" + host + ":" + port + "/" + db;
  for (const std::string& text : {ConnectionString(), "Provider=PostgreSQL;Data Source=" + uri,
                                  "Data Source=" + uri, "provider=postgresql;server=" + host + ";port=" + port +
                                      ";initial catalog=" + db + ";uid=" + user + ";pwd=" + pw}) {
    SCOPED_TRACE(text);
    TestSession s(text);
    EXPECT_EQ(s->dialect(), erp::data::Dialect::PostgreSQL);
    EXPECT_EQ(s.Scalar("SELECT current_database()").ToString(), db);
  }
}

TEST_P(PgConnection, PasswordNeverAppearsInAnError) {
  auto cs = ConnectionString::Parse(ConnectionString());
  const std::string secret = "S3cret!pw;x";  // also a character that a URI encodes
  std::string host = *cs.Get("host"), port = *cs.Get("port"), user = *cs.Get("user id");
  const std::string strings[] = {
      With(ConnectionString(), "password", "\"" + secret + "\""),
      // An unknown user, so that the server refuses after the password.
      With(With(ConnectionString(), "password", "\"" + secret + "\""), "user id", "nobody_" + user),
      // A database that does not exist.
      With(With(ConnectionString(), "password", "\"" + secret + "\""), "database", "no_such_db"),
      "Provider=PostgreSQL;Data Source=postgresql://" + user + ":S3cret%21pw%3Bx@" + host + ":" + port + "/db",
      // A URI that libpq cannot read at all.
      "Provider=PostgreSQL;Data Source=\"postgresql://" + user + ":" + secret + "@" + host + ":" + port +
          "/db?bogus=%zz\"",
      // Nothing listens on this port.
      "Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=\"" + secret + "\"",
  };
  for (const auto& text : strings) {
    SCOPED_TRACE(text);
    auto e = Failure([&] { TestSession s(text); });
    EXPECT_EQ(e.number(), erp::data::kDbOther);
    EXPECT_EQ(e.description().find("S3cret"), std::string::npos) << e.description();
    EXPECT_EQ(e.description().find("%21pw"), std::string::npos) << e.description();
    EXPECT_FALSE(e.description().empty());
  }
}

TEST_P(PgConnection, CloseHandsTheSessionBackForTheNextOpen) {
  int64_t first;
  {
    TestSession s(ConnectionString());
    first = BackendPid(s);
  }
  TestSession again(ConnectionString());
  EXPECT_EQ(BackendPid(again), first);
}

TEST_P(PgConnection, ATransactionLeftOpenIsRolledBackOnClose) {
  {
    TestSession s(ConnectionString());
    s->Run("CREATE TABLE T (A integer)");
  }
  int64_t pid;
  {
    TestSession s(ConnectionString());
    pid = BackendPid(s);
    s->BeginLevel();
    s.Run("INSERT INTO T (A) VALUES (1)");
    // Closed without a commit.
  }
  TestSession s(ConnectionString());
  EXPECT_EQ(BackendPid(s), pid);
  EXPECT_EQ(s.Scalar("SELECT COUNT(*) FROM T").ToLong(), 0);
  // The session starts outside any transaction: this insert stays.
  s.Run("INSERT INTO T (A) VALUES (2)");
  TestSession other(ConnectionString());
  EXPECT_EQ(other.Scalar("SELECT COUNT(*) FROM T").ToLong(), 1);
}

TEST_P(PgConnection, ConcurrentLogicalConnectionsHaveTheirOwnSessions) {
  TestSession a(ConnectionString());
  TestSession b(ConnectionString());
  EXPECT_NE(BackendPid(a), BackendPid(b));
  a->Run("CREATE TABLE K (N integer)");
  a->Run("INSERT INTO K VALUES (0)");
  // b draws a key on its own and commits it, while a's transaction stays open.
  a->BeginLevel();
  a.Run("INSERT INTO K VALUES (100)");
  b.Run("UPDATE K SET N = N + 1 WHERE N < 100");
  TestSession c(ConnectionString());
  EXPECT_EQ(c.Scalar("SELECT MAX(N) FROM K").ToLong(), 1);
  a->RollbackLevel(1);
  EXPECT_EQ(c.Scalar("SELECT COUNT(*) FROM K").ToLong(), 1);
}

TEST_P(PgConnection, ASessionWhoseServerEndedIsNotHandedOut) {
  TestSession killer(ConnectionString());
  auto victim = std::make_unique<TestSession>(ConnectionString());
  int64_t pid = BackendPid(*victim);
  killer.Run("SELECT pg_terminate_backend(" + std::to_string(pid) + ", 5000)");
  victim.reset();  // back to the pool, looking alive until it is used
  TestSession s(ConnectionString());
  EXPECT_EQ(s.Scalar("SELECT 1").ToLong(), 1);
  EXPECT_NE(BackendPid(s), pid);
}

TEST_P(PgConnection, StatementTimeout) {
  TestSession s(ConnectionString());
  s->SetCommandTimeout(1);
  auto e = Failure([&] { s.Run("SELECT pg_sleep(3)"); });
  EXPECT_EQ(e.number(), erp::data::kDbOther);
  s->SetCommandTimeout(0);
  EXPECT_EQ(s.Scalar("SELECT 1 FROM pg_sleep(1.2)").ToLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, PgConnection, PostgresOnly(), BackendName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgConnection);

}  // namespace
}  // namespace erp::test
