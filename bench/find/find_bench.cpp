// The find dialog's search (build the query, run it through ReadSet3, judge
// the column widths, fill the grid, reformat its number and date cells)
// over 10k and 100k rows, against ReadSet3 alone plus reading every field
// once. Prints each side's time per search, their ratio, and the ratio of
// the 100k search to the 10k one.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_db.h"
#include "dialogs.h"
#include "erp/data/data.h"
#include "erp/registry.h"

namespace {

using namespace erp;
using Clock = std::chrono::steady_clock;

// Times the find dialog's search against a plain read of the same rows and turns the targets into
// the exit code. main keeps its databases in pairs for each backend, 10k rows and then 100k; Fill
// loads them, and Measure sets up one form and one services object on each and returns the best
// time of either side. A failed search or read, or a wrong row count in the grid, is thrown and
// not taken as a time.
const char* kBase = "Select PARTNO, PARTNM, CATEGORYNM, TAXRATE, ADDDT From FPARTS";

void Fill(const std::string& cs, int rows) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(cs);
  const bool pg = cn->dialect() == data::Dialect::PostgreSQL;
  cn->Execute(std::string("CREATE TABLE FPARTS (PARTNO VARCHAR(30) NOT NULL PRIMARY KEY, PARTNM VARCHAR(100), "
                          "CATEGORYNM VARCHAR(50), TAXRATE ") +
              (pg ? "double precision, ADDDT timestamp)" : "DOUBLE, ADDDT DATETIME)"));
  // One transaction for the whole load; otherwise each insert would commit on its own.
  cn->BeginTrans();
  for (int i = 0; i < rows; ++i) {
    char buf[256];
    // Row 41 becomes P000041, category 1, tax 7.25 and 2024/01/14; days stay within 1 to 28, valid
    // in any month.
    std::snprintf(buf, sizeof buf,
                  "INSERT INTO FPARTS VALUES ('P%06d','part number %d','category %d',%d.25,'2024/01/%02d')", i, i,
                  i % 40, i % 17, i % 28 + 1);
    cn->Execute(buf);
  }
  cn->CommitTrans();
  cn->Close();
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ReadSet3 and one read of every field.
double ReadAll(Object& sys, const std::string& sql) {
  auto t0 = Clock::now();
  // A result that is no recordset casts to null; the reason is then read from ErrDescription.
  auto rs = std::dynamic_pointer_cast<data::Recordset>(sys.Call("ReadSet3", {Variant(sql)}).ToObject());
  if (!rs) throw std::runtime_error(sys.Get("ErrDescription").ToString());
  // Summing the lengths makes use of each value read, and a total of 0 shows that there was
  // nothing to read.
  size_t n = 0;
  for (; !rs->EOF(); rs->MoveNext())
    for (int c = 0; c < rs->FieldCount(); ++c) n += rs->Field(c).Value().ToString().size();
  rs->Close();
  auto t1 = Clock::now();
  if (n == 0) std::fprintf(stderr, "no rows\n");
  return Seconds(t0, t1);
}

double Search(quiran::StdFind& form) {
  auto t0 = Clock::now();
  form.Find();
  auto t1 = Clock::now();
  // Checked after the clock has stopped; a search that went wrong leaves its message in status.
  if (!form.status.empty()) throw std::runtime_error(form.status);
  return Seconds(t0, t1);
}

struct Figures {
  double read = 0, find = 0;
};

Figures Measure(const std::string& cs, int rows) {
  auto f = std::make_shared<quiran::CFind>();
  f->Let("Language", Variant("Unicode"));
  f->Let("ConnectString", Variant(cs));
  for (auto [d, c, t] : {std::tuple{"Part", "PARTNO", "STR"}, std::tuple{"Tax", "TAXRATE", "NUM"},
                         std::tuple{"Added", "ADDDT", "DATE"}}) {
    Args a{Variant(d), Variant(c), Variant(t)};
    f->Call("AddListFieldName", a);
  }
  quiran::StdFind& form = *f->form();
  form.short_find_sql = kBase;
  form.order.Choose(0);
  ObjectPtr sys = CreateObject("Kernwal.CSystem");
  sys->Let("ConnectionString", Variant(cs));
  // The plain read runs the statement the form itself builds, so both sides ask for the same rows.
  const std::string sql = form.FullFindSQL().text;
  // Alternating, best of several, so that the drift of a shared machine
  // hits both sides alike.
  Figures best{1e9, 1e9};
  const int runs = rows > 50000 ? 3 : 7;
  for (int i = 0; i < runs; ++i) {
    best.read = std::min(best.read, ReadAll(*sys, sql));
    best.find = std::min(best.find, Search(form));
  }
  // The grid has a heading row on top of the data: 10000 rows make 10001.
  if (form.grid.rows() != rows + 1) throw std::runtime_error("grid rows");
  return best;
}

}  // namespace

int main() {
  std::vector<bench::BenchDatabase> dbs;
  dbs.push_back(bench::SqliteBenchDatabase("find10k"));
  dbs.push_back(bench::SqliteBenchDatabase("find100k"));
  if (test::PgServerConninfo()) {
    dbs.push_back(bench::PostgresBenchDatabase("find10k"));
    dbs.push_back(bench::PostgresBenchDatabase("find100k"));
  } else {
    std::fprintf(stderr, "note: ERP_TEST_PG is not set; the PostgreSQL cases are skipped\n");
  }
  int status = 0;
  // Steps by pair: i is the 10k database and i + 1 the 100k one of the same backend.
  for (size_t i = 0; i + 1 < dbs.size(); i += 2) {
    Fill(dbs[i].connection_string, 10000);
    Fill(dbs[i + 1].connection_string, 100000);
    Figures small = Measure(dbs[i].connection_string, 10000);
    Figures large = Measure(dbs[i + 1].connection_string, 100000);
    for (auto [rows, fig] : {std::pair{10000, small}, std::pair{100000, large}}) {
      const double ratio = fig.find / fig.read;
      std::printf("%-10s %6d rows: ReadSet3+read %8.1f ms, Find %8.1f ms, ratio %.2f (target <= 3)\n",
                  dbs[i].backend.c_str(), rows, fig.read * 1e3, fig.find * 1e3, ratio);
      if (ratio > 3) status = 1;
    }
    // Ten times the rows may take twelve times as long: 50 ms and 550 ms give 11, which passes.
    const double growth = large.find / small.find;
    std::printf("%-10s Find 100k / 10k: %.2f (target <= 12)\n", dbs[i].backend.c_str(), growth);
    if (growth > 12) status = 1;
  }
  for (auto& db : dbs) bench::DropBenchDatabase(db);
  return status;
}
