// The frame of Kernwal.CSystem and its recordset services, driven late-bound
// by ProgID: settings and constants, ReadSet, ReadSet2 and ReadSet3 with the
// recordsets they hand over, their failures, and the first-call creation of
// the object's catalogs that is retried until it succeeds.
#include <gtest/gtest.h>

#include <algorithm>

#include "erp/vb.h"
#include "kernwal_db.h"

namespace kernwal_test {
namespace {

class SystemTest : public KernwalDb {
 protected:
  void SetUp() override {
    KernwalDb::SetUp();
    Sql("Create Table RS (ID INTEGER, NM VARCHAR(20))");
    Sql("Insert Into RS Values (1, 'one')");
    Sql("Insert Into RS Values (2, 'two')");
    Sql("Insert Into RS Values (3, 'three')");
    sys_ = CreateObject("Kernwal.CSystem");
    sys_->Let("Language", Variant("Unicode"));
    sys_->Let("ConnectionString", Variant(cs_));
  }
  float Err() { return sys_->Get("ErrNumber").ToSingle(); }
  std::string Desc() { return sys_->Get("ErrDescription").ToString(); }

  // ReadSet2 into a caller's variable that holds `before`.
  float ReadSet2(const std::string& sql, Variant& rs_set) {
    Args a{Variant(sql), rs_set};
    Variant r = sys_->Call("ReadSet2", a);
    rs_set = a.values[1];
    return r.ToSingle();
  }

  // A detached client-side static recordset, as the services hand it over.
  static void ExpectHandedOver(const std::shared_ptr<data::Recordset>& rs, int32_t lock_type) {
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), data::adStateOpen);
    EXPECT_EQ(rs->CursorLocation(), data::adUseClient);
    EXPECT_EQ(rs->CursorType(), data::adOpenStatic);
    EXPECT_EQ(rs->LockType(), lock_type);
    EXPECT_EQ(rs->ActiveConnection(), nullptr);
  }

  ObjectPtr sys_;
};

TEST_P(SystemTest, SettingsAndConstants) {
  ObjectPtr s = CreateObject("Kernwal.CSystem");
  EXPECT_EQ(s->Get("BackColor").type(), VarType::Long);
  EXPECT_EQ(s->Get("BackColor").ToLong(), 12633033);
  EXPECT_EQ(s->Get("ErrNumber").type(), VarType::Single);
  EXPECT_EQ(s->Get("ErrNumber").ToSingle(), 0);
  EXPECT_EQ(s->Get("ErrDescription").ToString(), "");
  for (const char* setting : {"UserID", "ConnectionString", "DatabaseName", "Language"}) {
    s->Let(setting, Variant("x"));
    try {
      s->Get(setting);
      ADD_FAILURE() << setting << " is write-only";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrNoMember);
    }
  }
  s->Let("DatabaseName", Variant("MSACCESS"));
  EXPECT_EQ(s->Get("BackColor").ToLong(), 12633033);
}

