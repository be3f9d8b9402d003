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

INSTANTIATE_TEST_SUITE_P(Db, InitHardening, test::Backends(), test::BackendName);

}  // namespace
