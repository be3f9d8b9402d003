// Key numbering throughput: clients (threads, each with its own services
// object, as each client thread of the application has) draw keys from one
// plain and one dated series on a fresh database, and the program prints
// keys per second for each backend, series kind and client count.
//   keys_bench [keys per run]     (default 4000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_db.h"
#include "db_fixture.h"
#include "erp/data/connection.h"
#include "erp/object.h"
#include "erp/registry.h"
#include "schema.h"
#include "bench_args.h"

namespace {

using Database = erp::bench::BenchDatabase;

void Prepare(const Database& db) {
  auto cn = std::make_shared<erp::data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect = db.pg ? erp::schema::Dialect::PostgreSQL : erp::schema::Dialect::SQLite;
  for (auto& sql : erp::schema::SetupSql(dialect)) cn->Execute(sql);
  for (auto& sql : erp::schema::CreateTableSql(*erp::schema::Get().find("TABLEKEY"), dialect)) cn->Execute(sql);
  cn->Execute("Delete From TABLEKEY");
  cn->Execute("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, LEADCHAR, MYEAR, MMONTH) "
              "Values ('BENCH', 'PLAIN', 1, 14, 'SK', 0, 0)");
  cn->Execute("Insert Into TABLEKEY (TABLENM, FIELDNM, KEYID, LENTH, LEADCHAR, MYEAR, MMONTH) "
              "Values ('BENCH', 'DAY', 1, 16, 'SC', 0, 0)");
  cn->Close();
}

// Keys per second for `clients` threads drawing `total` keys together.
double Run(const Database& db, const char* field, bool dated, int clients, int total) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  const int per_client = total / clients;
  auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      erp::ObjectPtr sys = erp::CreateObject("Kernwal.CSystem");
      sys->Let("Language", erp::Variant("Unicode"));
      sys->Let("ConnectionString", erp::Variant(db.connection_string));
      for (int i = 0; i < per_client; ++i) {
        erp::Args a{erp::Variant("BENCH"), erp::Variant(field), erp::Variant("")};
        if (dated) {
          a.values.push_back(erp::Variant(int16_t{2024}));
          a.values.push_back(erp::Variant(int16_t{6}));
          a.values.push_back(erp::Variant(int16_t{12}));
        }
        if (sys->Call("GetTableKeyID", a).ToSingle() != 100) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failures) std::fprintf(stderr, "  %d draws failed\n", failures.load());
  return per_client * clients / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int total = erp::bench::CountArg(argc, argv, 1, 4000, "[keys]");
  erp::CreateObject("Kernwal.CSystem");  // loads the libraries once
  std::vector<Database> dbs{erp::bench::SqliteBenchDatabase("keys")};
  if (erp::test::PgServerConninfo()) dbs.push_back(erp::bench::PostgresBenchDatabase("keys"));
  std::printf("%-11s %-7s %7s %12s\n", "backend", "series", "clients", "keys/s");
  for (const auto& db : dbs) {
    Prepare(db);
    Run(db, "PLAIN", false, 1, 200);  // warm-up: handles, sessions, statement caches
    for (auto [field, dated] : {std::pair{"PLAIN", false}, std::pair{"DAY", true}})
      for (int clients : {1, 4, 16})
        std::printf("%-11s %-7s %7d %12.0f\n", db.pg ? "PostgreSQL" : "SQLite", dated ? "day" : "plain", clients,
                    Run(db, field, dated, clients, total));
    erp::bench::DropBenchDatabase(db);
  }
  return 0;
}
