// CSystem.HalfFind, driven late-bound: checked against a linear search on
// recordsets of every size from 0 to 200 rows, on text and number columns,
// on unsorted recordsets with duplicates and Nulls that it sorts itself, and
// for its cursor rules and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "erp/vb.h"
#include "kernwal_db.h"

namespace kernwal_test {
namespace {

std::string Key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A%03d", i);
  return buf;
}

class HalfFindTest : public KernwalDb {
 protected:
  void SetUp() override {
    KernwalDb::SetUp();
    schema::Table t;
    t.name = "HF";
    t.columns = {{"ID", schema::ColType::Int, 0, true},
                 {"K", schema::ColType::Text, 10, false},
                 {"N", schema::ColType::Int, 0, false}};
    CreateTable(t);
    cn_->BeginTrans();
    for (int i = 0; i < 200; ++i)
      Sql("Insert Into HF (ID, K, N) Values (" + std::to_string(i) + ",'" + Key(i) + "'," + std::to_string(2 * i) +
          ")");
    cn_->CommitTrans();
    sys_ = CreateObject("Kernwal.CSystem");
  }

  bool Find(const std::string& value, const std::string& column, const std::shared_ptr<data::Recordset>& rs,
            const Variant& reorder = Variant::Missing()) {
    Args a{Variant(value), Variant(column), Variant(rs), reorder};
    return sys_->Call("HalfFind", a).ToBool();
  }
  float Err() { return sys_->Get("ErrNumber").ToSingle(); }

  // An unsorted in-memory recordset on the columns of HF, as callers build
  // theirs on an empty template.
  std::shared_ptr<data::Recordset> InMemory(const std::vector<Variant>& keys) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open("Select ID, K From HF Where 1=0", cn_, data::adOpenStatic, data::adLockBatchOptimistic);
    rs->SetActiveConnection(nullptr);
    for (size_t i = 0; i < keys.size(); ++i) {
      rs->AddNew();
      rs->Field("ID").SetValue(Variant(static_cast<int32_t>(i)));
      rs->Field("K").SetValue(keys[i]);
    }
    return rs;
  }

  ObjectPtr sys_;
};

// Every size from 0 to 200 rows in ascending order: each value present is
// found with the cursor on its row, each value absent is not, and the
// cursor then stands on the first row (below the first value) or the last.
TEST_P(HalfFindTest, AgreesWithALinearSearchOnEverySize) {
  std::string first_miss;
  int searches = 0;
  for (int n = 0; n <= 200 && first_miss.empty(); ++n) {
    auto rs = Query("Select * From HF Where ID < " + std::to_string(n) + " Order By ID");
    struct Probe { std::string column, value; int row; bool below; };  // row -1: absent
    std::vector<Probe> probes = {{"K", "0", -1, true}, {"K", "A", -1, true}, {"K", "B", -1, false},
                                 {"N", "-1", -1, true}, {"N", std::to_string(2 * n + 1), -1, false}};
    for (int i = 0; i < n; ++i) {
      probes.push_back({"K", Key(i), i, false});
      probes.push_back({"K", Key(i) + "5", -1, false});  // between row i and row i+1
      probes.push_back({"N", std::to_string(2 * i), i, false});
      probes.push_back({"N", std::to_string(2 * i + 1), -1, false});
    }
    for (const Variant& reorder : {Variant(int16_t{1}), Variant(int16_t{0})}) {
      for (const Probe& p : probes) {
        ++searches;
        bool found = Find(p.value, p.column, rs, reorder);
        std::string where;
        if (found != (p.row >= 0)) {
          where = found ? "found although absent" : "missed";
        } else if (n > 0) {
          int expected_row = p.row >= 0 ? p.row : p.below ? 0 : n - 1;
          int row = rs->Field("ID").Value().ToLong();
          if (row != expected_row) where = "cursor on row " + std::to_string(row);
        } else if (!rs->EOF()) {
          where = "empty recordset moved";
        }
        if (!where.empty() && first_miss.empty())
          first_miss = std::to_string(n) + " rows, " + p.column + "=" + p.value + ", ReOrder " +
                       reorder.ToString() + ": " + where;
      }
    }
  }
  EXPECT_EQ(first_miss, "");
  EXPECT_GT(searches, 80000);
}

