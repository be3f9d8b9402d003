// `erp init` on a database made before the login became unique and before
// SQLite refused texts in number columns: it adds the triggers, makes the
// index where the rows allow, and reports the rows that do not.
#include <gtest/gtest.h>

#include "business_db.h"
#include "init.h"

namespace {

using namespace erp;

class InitHardening : public test::BusinessDb {};

TEST_P(InitHardening, AnOlderDatabaseIsCompletedAndItsDuplicateLoginsReported) {
  dbinit::InitDatabase(cs_);
  // As an older build left it: no unique login, no type triggers.
  Sql("DROP INDEX USERALL_LOGIN");
  if (cn_->dialect() == data::Dialect::SQLite) {
    auto rs = cn_->Execute("Select name From sqlite_master Where type='trigger' And tbl_name='PARTS'");
    std::vector<std::string> names;
    for (; !rs->EOF(); rs->MoveNext()) names.push_back(rs->Field(0).Value().ToString());
    rs->Close();
    ASSERT_FALSE(names.empty());
    for (const auto& n : names) Sql("DROP TRIGGER " + n);
  }
  AddUser("H1", "admin");
  AddUser("H2", "ADMIN");

  const dbinit::Report report = dbinit::InitDatabase(cs_);
  bool reported = false;
  for (const auto& line : report.lines)
    reported = reported || line.rfind("cannot make index USERALL_LOGIN unique: rows of USERALL", 0) == 0;
  EXPECT_TRUE(reported);
  EXPECT_ANY_THROW(Sql("Insert Into PARTS (PARTNO, LEADTIME) Values ('X', 'abc')"));
  EXPECT_EQ(Count("PARTS", "PARTNO='X'"), 0);

  // Once the rows are set right, the next run makes the index.
  Sql("Update USERALL Set USERID='admin2' Where HDUSERID='H2'");
  dbinit::InitDatabase(cs_);
  EXPECT_ANY_THROW(AddUser("H3", "Admin2"));
}

// A database made with the line table's former indexes: init drops the two
// that no statement needs any more and makes the partial one, once.
TEST_P(InitHardening, TheLineTableGetsItsIndexSet) {
  dbinit::InitDatabase(cs_);
  Sql("DROP INDEX STKTRANDT_MONOSET");
  Sql("CREATE INDEX STKTRANDT_MONO ON STKTRANDT (MONO)");
  Sql("CREATE INDEX STKTRANDT_REFSN ON STKTRANDT (REFERENCE, SN)");
  const bool pg = cn_->dialect() == data::Dialect::PostgreSQL;
  auto indexes = [&] {
    auto rs = cn_->Execute(pg ? "Select upper(indexname) From pg_indexes Where tablename='stktrandt' Order By 1"
                              : "Select name From sqlite_master Where type='index' And tbl_name='STKTRANDT' Order By 1");
    std::string out;
    for (; !rs->EOF(); rs->MoveNext()) out += rs->Field(0).Value().ToString() + " ";
    rs->Close();
    return out;
  };
  const dbinit::Report report = dbinit::InitDatabase(cs_);
  std::string dropped;
  for (const auto& line : report.lines)
    if (line.rfind("dropped index ", 0) == 0) dropped += line + ";";
  EXPECT_EQ(dropped, "dropped index STKTRANDT_REFSN;dropped index STKTRANDT_MONO;");
  EXPECT_EQ(indexes(), "STKTRANDT_MONOSET STKTRANDT_PARTNO STKTRANDT_REF STKTRANDT_TRANNO ");
  const dbinit::Report again = dbinit::InitDatabase(cs_);
  for (const auto& line : again.lines) EXPECT_EQ(line.rfind("dropped index ", 0), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Db, InitHardening, test::Backends(), test::BackendName);

}  // namespace
