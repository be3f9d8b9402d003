// The administrator that `erp init` writes: a hash of the chosen password,
// every right on every program code, written once.
#include <set>

#include "admin.h"
#include "erp/vb.h"
#include "init.h"
#include "password_hash.h"
#include "users_company_db.h"

namespace users_company_test {
namespace {

// The HDUSERID under which the administrator's rows are found in USERALL and POWERDT. The queries
// below paste it between single quotes, so it must hold no apostrophe.
constexpr const char* kAdminKey = "W1715892388463212314";

class Admin : public test::DbTest {};

TEST(AdminCodes, EveryCodeOnce) {
  const auto& codes = dbinit::ProgramCodes();
  // The set drops repeats, so one code listed twice would leave it one shorter than the list and
  // fail the size check.
  std::set<std::string_view> seen(codes.begin(), codes.end());
  EXPECT_EQ(seen.size(), codes.size());
  for (const char* code : {"SYS0014", "SYS0044", "ENG016CATES", "MPS015MPS", "STK026CHECK", "PO091SUPP",
                           "STK010POREV", "STK024MRPL", "STK027CLOSE", "STKCHECKISS", "MPTRN11", "HR021DPREC"})
    EXPECT_TRUE(seen.count(code)) << code;
}

TEST_P(Admin, InitWritesTheAdministratorOnce) {
  const std::string cs = ConnectionString();
  dbinit::Options options;
  options.admin_password = "Adm1n pass";
  const dbinit::Report first = dbinit::InitDatabase(cs, options);
  EXPECT_GT(first.changes, 0);

  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  // Gives the first column of the first row, or Null when the query finds no row. The value is
  // taken before the recordset closes.
  auto scalar = [&](const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(Variant(sql), Variant(cn), data::adOpenStatic, data::adLockReadOnly, -1);
    Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
    rs->Close();
    return v;
  };
  const std::string where = std::string(" Where HDUSERID='") + kAdminKey + "'";
  EXPECT_EQ(scalar("Select USERID From USERALL" + where).ToString(), dbinit::kDefaultAdminLogin);
  const std::string psw = scalar("Select PSW From USERALL" + where).ToString();
  EXPECT_TRUE(pwhash::IsHash(psw));
  EXPECT_EQ(psw.find("Adm1n"), std::string::npos);
  // The two counts work together: the first shows one rights row per program code, the second that
  // each of those rows has all eight flags set. A row with a single flag at 0 would lower only the
  // second count.
  EXPECT_EQ(scalar("Select Count(*) From POWERDT" + where).ToLong(),
            static_cast<int32_t>(dbinit::ProgramCodes().size()));
  EXPECT_EQ(scalar("Select Count(*) From POWERDT" + where +
                   " And L0=1 And L1=1 And L2=1 And L3=1 And L4=1 And L5=1 And L6=1 And L7=1")
                .ToLong(),
            static_cast<int32_t>(dbinit::ProgramCodes().size()));

  // A second run with another password leaves the administrator as it is.
  options.admin_password = "other";
  // The key already has its row, so nothing is written and the new password is ignored. The
  // sign-on further down depends on this: "Adm1n pass" still works and "other" gives an empty
  // name.
  const dbinit::Report second = dbinit::InitDatabase(cs, options);
  EXPECT_EQ(second.changes, 0);
  EXPECT_EQ(scalar("Select PSW From USERALL" + where).ToString(), psw);

  // The administrator signs on and holds the rights of the classes.
  auto sys = CreateObject("Kernwal.CSystem");
  sys->Let("Language", Variant("Unicode"));
  sys->Let("ConnectionString", Variant(cs));
  Args login{Variant("admin"), Variant("Adm1n pass")};
  EXPECT_EQ(sys->Call("Login", login).ToString(), "admin");
  Args wrong{Variant("admin"), Variant("other")};
  EXPECT_EQ(sys->Call("Login", wrong).ToString(), "");

  // The insert goes through the rights check under the login name, so a result of 100 shows that
  // the POWERDT rows count for a business object too.
  auto cur = CreateObject("Kernwal.CCurrency");
  cur->Let("UserID", Variant("admin"));
  cur->Let("ConnectionString", Variant(cs));
  Args ins{Variant("USD"), Variant(test::BusinessDb::Names({"CURRENCYNM"})),
           Variant(test::BusinessDb::Values({Variant("USD")}))};
  EXPECT_EQ(cur->Call("Insert", ins).ToSingle(), 100);
  cn->Close();
}

TEST_P(Admin, RefusedPasswordsAndTakenNames) {
  const std::string cs = ConnectionString();
  // Without a chosen password no administrator is written, which leaves kAdminKey free for the
  // direct calls below.
  dbinit::InitDatabase(cs);
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  for (const char* pw : {"", " lead", "trail "})
    EXPECT_THROW(dbinit::CreateAdministrator(*cn, kAdminKey, "admin", pw), RuntimeError) << "[" << pw << "]";
  // Takes the login name under a different key, so the next refusal comes from the name and not
  // from the key.
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'admin')");
  EXPECT_THROW(dbinit::CreateAdministrator(*cn, kAdminKey, "admin", "pw"), RuntimeError);
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(Variant("Select Count(*) From POWERDT"), Variant(cn), data::adOpenStatic, data::adLockReadOnly, -1);
  // No rights row exists after the four refused calls, so a refusal leaves no half-made
  // administrator behind.
  EXPECT_EQ(rs->Field(0).Value().ToLong(), 0);
  rs->Close();
  EXPECT_TRUE(dbinit::CreateAdministrator(*cn, kAdminKey, "root", "pw"));
  // The key decides here: it is already in use, so the call returns false without an exception,
  // although the name "root2" is free.
  EXPECT_FALSE(dbinit::CreateAdministrator(*cn, kAdminKey, "root2", "pw"));
  cn->Close();
}

INSTANTIATE_TEST_SUITE_P(Db, Admin, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
