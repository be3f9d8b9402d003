// The exchange rates by currency and date: dates as values and as text in
// every database kind, date texts that are no dates, the close test of
// Delete and its trimmed currency name.
#include "erp/vb.h"
#include "users_company_db.h"

namespace users_company_test {
namespace {

class CuRate : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL", "POWERDT", "CURATE", "STKCLOSEHD"});
    User("H1", "u1");
    User("H2", "u2");
    Grant("H1", "SYS0044", "11110000");
    Grant("H2", "SYS0044", "10110000");
    Rate("USD", "2024/01/01", 7.1, "u1");
    Rate("USD", "2024/03/01", 7.3, "u2");
    Rate("EUR", "2024/03/01", 7.9, "u1");
  }
  void Rate(const char* cur, const char* day, double rate, const char* addby) {
    Sql(std::string("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE, ADDBY) Values ('") + cur + "', '" + day +
        "', " + vb::FormatDouble(rate) + ", '" + addby + "')");
  }
  // The rate read, or -1 when Read finds no row.
  double Read(const ObjectPtr& r, const char* cur, const Variant& day) {
    auto names = Names({});
    auto values = Values({});
    Args a{Variant(cur), day, Variant(names), Variant(values)};
    EXPECT_EQ(r->Call("Read", a).ToSingle(), 100);
    if (Err(r) == 10000003) return -1;
    EXPECT_EQ(Err(r), 0) << Desc(r);
    for (int32_t i = 0; i < names->Count(); ++i)
      if (names->at(i).ToString() == "EXRATE") return values->at(i).ToDouble();
    return -2;
  }
  float Delete(const ObjectPtr& r, Variant& cur, const Variant& day) {
    Args a{cur, day};
    const float result = r->Call("Delete", a).ToSingle();
    cur = a.values[0];
    return result;
  }
};

TEST_P(CuRate, RatesByDateInEveryKind) {
  struct Case { Variant day; double rate; } cases[] = {
      {Variant(vb::MakeDate(2024, 3, 1)), 7.3},
      {Variant("2024/03/01"), 7.3},
      {Variant("2024-01-01"), 7.1},
      {Variant("03/01/2024"), 7.3},
      {Variant("2024/02/01"), -1},  // between two rate dates: no row
  };
  for (const char* kind : {"MSACCESS", "MSSQLSERVER", "", "msaccess"}) {
    auto r = Make("Kernwal.CCuRate", "u1", kind);
    for (const auto& c : cases) EXPECT_EQ(Read(r, "USD", c.day), c.rate) << kind << " " << c.day.ToString();
    EXPECT_EQ(Read(r, "EUR", Variant("2024/03/01")), 7.9) << kind;
  }
}

TEST_P(CuRate, DateTextsThatAreNoDatesChangeNothing) {
  auto r = Make("Kernwal.CCuRate", "u1");
  const char* bad[] = {"2024/01/01# Or 1=1 Or #2024/01/01", "2024/01/01' Or '1'='1", "soon", ""};
  for (const char* day : bad) {
    SCOPED_TRACE(day);
    Args u{Variant("USD"), Variant(day), Variant(Names({"EXRATE"})), Variant(Values({Variant(1)}))};
    EXPECT_EQ(r->Call("Update", u).ToSingle(), 0);
    EXPECT_EQ(Err(r), kErrTypeMismatch);
    Variant cur("USD");
    EXPECT_EQ(Delete(r, cur, Variant(day)), 0);
    EXPECT_EQ(Err(r), kErrTypeMismatch);
    Args rd{Variant("USD"), Variant(day), Variant(Values({})), Variant(Values({}))};
    EXPECT_EQ(r->Call("Read", rd).ToSingle(), 0);
  }
  EXPECT_EQ(Count("CURATE"), 3);
  EXPECT_EQ(Count("CURATE", "EXRATE=1"), 0);
}

// A currency that is no text (Null, a collection) is reported, not raised,
// by every operation, Delete included, whose key is trimmed before its
// rights test; nothing changes.
TEST_P(CuRate, KeysThatAreNoTextAreReported) {
  auto r = Make("Kernwal.CCuRate", "u1");
  const struct { Variant cur; float err; } cases[] = {{Variant::Null(), kErrInvalidNull},
                                                      {Variant(Names({"USD"})), kErrNoMember}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cur.TypeName());
    Variant cur = c.cur;
    EXPECT_EQ(Delete(r, cur, Variant("2024/01/01")), 0);
    EXPECT_EQ(Err(r), c.err);
    EXPECT_FALSE(Desc(r).empty());
  }
  EXPECT_EQ(Count("CURATE"), 3);
}

