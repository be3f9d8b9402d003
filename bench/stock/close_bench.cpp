// The month-end close on a generated stock history: P parts, 5 departments,
// a previous close with its balances, a period of 20 lines per part
// (receipts, issues, transfers between departments, 10 lines a transaction)
// and H months of history of the same volume before it. Prints per backend
// and shape the time of the close run, T_read (one query of the period's
// lines joined to their headers, read once) and their ratio, and with
// history that ratio against the one without; then the approval of a count
// of every part of one department against the time of reading that
// department's two grouped sums once.
// The count has one part in ten differing from the book. With --profile,
// the close run's time is also split per kind of statement (the time up
// to each statement's end since the previous one's, so a statement's share
// includes the client's work that prepared it).
//   close_bench [--pg-only | --sqlite-only] [--no-history] [--profile] [parts ...]
//   (default 5000 10000, each without history, and the last again with 12 months)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_db.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/trace.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string PartNo(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", i);
  return buf;
}

// Rows written in multi-row statements.
class Batch {
 public:
  Batch(erp::data::Connection& cn, std::string head) : cn_(cn), head_(std::move(head)) {}
  ~Batch() { Flush(); }
  void Add(const std::string& values) {
    sql_ += (n_ ? "," : "") + ("(" + values + ")");
    if (++n_ == 500) Flush();
  }
  void Flush() {
    if (n_) cn_.Execute(head_ + " Values " + sql_);
    sql_.clear();
    n_ = 0;
  }

 private:
  erp::data::Connection& cn_;
  std::string head_, sql_;
  int n_ = 0;
};

struct Shape {
  int parts;
  int history;  // months before the period
};

// A month of lines: 20 per part, 10 per transaction.
void Month(erp::data::Connection& cn, const Shape& s, int year, int month, int& tranno) {
  Batch heads(cn, "Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,DEPTNOFR,DEPTNOTO,STATUSSN,ADDBY)");
  Batch lines(cn, "Insert Into STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,ADDBY)");
  const int transactions = s.parts * 2;
  for (int j = 0; j < transactions; ++j) {
    const std::string no = "'T" + std::to_string(++tranno) + "'";
    const int kind = j % 10;  // 0-5 receipts, 6-8 issues, 9 transfers
    const char* type = kind < 6 ? "STK010POREV" : kind < 9 ? "STK020MISS" : "STK024MRPL";
    const int dept = j % 5 + 1, to = (j + 1) % 5 + 1;
    char date[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, 1 + j % 28);
    heads.Add(no + ",'" + type + "','" + date + "','D" + std::to_string(dept) + "','" +
              (kind == 9 ? "D" + std::to_string(to) : std::string("S1")) + "',1,'gen'");
    for (int i = 0; i < 10; ++i) {
      const int part = static_cast<int>((static_cast<long>(j) * 10 + i) * 7919 % s.parts);
      const int qty = kind < 6 ? 5 + (j + i) % 10 : -(1 + (j + i) % 4);
      const std::string price = kind < 6 ? erp::vb::FormatDouble(1 + (part % 50) / 10.0 + (j % 7) / 100.0) : "0";
      lines.Add(no + ",'PO" + std::to_string(j % 97) + "'," + std::to_string(i) + ",'" + PartNo(part) + "'," +
                std::to_string(qty) + "," + price + ",'gen'");
    }
  }
}

