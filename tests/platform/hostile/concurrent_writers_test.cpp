// Writers side by side on one SN-ordered list, through the business class as
// clients drive it, on each backend: 8 writers each insert lines at SN 1 of
// one part's routing, and every insert gets its place; the list ends
// numbered 1..n without a gap or a lost line, also with deletes among them.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "business_db.h"

namespace {

using namespace erp;

class ConcurrentWriters : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "PROUTES", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    Grant("H1", "ENG003ROUTE", "11111111");
    Sql("Insert Into PARTS (PARTNO, PARTNM, STATUSSN, ADDBY) Values ('P1', 'part', 0, 'u1')");
    for (int sn = 1; sn <= 3; ++sn)
      Sql("Insert Into PROUTES (PARTNO, SN, NOTES) Values ('P1', " + std::to_string(sn) + ", 'old" +
          std::to_string(sn) + "')");
  }
};

TEST_P(ConcurrentWriters, EightWritersInsertingAtOneSnAllGetTheirPlace) {
  constexpr int kWriters = 8, kEach = 25;
  std::atomic<int> failed{0};
  std::vector<std::string> errors(kWriters);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      ObjectPtr routes = Make("Brisel.CPRoutes");
      for (int i = 0; i < kEach; ++i) {
        const std::string note = "w" + std::to_string(w) + "-" + std::to_string(i);
        Args a{Variant("P1"), Variant(1), Variant(Names({"PARTNO", "SN", "NOTES"})),
               Variant(Values({Variant("P1"), Variant(1), Variant(note)}))};
        if (routes->Call("Insert", a).ToSingle() != 100) {
          ++failed;
          errors[w] = routes->Get("ErrDescription").ToString();
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0) << [&] {
    std::string all;
    for (auto& e : errors) all += e.empty() ? "" : e + "\n";
    return all;
  }();
  const int total = 3 + kWriters * kEach;
  EXPECT_EQ(Count("PROUTES", "PARTNO='P1'"), total);
  EXPECT_EQ(Scalar("Select Min(SN) From PROUTES Where PARTNO='P1'").ToLong(), 1);
  EXPECT_EQ(Scalar("Select Max(SN) From PROUTES Where PARTNO='P1'").ToLong(), total);
  // The old lines keep their order, after every new one.
  EXPECT_EQ(Rows("Select NOTES From PROUTES Where PARTNO='P1' And SN>" + std::to_string(total - 3) + " Order By SN"),
            "old1\nold2\nold3\n");
  // Each writer's lines stand in the reverse of their insert order: each
  // went in at SN 1, above the ones before it.
  for (int w = 0; w < kWriters; ++w) {
    std::istringstream rows(Rows("Select NOTES From PROUTES Where NOTES Like 'w" + std::to_string(w) +
                                 "-%' Order By SN"));
    std::vector<std::string> seen;
    for (std::string line; std::getline(rows, line);) seen.push_back(line);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[i], "w" + std::to_string(w) + "-" + std::to_string(kEach - 1 - i));
  }
}


TEST_P(ConcurrentWriters, WritersAndDeletersOfOneListWhateverTheOwnersCase) {
  // Insert at SN 1 under "P1" and "p1" (one part: the database compares
  // without case) while others delete line 2, side by side.
  for (int sn = 4; sn <= 40; ++sn)
    Sql("Insert Into PROUTES (PARTNO, SN, NOTES) Values ('P1', " + std::to_string(sn) + ", 'x')");
  constexpr int kEach = 20;
  std::atomic<int> failed{0}, deleted{0};
  std::vector<std::string> errors(6);
  std::vector<std::thread> threads;
  for (int w = 0; w < 6; ++w) {
    threads.emplace_back([&, w] {
      ObjectPtr routes = Make("Brisel.CPRoutes");
      for (int i = 0; i < kEach; ++i) {
        float r;
        if (w < 4) {
          const std::string owner = w % 2 ? "p1" : "P1";
          Args a{Variant(owner), Variant(1), Variant(Names({"PARTNO", "SN", "NOTES"})),
                 Variant(Values({Variant(owner), Variant(1), Variant("w")}))};
          r = routes->Call("Insert", a).ToSingle();
        } else {
          Args a{Variant(w == 4 ? "P1" : "p1"), Variant(2)};
          r = routes->Call("Delete", a).ToSingle();
          if (r == 100) ++deleted;
        }
        if (r != 100) {
          ++failed;
          errors[w] = routes->Get("ErrDescription").ToString();
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0) << errors[0] << "|" << errors[1] << "|" << errors[4] << "|" << errors[5];
  const int total = Count("PROUTES", "PARTNO='P1'");
  EXPECT_EQ(total, 40 + 4 * kEach - deleted.load());
  EXPECT_EQ(Scalar("Select Min(SN) From PROUTES Where PARTNO='P1'").ToLong(), 1);
  EXPECT_EQ(Scalar("Select Max(SN) From PROUTES Where PARTNO='P1'").ToLong(), total);
}

INSTANTIATE_TEST_SUITE_P(Db, ConcurrentWriters, test::Backends(), test::BackendName);

}  // namespace
