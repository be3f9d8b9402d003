// Key numbering on real databases: every series kind and period change, the
// refusals that leave the series row as it was, and many threads and
// processes drawing from one series at once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include "erp/vb.h"
#include "services_fixture.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the helper
// processes run with the environment of the test.
extern char** environ;

using namespace erp;

namespace {

// A series is one TABLEKEY row. Tests write it with Series, draw keys with Draw, and read the row
// back with Row, because a draw has two results to check: the key handed out and the state left
// for the next caller.
class KeyNumbering : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    CreateTables({"TABLEKEY"});
  }

  // A series row; lead "NULL" for a Null LEADCHAR, myear/mmonth < 0 for Null.
  void Series(const std::string& table, const std::string& field, long keyid, long length, const char* lead,
              long myear, long mmonth) {
    // No valid period is negative, so a negative number can stand for Null here.
    auto num = [](long v) { return v < 0 ? std::string("NULL") : std::to_string(v); };
    std::string l = std::string(lead) == "NULL" ? "NULL" : vb::Quote(lead);
    Sql("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, LEADCHAR, MYEAR, MMONTH) Values (" +
        vb::Quote(table) + "," + vb::Quote(field) + "," + std::to_string(keyid) + "," + std::to_string(length) +
        "," + l + "," + num(myear) + "," + num(mmonth) + ")");
  }
  // KEYID/MYEAR/MMONTH of a series, Null as -1.
  std::string Row(const std::string& table, const std::string& field) {
    // Opens a new recordset for each look, so the text shows what the draw stored in the database
    // and not values read earlier.
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("Select KEYID, MYEAR, MMONTH From TABLEKEY Where TABLENM=" + vb::Quote(table) +
                 " And FIELDNM=" + vb::Quote(field),
             cn_, data::adOpenStatic, data::adLockReadOnly, -1);
    std::string out;
    for (int i = 0; i < 3; ++i) {
      Variant v = rs->Field(i).Value();
      out += (i ? "/" : "") + (v.IsNull() ? std::string("null") : std::to_string(v.ToLong()));
    }
    rs->Close();
    return out;
  }

  // Keeps the returned number beside the key, since a refusal shows in both: 0 and an empty key.
  struct Call {
    float result;
    std::string key;
  };
  // GetTableKeyID as the callers make it; y/m/d < 0 are left out.
  Call Draw(const ObjectPtr& sys, const std::string& table, const std::string& field, int y = -1, int m = -1,
            int d = -1) {
    // The key argument starts as junk so that a refusal has to empty it; an untouched variable
    // would fail the comparison with an empty key.
    Args a{Variant(table), Variant(field), Variant("junk")};
    // Missing values at the end are then cut off, but one in the middle keeps its place: a month
    // of 5 without a year goes out as Missing, 5.
    for (int v : {y, m, d}) a.values.push_back(v < 0 ? Variant::Missing() : Variant(int16_t(v)));
    while (!a.values.empty() && a.values.back().IsMissing()) a.values.pop_back();
    float r = sys->Call("GetTableKeyID", a).ToSingle();
    return {r, a.values[2].ToString()};
  }
};