void Generate(erp::data::Connection& cn, const Shape& s) {
  for (const char* t : {"STKTRANHD", "STKTRANDT", "STKCLOSEHD", "PARTS", "STKCHECKHD", "STKCHECKDT"})
    cn.Execute(std::string("Delete From ") + t);
  cn.BeginTrans();
  {
    Batch parts(cn, "Insert Into PARTS (PARTNO,PARTNM,UNITNM,MTYPESN,PRICETYPESN)");
    for (int i = 0; i < s.parts; ++i) parts.Add("'" + PartNo(i) + "','part','PCS',1," + (i % 3 == 0 ? "1" : "0"));
  }
  int tranno = 0;
  for (int m = 0; m < s.history; ++m) Month(cn, s, 2025, m + 1, tranno);
  // The previous close, approved, with its balances the day after it.
  cn.Execute("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values ('2025/12/31', 1)");
  {
    Batch heads(cn, "Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,DEPTNOFR,STATUSSN,ADDBY)");
    Batch lines(cn, "Insert Into STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,NOTES,ADDBY)");
    for (int d = 1; d <= 5; ++d) {
      const std::string no = "'OPEN" + std::to_string(d) + "'";
      heads.Add(no + ",'STK027CLOSE','2026/01/01','D" + std::to_string(d) + "',1,'gen'");
      for (int i = 0; i < s.parts; ++i) lines.Add(no + ",'',0,'" + PartNo(i) + "',20,0,'','gen'");
    }
    heads.Add("'OPENALL','STKCLOSEALL','2026/01/01',Null,1,'gen'");
    for (int i = 0; i < s.parts; ++i)
      lines.Add("'OPENALL','',0,'" + PartNo(i) + "',100," + erp::vb::FormatDouble(1.5 + (i % 40) / 10.0) +
                ",'Month`s close','gen'");
  }
  Month(cn, s, 2026, 1, tranno);
  cn.CommitTrans();
}

// One query of the period's lines joined to their headers, read once.
double TRead(erp::data::Connection& cn, long& rows) {
  auto t0 = Clock::now();
  auto rs = cn.Execute(
      "Select STKTRANDT.*, STKTRANHD.TRANTYPE, STKTRANHD.DEPTNOFR, STKTRANHD.DEPTNOTO From STKTRANDT Inner Join "
      "STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANDT>'2025/12/31' And "
      "STKTRANHD.TRANDT<='2026/01/31'");
  rows = 0;
  double sink = 0;
  for (; !rs->EOF(); rs->MoveNext(), ++rows) sink += rs->Field("QTY").Value().ToDouble();
  rs->Close();
  if (sink == 1e300) std::printf("!");
  return Seconds(t0, Clock::now());
}

// The close run's statements, timed as they end.
class Profile {
 public:
  Profile()
      : cpu_(CpuSeconds()), start_(Clock::now()), last_(start_), observer_([this](const erp::data::TracedStatement& t) {
          const auto now = Clock::now();
          Entry& e = kinds_[Kind(t.sql)];
          e.seconds += Seconds(last_, now);
          ++e.count;
          last_ = now;
        }) {}
  void Print() const {
    std::vector<std::pair<std::string, Entry>> list(kinds_.begin(), kinds_.end());
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.second.seconds > b.second.seconds; });
    for (auto& [kind, e] : list)
      std::printf("             %8.1f ms %6d x  %s\n", e.seconds * 1e3, e.count, kind.c_str());
    std::printf("             %8.1f ms  after the last statement\n", Seconds(last_, Clock::now()) * 1e3);
    std::printf("             %8.1f ms  of the client's own CPU\n", (CpuSeconds() - cpu_) * 1e3);
  }

 private:
  struct Entry {
    double seconds = 0;
    int count = 0;
  };
  // A statement's kind: its text up to its first value or condition.
  static std::string Kind(const std::string& sql) {
    size_t end = sql.size();
    for (const char* stop : {" Values", " VALUES", " Where", " WHERE", " In ("})
      end = std::min(end, sql.find(stop));
    return sql.substr(0, std::min<size_t>(end, 110));
  }
  static double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  }
  double cpu_;
  Clock::time_point start_, last_;
  std::map<std::string, Entry> kinds_;
  erp::data::ScopedStatementObserver observer_;
};

double Best(int runs, const std::function<double()>& f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) best = std::min(best, f());
  return best;
}