// Unsorted recordsets with duplicates, letter-case variants and Nulls,
// sorted by HalfFind itself: it finds exactly the values a linear search
// finds, and the recordset stays sorted by the column.
TEST_P(HalfFindTest, SortsUnorderedRowsAndFindsDuplicates) {
  const std::vector<Variant> pool = {Variant("A"), Variant("B"), Variant("b"), Variant("C"),  Variant("a"),
                                     Variant("D"), Variant("AB"), Variant(""), Variant::Null()};
  const std::vector<std::string> probes = {"A", "B", "b", "C", "a", "D", "AB", "", "E", "0", "Aa", "c"};
  std::mt19937 rng(7);
  for (int n = 0; n <= 60; ++n) {
    std::vector<Variant> keys;
    for (int i = 0; i < n; ++i) keys.push_back(pool[rng() % pool.size()]);
    for (const std::string& probe : probes) {
      auto rs = InMemory(keys);
      bool present = false;
      for (const Variant& k : keys) present = present || (!k.IsNull() && k.ToString() == probe);
      bool found = Find(probe, "K", rs);  // ReOrder left out: sort first
      ASSERT_EQ(found, present) << n << " rows, K=" << probe;
      if (found) {
        EXPECT_EQ(rs->Field("K").Value().ToString(), probe);
      }
      if (n == 0) continue;
      EXPECT_EQ(rs->Sort(), "K");
      rs->MoveFirst();
      Variant prev = rs->Field("K").Value();
      for (rs->MoveNext(); !rs->EOF(); rs->MoveNext()) {
        Variant cur = rs->Field("K").Value();
        ASSERT_FALSE(!prev.IsNull() && cur.IsNull()) << "Null after a value";
        if (!prev.IsNull()) {
          ASSERT_LE(prev.ToString(), cur.ToString());
        }
        prev = cur;
      }
    }
  }
}

TEST_P(HalfFindTest, NamedCases) {
  struct Case { int rows; const char* value; bool found; int cursor; } cases[] = {
      {1, "A000", true, 0},   {1, "A001", false, 0}, {20, "A013", true, 13}, {62, "A060", true, 60},
      {62, "A030", true, 30}, {62, "A001", true, 1},  {20, "a013", false, 19}, {20, "A013 ", false, 19},
      {20, "", false, 0},
  };
  for (const Case& c : cases) {
    auto rs = Query("Select * From HF Where ID < " + std::to_string(c.rows) + " Order By ID");
    EXPECT_EQ(Find(c.value, "K", rs, Variant(int16_t{1})), c.found) << c.rows << " " << c.value;
    EXPECT_EQ(rs->Field("ID").Value().ToLong(), c.cursor) << c.rows << " " << c.value;
  }
}

TEST_P(HalfFindTest, FailuresAndUntouchedRecordsets) {
  // No rows: nothing moves.
  auto empty = Query("Select * From HF Where ID < 0");
  EXPECT_FALSE(Find("A000", "K", empty));
  EXPECT_TRUE(empty->EOF());

  // A forward-only server-side recordset cannot tell its count: untouched.
  auto forward = cn_->Execute("Select * From HF Where ID >= 5 Order By ID");
  ASSERT_EQ(forward->RecordCount(), -1);
  EXPECT_FALSE(Find("A007", "K", forward));
  EXPECT_EQ(forward->Field("ID").Value().ToLong(), 5);
  EXPECT_EQ(Err(), 0);

  // A column the recordset lacks, with and without sorting first.
  auto rs = Query("Select * From HF Order By ID");
  for (const Variant& reorder : {Variant(int16_t{0}), Variant(int16_t{1})}) {
    EXPECT_FALSE(Find("A000", "NOPE", rs, reorder));
    EXPECT_EQ(Err(), static_cast<float>(kAdoNotFound));
    EXPECT_EQ(sys_->Get("ErrDescription").ToString(), ErrorText(kAdoNotFound));
  }
  // A successful search leaves the error of the earlier call.
  EXPECT_TRUE(Find("A005", "K", rs));
  EXPECT_EQ(Err(), static_cast<float>(kAdoNotFound));

  // Something that is no recordset.
  struct Case { Variant arg; int32_t err; } cases[] = {
      {Variant("HF"), kErrObjectRequired}, {Variant(ObjectPtr()), kErrObjectNotSet},
      {Variant(Collection::New()), kErrTypeMismatch}};
  for (const Case& c : cases) {
    Args a{Variant("A000"), Variant("K"), c.arg};
    EXPECT_FALSE(sys_->Call("HalfFind", a).ToBool());
    EXPECT_EQ(Err(), static_cast<float>(c.err));
  }
}

// HalfFind uses neither the settings nor the catalogs.
TEST_P(HalfFindTest, NeedsNoCatalog) {
  UnregisteredClass gone("Tessaly.ErrMsg");
  ObjectPtr fresh = CreateObject("Kernwal.CSystem");
  auto rs = Query("Select * From HF Order By ID Desc");
  Args a{Variant("A150"), Variant("K"), Variant(rs)};
  EXPECT_TRUE(fresh->Call("HalfFind", a).ToBool());
  EXPECT_EQ(rs->Field("ID").Value().ToLong(), 150);
  EXPECT_EQ(fresh->Get("ErrNumber").ToSingle(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, HalfFindTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace kernwal_test