// The issued serial is the stored KEYID, and the row moves on to the one after it. If the period
// asked for is newer than the stored one, serial 1 is issued and the row holds 2: KEYID 5 of
// 2024/2, drawn for 2024/3, gives RT2024030001 and leaves 2/2024/3.
TEST_P(KeyNumbering, SeriesKindsAndPeriods) {
  struct Case {
    const char* what;
    // length covers the whole key: letters, date part and serial. With 12 places, SC and 20240105
    // leave two digits for the serial, and RT and 202403 leave four.
    long keyid, length;
    // Blanks around the letters do not count towards the length: " PO " takes two of the 8 places
    // and leaves six for the serial. Null or only blanks take none.
    const char* lead;
    // mmonth depends on the kind of series: month times 100 plus day for a day series, so January
    // 5 is 105 and February 1 is 201; the plain month for a month series; 0 for a year series.
    // Within a year a larger number is therefore a later period, even from 131 to 201.
    long myear, mmonth;
    // These arguments select the kind of series. Without a year the series is plain and its stored
    // period is left as it was, even if a month is given; a day without a month counts as a year
    // series.
    int y, m, d;
    // 20000000 marks a period earlier than the stored one, such as June 11 after 612. A serial
    // that needs more digits than remain is an overflow: 100 in a 4-place key with SK has only
    // two. If no digit remains at all, the error is an invalid call.
    float result, err;
    const char* key;
    // For a refusal this repeats the starting values, so a refused draw uses up no serial and does
    // not move the period.
    const char* row_after;
  } cases[] = {
      {"plain", 37, 10, "SK", 0, 0, -1, -1, -1, 100, 0, "SK00000037", "38/0/0"},
      {"plain: a month without a year", 5, 10, "SK", 2020, 3, 0, 5, -1, 100, 0, "SK00000005", "6/2020/3"},
      {"day series after the wipe", 1, 12, "SC", 0, 0, 2024, 1, 5, 100, 0, "SC2024010501", "2/2024/105"},
      {"day series, same day", 2, 12, "SC", 2024, 105, 2024, 1, 5, 100, 0, "SC2024010502", "3/2024/105"},
      {"day series, next day", 3, 12, "SC", 2024, 105, 2024, 1, 6, 100, 0, "SC2024010601", "2/2024/106"},
      {"day series, next month", 3, 12, "SC", 2024, 131, 2024, 2, 1, 100, 0, "SC2024020101", "2/2024/201"},
      {"month series, new month", 5, 12, "RT", 2024, 2, 2024, 3, -1, 100, 0, "RT2024030001", "2/2024/3"},
      {"month series, same month", 5, 12, "RT", 2024, 3, 2024, 3, -1, 100, 0, "RT2024030005", "6/2024/3"},
      {"month series, new year", 7, 12, "RT", 2023, 11, 2024, 1, -1, 100, 0, "RT2024010001", "2/2024/1"},
      {"month series, Null period", 5, 12, "RT", -1, -1, 2024, 2, -1, 100, 0, "RT2024020001", "2/2024/2"},
      {"year series keeps counting over a month", 9, 10, "PO", 2024, 7, 2024, -1, -1, 100, 0, "PO20240009",
       "10/2024/0"},
      {"year series, new year", 9, 10, "PO", 2023, 0, 2024, -1, -1, 100, 0, "PO20240001", "2/2024/0"},
      {"a day without a month is a year series", 1, 10, "PO", 0, 0, 2024, 0, 5, 100, 0, "PO20240001", "2/2024/0"},
      {"leading letters trimmed", 4, 8, " PO ", 0, 0, -1, -1, -1, 100, 0, "PO000004", "5/0/0"},
      {"no leading letters", 4, 8, "NULL", 0, 0, -1, -1, -1, 100, 0, "00000004", "5/0/0"},
      {"blank leading letters", 4, 10, "   ", 2024, 3, 2024, 3, -1, 100, 0, "2024030004", "5/2024/3"},
      // Refusals: the row stays as it was and the key is empty.
      {"earlier year", 9, 10, "PO", 2025, 0, 2024, -1, -1, 0, 20000000, "", "9/2025/0"},
      {"earlier month of the year", 2, 12, "RT", 2024, 3, 2024, 2, -1, 0, 20000000, "", "2/2024/3"},
      {"earlier day of the year", 4, 12, "SC", 2024, 612, 2024, 6, 11, 0, 20000000, "", "4/2024/612"},
      {"serial too wide", 100, 4, "SK", 0, 0, -1, -1, -1, 0, erp::kErrOverflow, "", "100/0/0"},
      {"dated serial too wide", 100, 10, "RT", 2024, 3, 2024, 3, -1, 0, erp::kErrOverflow, "", "100/2024/3"},
      {"no room for a serial", 1, 2, "SK", 0, 0, -1, -1, -1, 0, erp::kErrInvalidCall, "", "1/0/0"},
  };
  auto sys = MakeSystem();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A table name for each case gives it a series row of its own, so no draw can advance the row
    // of another case.
    const std::string table = "T" + std::to_string(n++);
    Series(table, "NO", c.keyid, c.length, c.lead, c.myear, c.mmonth);
    Call got = Draw(sys, table, "NO", c.y, c.m, c.d);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(Err(sys), c.err);
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(Row(table, "NO"), c.row_after);
    // Only the refusal of an earlier period has its wording checked here; the other errors are
    // checked by number.
    if (c.err == 20000000) {
      EXPECT_EQ(Desc(sys), "System time is error,please correct it.");
    }
  }
}