TEST_P(SystemTest, ReadSet2HandsOverADetachedRecordset) {
  Variant rs_set;
  ASSERT_EQ(ReadSet2("Select * From RS Order By ID", rs_set), 100);
  EXPECT_EQ(Err(), 0);
  auto rs = rs_set.As<data::Recordset>();
  ExpectHandedOver(rs, data::adLockReadOnly);
  EXPECT_EQ(rs->RecordCount(), 3);

  // The recordset belongs to the caller: it outlives the services object
  // and can be sorted in memory.
  sys_.reset();
  rs->SetSort("NM");
  EXPECT_EQ(rs->Field("NM").Value().ToString(), "one");
  rs->MoveLast();
  EXPECT_EQ(rs->Field("NM").Value().ToString(), "two");

  sys_ = CreateObject("Kernwal.CSystem");
  sys_->Let("ConnectionString", Variant(cs_));
  Variant empty;
  ASSERT_EQ(ReadSet2("Select * From RS Where ID > 10", empty), 100);
  auto none = empty.As<data::Recordset>();
  ExpectHandedOver(none, data::adLockReadOnly);
  EXPECT_TRUE(none->EOF());
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_P(SystemTest, ReadSet2FailureKeepsTheCallersVariable) {
  Variant rs_set("kept");
  EXPECT_EQ(ReadSet2("Select * From NO_SUCH_TABLE", rs_set), 0);
  EXPECT_EQ(Err(), static_cast<float>(data::kDbSyntax));
  EXPECT_NE(Desc(), "");
  EXPECT_EQ(rs_set.ToString(), "kept");

  // The next call clears the error.
  EXPECT_EQ(ReadSet2("Select * From RS", rs_set), 100);
  EXPECT_EQ(Err(), 0);
  EXPECT_EQ(Desc(), "");
}

TEST_P(SystemTest, ReadSetUpperCasesTheHandleAndIgnoresTheConnection) {
  struct Case { const char* sql; const char* handle; float result; } cases[] = {
      {"Select * From RS", "inv010abc", 100},
      {"Select * From NO_SUCH_TABLE", "Mixed.Case", 0},
  };
  for (const Case& c : cases) {
    // A closed connection of the caller's: ReadSet opens its own.
    auto unused = std::make_shared<data::Connection>();
    Args a{Variant(c.sql), Variant(), Variant(unused), Variant(c.handle)};
    EXPECT_EQ(sys_->Call("ReadSet", a).ToSingle(), c.result) << c.sql;
    EXPECT_EQ(a.values[3].ToString(), vb::UCase(c.handle));
    EXPECT_EQ(unused->State(), data::adStateClosed);
    if (c.result == 100) {
      ExpectHandedOver(a.values[1].As<data::Recordset>(), data::adLockReadOnly);
    } else {
      EXPECT_TRUE(a.values[1].IsEmpty());
      EXPECT_EQ(Err(), static_cast<float>(data::kDbSyntax));
    }
  }
}

TEST_P(SystemTest, ReadSet3TakesTheLockTypeAndReportsFailures) {
  auto rs = sys_->Call("ReadSet3", {Variant("Select * From RS Order By ID")}).As<data::Recordset>();
  ExpectHandedOver(rs, data::adLockOptimistic);
  // Optimistic and detached: changes stay in memory.
  rs->Field("NM").SetValue(Variant("uno"));
  EXPECT_EQ(rs->Field("NM").Value().ToString(), "uno");

  auto ro = sys_->Call("ReadSet3", {Variant("Select * From RS"), Variant(int16_t{1})}).As<data::Recordset>();
  ExpectHandedOver(ro, data::adLockReadOnly);

  Variant failed = sys_->Call("ReadSet3", {Variant("Select * From NO_SUCH_TABLE")});
  EXPECT_TRUE(failed.IsObject());
  EXPECT_EQ(failed.As<Object>(), nullptr);
  EXPECT_EQ(Err(), static_cast<float>(data::kDbSyntax));
  EXPECT_NE(Desc(), "");

  ASSERT_NE(sys_->Call("ReadSet3", {Variant("Select * From RS")}).As<data::Recordset>(), nullptr);
  EXPECT_EQ(Err(), 0);
  EXPECT_EQ(Desc(), "");

  // The database kept nothing of the in-memory change.
  auto check = Query("Select NM From RS Where ID = 1");
  EXPECT_EQ(check->Field("NM").Value().ToString(), "one");
}

// Each recordset service first creates the object's catalogs; while a
// catalog class cannot be created every call fails with that error, and
// the first call after it is registered succeeds.
TEST_P(SystemTest, CatalogThatCannotBeCreatedIsRetried) {
  for (const char* progid : {"Tessaly.ErrMsg", "Tessaly.CPartF"}) {
    ObjectPtr s = CreateObject("Kernwal.CSystem");
    s->Let("ConnectionString", Variant(cs_));
    {
      UnregisteredClass gone(progid);
      Args a2{Variant("Select * From RS"), Variant("kept")};
      EXPECT_EQ(s->Call("ReadSet2", a2).ToSingle(), 0) << progid;
      EXPECT_EQ(s->Get("ErrNumber").ToSingle(), static_cast<float>(kErrCantCreate));
      EXPECT_EQ(s->Get("ErrDescription").ToString(), ErrorText(kErrCantCreate));
      EXPECT_EQ(a2.values[1].ToString(), "kept");

      Args a{Variant("Select * From RS"), Variant(), Variant(), Variant("abc")};
      EXPECT_EQ(s->Call("ReadSet", a).ToSingle(), 0) << progid;
      EXPECT_EQ(a.values[3].ToString(), "ABC");

      EXPECT_EQ(s->Call("ReadSet3", {Variant("Select * From RS")}).As<Object>(), nullptr) << progid;
      EXPECT_EQ(s->Get("ErrNumber").ToSingle(), static_cast<float>(kErrCantCreate));
    }
    Args a{Variant("Select * From RS"), Variant()};
    EXPECT_EQ(s->Call("ReadSet2", a).ToSingle(), 100) << progid;
    EXPECT_EQ(s->Get("ErrNumber").ToSingle(), 0);
    ASSERT_NE(a.values[1].As<data::Recordset>(), nullptr);
  }
}

// The members in interface order. The services of other files join the
// same table, so the test takes the whole interface and checks that the
// members present follow it, this file's members among them.
TEST(SystemMembers, InInterfaceOrder) {
  const std::vector<std::string> order = {
      "UserID", "ErrNumber", "ErrDescription", "ConnectionString", "DatabaseName", "Language", "BackColor",
      "Login", "EnSecret", "UnSecret", "GetTableKeyID", "ReadSet", "ReadSet2", "ReadSet3", "GetStatusCaption",
      "FixHFGridNum", "GetCurrencyRate", "GetOnHand", "HalfFind", "GetLastCloseUprice", "GetLastUprice",
      "GetAvgUprice", "GetPartCost", "ClearDB"};
  ObjectPtr s = CreateObject("Kernwal.CSystem");
  std::vector<std::string> present;
  size_t at = 0;
  for (auto& m : s->Members()->members()) {
    while (at < order.size() && order[at] != m.name) ++at;
    ASSERT_LT(at, order.size()) << m.name << " is out of order or unknown";
    present.push_back(m.name);
  }
  for (const char* own : {"UserID", "ErrNumber", "ErrDescription", "ConnectionString", "DatabaseName", "Language",
                          "BackColor", "ReadSet", "ReadSet2", "ReadSet3", "HalfFind"})
    EXPECT_NE(std::find(present.begin(), present.end(), own), present.end()) << own;
  EXPECT_EQ(Variant(s).TypeName(), "CSystem");
}

INSTANTIATE_TEST_SUITE_P(Db, SystemTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace kernwal_test
