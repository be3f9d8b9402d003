// Writers side by side on one list, through the business classes as clients
// drive them, on each backend, each writer a thread with its own object and
// connection: writers inserting at SN 1 of one SN-ordered list (a part's
// routing, an order's lines, a purchase order's lines) all get their place,
// also with deletes among them, and the list ends numbered 1..n without a
// gap or a lost or doubled line; writers saving one order's material list
// as a whole each replace it, and the list ends as one of them saved it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "business_db.h"
#include "erp/data/recordset.h"

namespace {

using namespace erp;

class ConcurrentWriters : public test::BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    CreateTables({"PARTS", "PROUTES", "CODETAIL", "PODT", "MMODTBOM", "SODTBOM", "POWERDT", "USERALL"});
    AddUser("H1", "u1");
    for (const char* program : {"ENG003ROUTE", "CO01COHD", "PO010PO", "MPS030SO"}) Grant("H1", program, "11111111");
    Sql("Insert Into PARTS (PARTNO, PARTNM, STATUSSN, ADDBY) Values ('P1', 'part', 0, 'u1')");
    for (int sn = 1; sn <= 3; ++sn)
      Sql("Insert Into PROUTES (PARTNO, SN, NOTES) Values ('P1', " + std::to_string(sn) + ", 'old" +
          std::to_string(sn) + "')");
  }

  // Runs `call` of each of `writers` threads `each` times, each thread with
  // an object of its own; the failures are counted, and the last error of
  // each kept for the message.
  struct Outcome {
    int failed = 0;
    std::string errors;
  };
  Outcome RunWriters(const std::string& progid, int writers, int each,
                     const std::function<float(const ObjectPtr&, int w, int i)>& call) {
    std::atomic<int> failed{0};
    std::mutex m;
    Outcome out;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
      threads.emplace_back([&, w] {
        ObjectPtr o = Make(progid);
        for (int i = 0; i < each; ++i) {
          if (call(o, w, i) == 100) continue;
          ++failed;
          std::lock_guard<std::mutex> lock(m);
          out.errors += Desc(o) + "\n";
        }
      });
    }
    for (auto& t : threads) t.join();
    out.failed = failed.load();
    return out;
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
  // without case) while others delete line 2, side by side. The list starts
  // with more lines than there are deletes, so that every delete finds a
  // line 2 in whatever order the writers come (a delete at a free SN
  // reports success too, and would leave one line more than counted).
  for (int sn = 4; sn <= 42; ++sn)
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
  EXPECT_EQ(deleted.load(), 2 * kEach);
  EXPECT_EQ(total, 42 + 4 * kEach - deleted.load());
  EXPECT_EQ(Scalar("Select Min(SN) From PROUTES Where PARTNO='P1'").ToLong(), 1);
  EXPECT_EQ(Scalar("Select Max(SN) From PROUTES Where PARTNO='P1'").ToLong(), total);
}

// 16 writers insert at SN 1 of many short lists, one after another: each
// list starts empty, so that writers meet at a free SN as well as at a taken
// one. Every line gets its place: each list ends with one line of every
// writer, numbered 1..16.
TEST_P(ConcurrentWriters, SixteenWritersAtSnOneOfShortListsAllGetTheirPlace) {
  constexpr int kWriters = 16, kLists = 20;
  struct List {
    const char* progid;
    const char* table;
    const char* key;
    // The Insert's arguments for a line of owner `owner` carrying `note`.
    std::function<Args(const std::string& owner, const std::string& note)> insert;
  };
  const List lists[] = {
      {"Velmora.CCODT", "CODETAIL", "CONO",
       [](const std::string& owner, const std::string& note) {
         return Args{Variant(owner), Variant(int16_t{1}), Variant(Names({"CONO", "SN", "NOTES"})),
                     Variant(Values({Variant(owner), Variant(int16_t{1}), Variant(note)}))};
       }},
      {"Ardune.CPODETAIL", "PODT", "PONO",
       [](const std::string& owner, const std::string& note) {
         return Args{Variant(owner), Variant(1), Variant("P1"), Variant(Names({"PONO", "SN", "PARTNO", "NOTES"})),
                     Variant(Values({Variant(owner), Variant(1), Variant("P1"), Variant(note)}))};
       }},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.progid);
    Outcome out = RunWriters(l.progid, kWriters, kLists, [&](const ObjectPtr& o, int w, int i) {
      Args a = l.insert("L" + std::to_string(i), "w" + std::to_string(w));
      return o->Call("Insert", a).ToSingle();
    });
    EXPECT_EQ(out.failed, 0) << out.errors;
    EXPECT_EQ(Count(l.table), kWriters * kLists);
    const std::string per_list = std::string("Select ") + l.key + ", Count(*), Min(SN), Max(SN), Count(Distinct NOTES) From " +
                                 l.table + " Group By " + l.key + " Having Count(*) <> " + std::to_string(kWriters) +
                                 " Or Min(SN) <> 1 Or Max(SN) <> " + std::to_string(kWriters) +
                                 " Or Count(Distinct NOTES) <> " + std::to_string(kWriters);
    EXPECT_EQ(Rows(per_list), "");
  }
}

// 8 writers save one order's material list as a whole, each its own
// quantities for the same parts, twice each: every save replaces the list,
// and it ends as one writer saved it, no row lost, doubled or mixed in
// from another save.
TEST_P(ConcurrentWriters, WritersSavingOneMaterialListEachReplaceIt) {
  constexpr int kWriters = 8, kEach = 2, kRows = 150;
  struct List {
    const char* progid;
    const char* table;
    const char* key;
  };
  const List lists[] = {{"Velmora.CCODTBOM", "MMODTBOM", "CONO"}, {"Gantor.CSODTBOM", "SODTBOM", "SONO"}};
  // A requirement recordset of the parts M0.. with quantity `qty` each.
  auto requirement = [](int qty) {
    auto rs = std::make_shared<data::Recordset>();
    auto f = rs->FieldsObject();
    f->Append("PARTNO", data::adVarWChar, 30);
    f->Append("BOMLEVEL", data::adInteger);
    f->Append("MRPQTY", data::adDouble);
    f->Append("LEADTIME", data::adInteger);
    rs->Open(Variant(), Variant::Missing(), data::adOpenStatic, data::adLockBatchOptimistic);
    for (int n = 0; n < kRows; ++n) {
      rs->AddNew();
      rs->Field("PARTNO").SetValue(Variant("M" + std::to_string(n)));
      rs->Field("BOMLEVEL").SetValue(Variant(1));
      rs->Field("MRPQTY").SetValue(Variant(double(qty)));
      rs->Field("LEADTIME").SetValue(Variant(0));
    }
    return rs;
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.progid);
    for (int n = 0; n < 5; ++n)
      Sql(std::string("Insert Into ") + l.table + " (" + l.key + ", PARTNO, QTY) Values ('O1', 'OLD" +
          std::to_string(n) + "', 0)");
    Outcome out = RunWriters(l.progid, kWriters, kEach, [&](const ObjectPtr& o, int w, int) {
      Args a{Variant("O1"), Variant(requirement(w + 1))};
      return o->Call("InsertByRQMRP", a).ToSingle();
    });
    EXPECT_EQ(out.failed, 0) << out.errors;
    EXPECT_EQ(Count(l.table), kRows);
    EXPECT_EQ(Count(l.table, "PARTNO Like 'M%'"), kRows);
    EXPECT_EQ(Scalar(std::string("Select Count(Distinct QTY) From ") + l.table).ToLong(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, ConcurrentWriters, test::Backends(), test::BackendName);

}  // namespace