// Follows one row through two day changes: 2/2024/105 and 3/2024/105 on the first day, back to
// 2/2024/106 on the next, then 3/2024/106, and 2/2024/201 in the new month.
TEST_P(KeyNumbering, ADaySeriesOverSeveralDays) {
  Series("STKCHECKISS", "TRANNO", 1, 12, "SC", 0, 0);
  auto sys = MakeSystem();
  const char* expected[] = {"SC2024010501", "SC2024010502", "SC2024010601", "SC2024010602", "SC2024020101"};
  const int days[][2] = {{1, 5}, {1, 5}, {1, 6}, {1, 6}, {2, 1}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Draw(sys, "STKCHECKISS", "TRANNO", 2024, days[i][0], days[i][1]).key, expected[i]);
  EXPECT_EQ(Row("STKCHECKISS", "TRANNO"), "2/2024/201");
}

// Names with an apostrophe have to reach the query intact, both when the row is found and when it
// is advanced: the second draw gives Q00004.
TEST_P(KeyNumbering, MissingSeriesAndQuotesInNames) {
  Series("O'X", "N'O", 3, 6, "Q", 0, 0);
  auto sys = MakeSystem();
  Call got = Draw(sys, "O'X", "N'O");
  EXPECT_EQ(got.result, 100);
  EXPECT_EQ(got.key, "Q00003");

  // A series without a row is an error, and none is created for it. The same object is used for
  // the next draw to show that a success clears both number and text.
  got = Draw(sys, "NOSUCH", "TRANNO", 2024, 1, 1);
  EXPECT_EQ(got.result, 0);
  EXPECT_EQ(got.key, "");
  EXPECT_EQ(Err(sys), 10000006);
  EXPECT_EQ(Desc(sys), "Can't retrieve key serial!");
  // A later success clears the error.
  EXPECT_EQ(Draw(sys, "O'X", "N'O").key, "Q00004");
  EXPECT_EQ(Err(sys), 0);
  EXPECT_EQ(Desc(sys), "");
}

// With the table gone the database error comes back through the same result and properties as a
// refusal, and the key is emptied as well.
TEST_P(KeyNumbering, DatabaseErrorIsReported) {
  auto sys = MakeSystem();
  Sql("DROP TABLE TABLEKEY");
  Call got = Draw(sys, "STK027CLOSE", "TRANNO");
  EXPECT_EQ(got.result, 0);
  EXPECT_EQ(got.key, "");
  EXPECT_NE(Err(sys), 0);
  EXPECT_FALSE(Desc(sys).empty());
}