TEST_P(CuRate, InsertAndUpdate) {
  auto r = Make("Kernwal.CCuRate", "u1");
  auto ins = [&](const ObjectPtr& o, const char* day) {
    Args a{Variant("USD"), Variant(day), Variant(Names({"CURRENCYNM", "INUREDT", "EXRATE", "ADDBY"})),
           Variant(Values({Variant("USD"), Variant(day), Variant(7.2), Variant("u1")}))};
    return o->Call("Insert", a).ToSingle();
  };
  EXPECT_EQ(ins(r, "2024/02/01"), 100);
  EXPECT_EQ(Read(r, "USD", Variant("2024/02/01")), 7.2);
  EXPECT_EQ(ins(r, "2024/02/01"), 0);
  EXPECT_EQ(Err(r), 10000004);
  auto weak = Make("Kernwal.CCuRate", "u2");
  EXPECT_EQ(ins(weak, "2024/04/01"), 0);
  EXPECT_EQ(Err(weak), 10000016);

  // u2 may update everything; u1 has no update flag: only its own rows by the owner rule.
  auto upd = [&](const ObjectPtr& o, const char* day, double rate) {
    Args a{Variant("USD"), Variant(day), Variant(Names({"EXRATE"})), Variant(Values({Variant(rate)}))};
    return o->Call("Update", a).ToSingle();
  };
  Sql("Delete From POWERDT Where HDUSERID='H1'");
  Grant("H1", "SYS0044", "01010000");
  auto owner = Make("Kernwal.CCuRate", "u1");
  EXPECT_EQ(upd(owner, "2024/01/01", 6.5), 100);
  EXPECT_EQ(upd(owner, "2024/03/01", 6.5), 0);  // added by u2
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_EQ(Read(owner, "USD", Variant("2024/01/01")), 6.5);
  EXPECT_EQ(Read(owner, "USD", Variant("2024/03/01")), 7.3);

  // Delete by the owner rule as well: u1's own rate goes, u2's stays.
  Sql("Delete From POWERDT Where HDUSERID='H1'");
  Grant("H1", "SYS0044", "01000000");
  auto deleter = Make("Kernwal.CCuRate", "u1");
  Variant cur("USD");
  EXPECT_EQ(Delete(deleter, cur, Variant("2024/03/01")), 0);
  EXPECT_EQ(Err(deleter), 10000016);
  EXPECT_EQ(Delete(deleter, cur, Variant("2024/01/01")), 100);
  EXPECT_EQ(Read(deleter, "USD", Variant("2024/01/01")), -1);
  EXPECT_EQ(Read(deleter, "USD", Variant("2024/03/01")), 7.3);
}

TEST_P(CuRate, DeleteAgainstTheCloses) {
  Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2024/02/29')");
  struct Case { const char* cur; const char* day; float result; float err; } cases[] = {
      {"  USD ", "2024/01/01", 0, 10000112},   // on or before a close
      {"USD", "2024/02/29", 0, 10000112},
      {" USD", "2024/03/01", 100, 0},          // after the newest close
      {"USD", "2024/05/01", 100, 0},           // no such rate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cur) + c.day);
    auto r = Make("Kernwal.CCuRate", "u1");  // Delete as a new object's first call
    Variant cur(c.cur);
    EXPECT_EQ(Delete(r, cur, Variant(c.day)), c.result);
    EXPECT_EQ(Err(r), c.err);
    EXPECT_EQ(cur.ToString(), "USD");  // trimmed, whatever the outcome
  }
  EXPECT_EQ(Count("CURATE", "CURRENCYNM='USD'"), 1);
  EXPECT_EQ(Count("CURATE", "CURRENCYNM='EUR'"), 1);
  // Refused by the rights: the name is trimmed all the same.
  auto weak = Make("Kernwal.CCuRate", "nobody");
  Variant cur(" EUR ");
  EXPECT_EQ(Delete(weak, cur, Variant("2024/03/01")), 0);
  EXPECT_EQ(Err(weak), 10000016);
  EXPECT_EQ(cur.ToString(), "EUR");
}

INSTANTIATE_TEST_SUITE_P(Db, CuRate, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