void Run(const Database& db, const std::vector<Shape>& shapes, bool profile) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect =
      cn->dialect() == erp::data::Dialect::PostgreSQL ? erp::schema::Dialect::PostgreSQL : erp::schema::Dialect::SQLite;
  for (auto& sql : erp::schema::SetupSql(dialect)) cn->Execute(sql);
  for (const char* t : {"STKTRANHD", "STKTRANDT", "STKCLOSEHD", "STKCHECKHD", "STKCHECKDT", "PARTS", "ASSMBOM",
                        "PROUTES", "DEPARTS", "POHD", "CURATE", "TABLEKEY", "POWERDT", "USERALL"})
    for (auto& sql : erp::schema::CreateTableSql(*erp::schema::Get().find(t), dialect)) cn->Execute(sql);
  for (const auto& row : erp::schema::Get().rows)
    if (row.table == "TABLEKEY") cn->Execute(erp::schema::InsertRowSql(row));
  cn->Execute("Insert Into USERALL (HDUSERID, USERID) Values ('H1', 'u1')");
  for (const char* prog : {"STK027CLOSE", "STK026CHECK"})
    cn->Execute(std::string("Insert Into POWERDT (HDUSERID,PROGNO,L0,L1,L2,L3,L4,L5,L6,L7) Values ('H1','") + prog +
                "',1,1,1,1,1,1,1,1)");
  for (int d = 1; d <= 5; ++d)
    cn->Execute("Insert Into DEPARTS (DEPTNO, DEPTNM) Values ('D" + std::to_string(d) + "', 'store')");

  auto make = [&](const char* progid) {
    auto o = erp::CreateObject(progid);
    o->Let("Language", erp::Variant("Unicode"));
    o->Let("UserID", erp::Variant("u1"));
    o->Let("SystemDatabase", erp::Variant("MSSQLSERVER"));
    o->Let("ConnectionString", erp::Variant(db.connection_string));
    return o;
  };
  double flat_ratio = 0;  // the last shape's ratio without history
  for (const Shape& s : shapes) {
    auto g0 = Clock::now();
    // A year of history is millions of lines: the generator's statements
    // (the deletes of the previous shape, the planner statistics) may run
    // past the command timeout on a slow server, so it runs without one.
    cn->SetCommandTimeout(0);
    Generate(*cn, s);
    // A database in use has its planner statistics; a freshly loaded one
    // gets them here.
    if (db.pg) cn->Execute("ANALYZE");
    const double gen = Seconds(g0, Clock::now());
    cn->SetCommandTimeout(30);
    long rows = 0;
    const double t_read = Best(3, [&] { return TRead(*cn, rows); });
    // The count of every part of D1 on the close date, approved before the
    // close (whose row would end the count's window): one part in ten
    // counted one more than the book shows.
    {
      std::map<std::string, double> book;
      for (const char* sql :
           {"Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
            "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.DEPTNOFR='D1' And STKTRANHD.TRANDT>'2025/12/31' And "
            "STKTRANHD.TRANDT<='2026/01/31' Group By STKTRANDT.PARTNO",
            "Select STKTRANDT.PARTNO,-SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
            "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.DEPTNOTO='D1' And STKTRANHD.TRANTYPE='STK024MRPL' And "
            "STKTRANHD.TRANDT>'2025/12/31' And STKTRANHD.TRANDT<='2026/01/31' Group By STKTRANDT.PARTNO"}) {
        auto rs = cn->Execute(sql);
        for (; !rs->EOF(); rs->MoveNext())
          book[rs->Field("PARTNO").Value().ToString()] += rs->Field("QTY").Value().ToDouble();
        rs->Close();
      }
      Batch hd(*cn, "Insert Into STKCHECKHD (CHECKNO,CHECKDT,DEPTNO,ADDBY)");
      hd.Add("'C1','2026/01/31','D1','u1'");
      hd.Flush();
      Batch dt(*cn, "Insert Into STKCHECKDT (CHECKNO,PARTNO,QTY,UPRICE)");
      for (int i = 0; i < s.parts; ++i)
        dt.Add("'C1','" + PartNo(i) + "'," + erp::vb::FormatDouble(book[PartNo(i)] + (i % 10 == 0 ? 1 : 0)) + ",1");
    }
    const double sums = Best(3, [&] {
      auto t0 = Clock::now();
      for (const char* where : {"STKTRANHD.DEPTNOFR='D1'", "STKTRANHD.DEPTNOTO='D1' And STKTRANHD.TRANTYPE='STK024MRPL'"}) {
        auto rs = cn->Execute(std::string("Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join "
                                          "STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where ") +
                              where +
                              " And STKTRANHD.TRANDT>'2025/12/31' And STKTRANHD.TRANDT<='2026/01/31' Group By "
                              "STKTRANDT.PARTNO");
        for (; !rs->EOF(); rs->MoveNext()) {
        }
        rs->Close();
      }
      return Seconds(t0, Clock::now());
    });
    auto head = make("Hodrin.CCheckHead");
    double approve = 1e300;
    for (int r = 0; r < 2; ++r) {
      auto n = erp::Collection::New();
      n->Add(erp::Variant("STATUSSN"));
      auto v = erp::Collection::New();
      v->Add(erp::Variant(1));
      auto t0 = Clock::now();
      const double result =
          head->Call("Update", {erp::Variant("C1"), erp::Variant(n), erp::Variant(v), erp::Variant("APPROVED")})
              .ToDouble();
      approve = std::min(approve, Seconds(t0, Clock::now()));
      if (result != 100) {
        std::fprintf(stderr, "the approval failed: %s\n", head->Get("ErrDescription").ToString().c_str());
        std::exit(1);
      }
      head->Call("Update", {erp::Variant("C1"), erp::Variant(n), erp::Variant(v), erp::Variant("UNAPPROVED")});
    }
    auto close = make("Hodrin.CStockClose");
    auto names = erp::Collection::New();
    names->Add(erp::Variant("CLOSEDT"));
    auto values = erp::Collection::New();
    values->Add(erp::Variant("2026/01/31"));
    // One run: the next shape's generation removes what it wrote.
    std::unique_ptr<Profile> statements;
    if (profile) statements = std::make_unique<Profile>();
    auto t0 = Clock::now();
    const double result =
        close->Call("Insert", {erp::Variant("2026/01/31"), erp::Variant(names), erp::Variant(values)}).ToDouble();
    const double run = Seconds(t0, Clock::now());
    if (result != 100) {
      std::fprintf(stderr, "the close failed: %s\n", close->Get("ErrDescription").ToString().c_str());
      std::exit(1);
    }
    std::printf("%-10s %6d parts %2d months history  (%ld period lines, generated in %.0f s)\n", db.backend.c_str(),
                s.parts, s.history, rows, gen);
    const double ratio = run / t_read;
    std::printf("           close run %8.1f ms  T_read %7.1f ms  ratio %5.2f (target <= 4)\n", run * 1e3,
                t_read * 1e3, ratio);
    if (s.history == 0) flat_ratio = ratio;
    else if (flat_ratio > 0)
      std::printf("           with history: ratio %.2f of the ratio without (target <= 1.3)\n", ratio / flat_ratio);
    if (statements) statements->Print();
    statements.reset();
    std::printf("           count approval %6.1f ms  two sums %6.1f ms  ratio %5.2f (target <= 3)\n", approve * 1e3,
                sums * 1e3, approve / sums);
    std::fflush(stdout);
  }
  cn->Close();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Shape> shapes;
  std::vector<int> parts;
  bool pg_only = false, sqlite_only = false, history = true, profile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pg-only") pg_only = true;
    else if (a == "--sqlite-only") sqlite_only = true;
    else if (a == "--no-history") history = false;
    else if (a == "--profile") profile = true;
    else parts.push_back(erp::bench::CountArg(argc, argv, i, 0, "[--pg-only|--sqlite-only] [--no-history] [--profile] [parts ...]"));
  }
  if (parts.empty()) parts = {5000, 10000};
  for (int p : parts) shapes.push_back({p, 0});
  if (history) shapes.push_back({parts.back(), 12});
  try {
    if (!pg_only) {
      Database lite = erp::bench::SqliteBenchDatabase("close");
      Run(lite, shapes, profile);
      erp::bench::DropBenchDatabase(lite);
    }
    if (!sqlite_only && erp::test::PgServerConninfo()) {
      Database pg = erp::bench::PostgresBenchDatabase("close");
      Run(pg, shapes, profile);
      erp::bench::DropBenchDatabase(pg);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "close_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