// Many drawers, threads of this process and other processes, on one series
// at once: every key is issued exactly once and none is skipped.
TEST_P(KeyNumbering, ConcurrentDrawersNeverShareOrSkipAKey) {
  constexpr int kThreads = 8, kPerThread = 125, kProcesses = 4, kPerProcess = 250;
  constexpr int kTotal = kThreads * kPerThread + kProcesses * kPerProcess;  // 2000
  struct Kind {
    const char* table;
    int y, m, d;
    const char* lead;
    const char* prefix;  // leading letters and date part
  } kinds[] = {{"STK027CLOSE", -1, -1, -1, "SK", "SK"}, {"STKCHECKISS", 2024, 6, 12, "SC", "SC20240612"}};
  // The libraries are loaded before the threads first create their objects.
  for (const char* progid : {"Kernwal.CSystem", "Tessaly.ErrMsg", "Tessaly.CPartF"}) CreateObject(progid);
  // The plain series checks the bare counter. The dated one starts at period 0/0, so the first of
  // the competing draws must also set the period, and only one of them may restart the serial.
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.table);
    // Of 14 places, the prefix SC20240612 leaves four digits, enough for the 2000 serials.
    Series(kind.table, "TRANNO", 1, 14, kind.lead, 0, 0);

    std::vector<pid_t> children;
    std::vector<FILE*> outputs;
    for (int p = 0; p < kProcesses; ++p) {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      // The child's standard output becomes the write end of the pipe, and it closes its copy of
      // the read end, which it does not use.
      posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
      posix_spawn_file_actions_addclose(&fa, fds[0]);
      // A negative period part is passed on as it is; the helper leaves it out of its call, just
      // as Draw does.
      std::vector<std::string> args = {KEY_DRAW_HELPER, cs_, kind.table, "TRANNO", std::to_string(kPerProcess),
                                       std::to_string(kind.y), std::to_string(kind.m), std::to_string(kind.d)};
      // argv points into the strings of args, so it is filled only once args is complete, and it
      // ends with the null pointer that posix_spawn expects.
      std::vector<char*> argv;
      for (auto& s : args) argv.push_back(s.data());
      argv.push_back(nullptr);
      pid_t pid;
      ASSERT_EQ(posix_spawn(&pid, KEY_DRAW_HELPER, &fa, nullptr, argv.data(), environ), 0);
      posix_spawn_file_actions_destroy(&fa);
      // The parent must drop its write end, or fgets below would never see the end of the output.
      // Doing so before the next spawn also keeps later children from inheriting it.
      close(fds[1]);
      children.push_back(pid);
      outputs.push_back(fdopen(fds[0], "r"));
    }

    // One list per thread, sized before the threads start, so they can append without a lock.
    std::vector<std::vector<std::string>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        auto sys = MakeSystem();  // apartment-threaded: one object per thread
        for (int i = 0; i < kPerThread; ++i) {
          Call c = Draw(sys, kind.table, "TRANNO", kind.y, kind.m, kind.d);
          drawn[t].push_back(c.result == 100 ? c.key : "failed: " + Desc(sys));
        }
      });
    }
    std::vector<std::string> all;
    // The pipes are drained before the children are waited for: a child blocked on a full pipe
    // would never exit, and waitpid would hang.
    for (FILE* f : outputs) {
      char line[256];
      while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        all.push_back(s);
      }
      std::fclose(f);
    }
    for (auto& th : threads) th.join();
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      // The helper exits with 0 even if draws failed, so this only rules out a crash or wrong
      // usage. Failed draws arrive as lines of text and are reported below.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (auto& v : drawn) all.insert(all.end(), v.begin(), v.end());

    // Failed draws are counted too, so a smaller total means that a drawer stopped early or its
    // output was lost.
    ASSERT_EQ(all.size(), static_cast<size_t>(kTotal));
    std::set<std::string> distinct(all.begin(), all.end());
    // Equal failure texts collapse into one entry of the set, so each is reported once with its
    // number of occurrences.
    for (const auto& k : distinct)
      if (k.rfind("failed", 0) == 0) ADD_FAILURE() << k << " (" << std::count(all.begin(), all.end(), k) << " times)";
    EXPECT_EQ(distinct.size(), all.size()) << "a key was issued twice";
    // Serials 1..2000, no gap.
    std::set<std::string> expected;
    const std::string prefix = kind.prefix;
    for (int i = 1; i <= kTotal; ++i) {
      std::string digits = std::to_string(i);
      // Zeros fill the gap between prefix and digits up to 14 places: serial 1 gives
      // SK000000000001 or SC202406120001.
      expected.insert(prefix + std::string(14 - prefix.size() - digits.size(), '0') + digits);
    }
    EXPECT_EQ(distinct, expected);
    // The row holds the next serial to issue, 2001 after 2000 draws; a higher value would mean
    // that a serial was used up without being handed out.
    EXPECT_EQ(Scalar("Select KEYID From TABLEKEY Where TABLENM=" + vb::Quote(kind.table)).ToLong(), kTotal + 1);
  }
}

// The concurrency test also runs on each backend, since whether draws are kept apart depends on
// how that database locks.
INSTANTIATE_TEST_SUITE_P(Db, KeyNumbering, test::Backends(), test::BackendName);

}  // namespace
