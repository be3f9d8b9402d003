// What case-insensitive key columns cost on PostgreSQL, way by way, and
// whether each way keeps the system's folding rule (contract/key.h: A-Z
// fold to a-z, every other character compares as itself, keys order by
// their folded bytes).
//
// Each way gets a database of its own holding a line table shaped like
// STKTRANDT with its five key indexes (200,000 lines) and a part master
// shaped like PARTS (10,000 parts, its key and two indexes); one line in
// twenty spells its part in lower case. Timed through raw libpq, so that
// only the server's work differs between the ways:
//   (a) 60,000 line inserts in one transaction, 500 rows to a statement, as
//       the close writes them, into the table with its indexes and into a
//       copy without them (the difference is the indexes' upkeep);
//   (b) the close's join-and-group read (lines joined to the parts, summed
//       per part) and a group-only read (lines summed per part);
//   (c) keyed reads of a part and of a transaction's lines: one statement
//       at a time from the client, and 20,000 in a loop on the server
//       (each parsed and planned afresh, as the data layer sends them).
// The ways that fold in the statement (lower() indexes, a folded shadow
// column) run the statements rewritten as they would have to be written:
// each key column wrapped, each literal folded by the client. Every way is
// then checked against the rule (=, LIKE, GROUP BY, ORDER BY, a unique
// key) with the statements as the libraries write them and, for those
// ways, rewritten.
//   citext_bench [rounds]     (default 5; the best round counts)
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_run.h"
#include "contract/key.h"
#include "db_fixture.h"
#include "bench_args.h"

namespace {

using erp::test::detail::PgConnect;
using erp::test::detail::PgExec;

// Where a way folds: in the column type (the statements stay as they are),
// in lower() index expressions, or in a stored folded shadow column.
enum class Form { Type, Lower, Shadow };

struct Way {
  const char* name;
  const char* ctype;  // the database's LC_CTYPE
  const char* type;   // the text columns' type
  Form form;
  const char* setup;  // run first in the database (a collation the type names)
};

const std::vector<Way>& Ways() {
  static const std::vector<Way> ways{
      {"citext, C.UTF-8 database", "C.UTF-8", "citext", Form::Type, nullptr},
      {"citext COLLATE \"C\", C.UTF-8 database", "C.UTF-8", "citext COLLATE \"C\"", Form::Type, nullptr},
      {"citext, ctype C database", "C", "citext", Form::Type, nullptr},
      {"citext COLLATE \"C\", ctype C database", "C", "citext COLLATE \"C\"", Form::Type, nullptr},
      {"text COLLATE \"C\", lower() indexes", "C.UTF-8", "text COLLATE \"C\"", Form::Lower, nullptr},
      {"text COLLATE \"C\", folded shadow column", "C.UTF-8", "text COLLATE \"C\"", Form::Shadow, nullptr},
      {"ICU nondeterministic, level 2", "C.UTF-8", "text COLLATE erp_ci", Form::Type,
       "CREATE COLLATION erp_ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"},
      {"text COLLATE \"C\", exact (no folding)", "C.UTF-8", "text COLLATE \"C\"", Form::Type, nullptr},
  };
  return ways;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Result Query(PGconn* c, const std::string& sql) {
  Result r(PQexec(c, sql.c_str()));
  const auto st = PQresultStatus(r.get());
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
    throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + " in: " + sql.substr(0, 300));
  return r;
}

// The server's error for `sql`, or empty when it ran.
std::string ErrorOf(PGconn* c, const std::string& sql) {
  Result r(PQexec(c, sql.c_str()));
  const auto st = PQresultStatus(r.get());
  return st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK ? std::string() : PQresultErrorMessage(r.get());
}

// A key column as a statement compares it, and a key literal as it is
// written, for the statements of `form`.
std::string Key(Form form, const std::string& column) {
  switch (form) {
    case Form::Type: return column;
    case Form::Lower: return "lower(" + column + ")";
    case Form::Shadow: return column + "_K";
  }
  return column;
}

std::string Lit(Form form, const std::string& text) {
  return "'" + (form == Form::Type ? text : erp::contract::FoldKey(text)) + "'";
}

// A text column's definition; a key column of the shadow way brings its
// folded copy.
std::string TextColumn(const Way& w, const std::string& name, bool key) {
  std::string sql = name + " " + w.type;
  if (key && w.form == Form::Shadow)
    sql += ", " + name + "_K text COLLATE \"C\" GENERATED ALWAYS AS (lower(" + name + ")) STORED";
  return sql;
}

// An index or key over `columns`, each key column as the way compares it.
std::string IndexColumns(const Way& w, const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& c : columns) out += (out.empty() ? "" : ", ") + (c == "SN" ? c : Key(w.form, c));
  return out;
}

// A table with a one-column unique key: a primary key, or a unique index
// where the key is an expression.
void CreateKeyed(PGconn* c, const Way& w, const std::string& table, const std::string& rest) {
  const bool expression = w.form == Form::Lower;
  Query(c, "CREATE TABLE " + table + " (" + rest + (expression ? "" : ", PRIMARY KEY (" + Key(w.form, "K") + ")") +
               ")");
  if (expression) Query(c, "CREATE UNIQUE INDEX " + table + "_PK ON " + table + " (" + Key(w.form, "K") + ")");
}

void CreateTables(PGconn* c, const Way& w) {
  Query(c, "CREATE TABLE STKTRANDT (" + TextColumn(w, "TRANNO", true) + ", " + TextColumn(w, "REFERENCE", true) +
               ", SN integer, " + TextColumn(w, "PARTNO", true) + ", " + TextColumn(w, "REFPARTNO", false) + ", " +
               TextColumn(w, "ASSMNO", false) + ", " + TextColumn(w, "MONO", true) +
               ", QTY double precision, VQTY double precision, UPRICE double precision, " +
               TextColumn(w, "NOTES", false) + ", " + TextColumn(w, "ADDBY", false) + ", ADDDT timestamp, " +
               TextColumn(w, "EDITBY", false) + ", EDITDT timestamp)");
  Query(c, "CREATE TABLE STKTRANDT_HEAP (LIKE STKTRANDT INCLUDING GENERATED)");
  const std::vector<std::pair<const char*, std::vector<std::string>>> line_indexes{
      {"STKTRANDT_TRANNO", {"TRANNO"}},  {"STKTRANDT_REF", {"REFERENCE", "PARTNO"}}, {"STKTRANDT_PARTNO", {"PARTNO"}},
      {"STKTRANDT_MONO", {"MONO"}},      {"STKTRANDT_REFSN", {"REFERENCE", "SN"}}};
  for (const auto& [name, columns] : line_indexes)
    Query(c, std::string("CREATE INDEX ") + name + " ON STKTRANDT (" + IndexColumns(w, columns) + ")");

  const bool expression = w.form == Form::Lower;
  Query(c, "CREATE TABLE PARTS (" + TextColumn(w, "PARTNO", true) + ", " + TextColumn(w, "UPC", true) + ", " +
               TextColumn(w, "PARTNM", false) + ", " + TextColumn(w, "CATEGORYNO", true) +
               ", MTYPESN integer, PRICETYPESN integer, " + TextColumn(w, "UNITNM", false) + ", EDITDT timestamp" +
               (expression ? "" : ", PRIMARY KEY (" + Key(w.form, "PARTNO") + ")") + ")");
  if (expression) Query(c, "CREATE UNIQUE INDEX PARTS_PK ON PARTS (" + Key(w.form, "PARTNO") + ")");
  Query(c, "CREATE INDEX PARTS_UPC ON PARTS (" + IndexColumns(w, {"UPC"}) + ")");
  Query(c, "CREATE INDEX PARTS_CATEGORY ON PARTS (" + IndexColumns(w, {"CATEGORYNO", "PARTNO"}) + ")");

  Query(c,
        "INSERT INTO PARTS (PARTNO, UPC, PARTNM, CATEGORYNO, MTYPESN, PRICETYPESN, UNITNM) "
        "SELECT 'P' || lpad(i::text, 5, '0'), 'U' || i, 'Part ' || i, 'C' || (i % 50), 1 + i % 3, 1, 'PCS' "
        "FROM generate_series(1, 10000) i");
  Query(c,
        "INSERT INTO STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, REFPARTNO, ASSMNO, MONO, QTY, VQTY, UPRICE, NOTES, "
        "ADDBY, ADDDT, EDITBY) SELECT 'T' || lpad((i / 20)::text, 7, '0'), 'R' || (i / 40), i % 20, "
        "CASE WHEN i % 20 = 7 THEN 'p' ELSE 'P' END || lpad((1 + (i * 7919) % 10000)::text, 5, '0'), '', '', "
        "'M' || (i / 100), i % 13 - 4, 0, 2.5, 'period line', 'bench', timestamp '2024-06-01', '' "
        "FROM generate_series(0, 199999) i");
  Query(c, "VACUUM ANALYZE STKTRANDT");
  Query(c, "VACUUM ANALYZE PARTS");
}

// Part number `n`, spelled in upper or lower case.
std::string PartNo(int n, bool lower) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%05d", lower ? 'p' : 'P', n);
  return buf;
}

// Seconds to insert 60,000 lines into `table` in one transaction (rolled
// back and vacuumed after the clock stops, so every round starts alike).
double InsertSeconds(PGconn* c, const std::string& table, int round) {
  std::vector<std::string> statements;
  for (int s = 0; s < 120; ++s) {
    std::string sql = "INSERT INTO " + table +
                      " (TRANNO, REFERENCE, SN, PARTNO, REFPARTNO, ASSMNO, MONO, QTY, VQTY, UPRICE, NOTES, ADDBY, "
                      "ADDDT, EDITBY) VALUES ";
    for (int k = 0; k < 500; ++k) {
      const int j = s * 500 + k;
      sql += (k ? "," : "") + std::string("('X") + std::to_string(round) + "-" + std::to_string(j / 20) + "','R" +
             std::to_string(j / 40) + "'," + std::to_string(j % 20) + ",'" +
             PartNo(1 + (j * 7919) % 10000, j % 20 == 7) + "','','','M" + std::to_string(j / 100) + "'," +
             std::to_string(j % 13 - 4) + ",0,2.5,'close','bench','2024-06-30','')";
    }
    statements.push_back(std::move(sql));
  }
  Query(c, "BEGIN");
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& sql : statements) Query(c, sql);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Query(c, "ROLLBACK");
  Query(c, "VACUUM " + table);
  return seconds;
}

std::string JoinGroupSql(Form f) {
  if (f == Form::Type)
    return "Select PARTS.MTYPESN,STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join PARTS On "
           "STKTRANDT.PARTNO=PARTS.PARTNO GROUP BY PARTS.MTYPESN,STKTRANDT.PARTNO Order by "
           "PARTS.MTYPESN,STKTRANDT.PARTNO ASC";
  const std::string line = Key(f, "STKTRANDT.PARTNO");
  return "Select PARTS.MTYPESN,MIN(PARTS.PARTNO) AS PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join "
         "PARTS On " +
         line + "=" + Key(f, "PARTS.PARTNO") + " GROUP BY PARTS.MTYPESN," + line + " Order by PARTS.MTYPESN," + line +
         " ASC";
}

std::string GroupSql(Form f) {
  if (f == Form::Type) return "Select PARTNO,SUM(QTY) AS QTY From STKTRANDT GROUP BY PARTNO";
  return "Select MIN(PARTNO) AS PARTNO,SUM(QTY) AS QTY From STKTRANDT GROUP BY " + Key(f, "PARTNO");
}

// 20,000 keyed reads run by the server, each statement text parsed and
// planned afresh: half of the parts, half of the transactions' lines.
std::string ServerLookupSql(Form f) {
  const std::string lower_first = f == Form::Type ? "CASE WHEN i % 2 = 0 THEN 'P' ELSE 'p' END" : "'p'";
  const std::string t_first = f == Form::Type ? "CASE WHEN i % 2 = 0 THEN 'T' ELSE 't' END" : "'t'";
  return "DO $$ DECLARE n integer; BEGIN FOR i IN 1..10000 LOOP "
         "EXECUTE 'Select count(*) From PARTS Where " +
         Key(f, "PARTNO") + " = ' || quote_literal(" + lower_first +
         " || lpad((1 + (i * 37) % 10000)::text, 5, '0')) INTO n; "
         "EXECUTE 'Select count(*) From STKTRANDT Where " +
         Key(f, "TRANNO") + " = ' || quote_literal(" + t_first +
         " || lpad(((i * 13) % 10000)::text, 7, '0')) INTO n; "
         "END LOOP; END $$";
}

// The best figure of each measure over the rounds so far.
struct Figures {
  double insert_us = 1e300, heap_us = 1e300, join_ms = 1e300, group_ms = 1e300, lookup_us = 1e300, server_us = 1e300;
  int join_rows = 0, group_rows = 0;
};

double Seconds(const std::function<void()>& f) { return erp::bench::Best(1, f); }

// One round of every measure on the way's database.
void MeasureRound(PGconn* c, Form s, int round, Figures& f) {
  f.insert_us = std::min(f.insert_us, InsertSeconds(c, "STKTRANDT", 2 * round) / 60000 * 1e6);
  f.heap_us = std::min(f.heap_us, InsertSeconds(c, "STKTRANDT_HEAP", 2 * round + 1) / 60000 * 1e6);
  for (int k = 0; k < 2; ++k) {
    f.join_ms = std::min(f.join_ms, Seconds([&] { f.join_rows = PQntuples(Query(c, JoinGroupSql(s)).get()); }) * 1e3);
    f.group_ms = std::min(f.group_ms, Seconds([&] { f.group_rows = PQntuples(Query(c, GroupSql(s)).get()); }) * 1e3);
  }
  const double lookups = Seconds([&] {
    for (int i = 0; i < 1000; ++i) {
      const std::string part = PartNo(1 + (i * 37) % 10000, (round + i) % 2);
      Query(c, "Select * From PARTS Where " + Key(s, "PARTNO") + " = " + Lit(s, part));
      char t[16];
      std::snprintf(t, sizeof t, "%c%07d", (round + i) % 2 ? 't' : 'T', (i * 13) % 10000);
      Query(c, "Select * From STKTRANDT Where " + Key(s, "TRANNO") + " = " + Lit(s, t));
    }
  });
  f.lookup_us = std::min(f.lookup_us, lookups / 2000 * 1e6);
  f.server_us = std::min(f.server_us, Seconds([&] { Query(c, ServerLookupSql(s)); }) / 20000 * 1e6);
}

// One check of the folding rule: a statement over a small table and the
// answer the rule gives.
struct Check {
  const char* what;
  std::string got, want;
};

std::string Cell(PGconn* c, const std::string& sql) {
  auto r = Query(c, sql);
  std::string out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out += (i ? " " : "") + std::string(PQgetvalue(r.get(), i, 0));
  return out;
}

// The rule's checks against the way's tables, with its statements written
// in form `f`.
std::vector<Check> RuleChecks(PGconn* c, const Way& w, Form f) {
  static const char* kTables[] = {"KC", "GC", "OC", "UC"};
  for (const char* t : kTables) Query(c, std::string("DROP TABLE IF EXISTS ") + t);
  const std::string k = TextColumn(w, "K", true);
  Query(c, "CREATE TABLE KC (" + k + ")");
  Query(c, "CREATE TABLE GC (" + k + ")");
  Query(c, "CREATE TABLE OC (" + k + ")");
  CreateKeyed(c, w, "UC", k);
  Query(c, "INSERT INTO KC (K) VALUES ('D1'), ('Ä'), ('Σ'), ('ß'), ('Ａ')");
  Query(c, "INSERT INTO GC (K) VALUES ('P1'), ('p1'), ('Ä'), ('ä'), ('Σ'), ('σ'), ('ß'), ('SS')");
  Query(c, "INSERT INTO OC (K) VALUES ('éb'), ('Éc'), ('aa'), ('Éa'), ('_x'), ('Ab')");
  const auto count = [&](const std::string& op, const std::string& literal) {
    try {
      return Cell(c, "Select count(*) From KC Where " + Key(f, "K") + " " + op + " " + Lit(f, literal));
    } catch (const std::exception& e) {
      std::string m = e.what();
      return "error: " + m.substr(0, m.find('\n'));
    }
  };
  const auto unique = [&](const char* first, const char* second) {
    Query(c, "DELETE FROM UC");
    Query(c, std::string("INSERT INTO UC (K) VALUES ('") + first + "')");
    return ErrorOf(c, std::string("INSERT INTO UC (K) VALUES ('") + second + "')").empty() ? "accepted" : "rejected";
  };
  return {
      {"'D1' = 'd1'", count("=", "d1"), "1"},
      {"'Ä' <> 'ä'", count("=", "ä"), "0"},
      {"'Σ' <> 'σ'", count("=", "σ"), "0"},
      {"'ß' <> 'SS'", count("=", "SS"), "0"},
      {"'Ａ' <> 'ａ'", count("=", "ａ"), "0"},
      {"'D1' LIKE 'd%'", count("LIKE", "d%"), "1"},
      {"'Ä' NOT LIKE 'ä%'", count("LIKE", "ä%"), "0"},
      {"GROUP BY: P1/p1 one group, Ä/ä Σ/σ ß/SS apart",
       Cell(c, "Select count(*) From (Select " + Key(f, "K") + " From GC Group By " + Key(f, "K") + ") g"), "7"},
      {"ORDER BY folded bytes", Cell(c, "Select K From OC Order By " + Key(f, "K")), "_x aa Ab Éa Éc éb"},
      {"unique key: p1 beside P1", unique("P1", "p1"), "rejected"},
      {"unique key: ä beside Ä", unique("Ä", "ä"), "accepted"},
  };
}

// "ok", or the checks that break the rule with what the server gave.
std::string Verdict(const std::vector<Check>& checks) {
  std::string out;
  for (const auto& ch : checks)
    if (ch.got != ch.want) out += std::string(out.empty() ? "" : "; ") + ch.what + " gives " + ch.got;
  return out.empty() ? "keeps the rule" : out;
}

}  // namespace

// A way's database while the program measures it.
struct Subject {
  const Way* way;
  std::string database;
  erp::test::detail::PgConn conn;
  std::string failure;  // why the way could not be built
  Figures figures;
};

int main(int argc, char** argv) {
  const int rounds = erp::bench::CountArg(argc, argv, 1, 5, "[rounds]");
  if (!erp::test::PgServerConninfo()) {
    std::fprintf(stderr, "citext_bench: ERP_TEST_PG is not set (run it under scripts/with-postgres.sh)\n");
    return 0;
  }
  std::vector<Subject> subjects;
  int status = 0;
  try {
    for (const auto& w : Ways()) {
      Subject& s = subjects.emplace_back();
      s.way = &w;
      s.database = erp::bench::BenchDatabaseName("citext") + "_" + std::to_string(subjects.size());
      PgExec(PgConnect().get(), "CREATE DATABASE " + s.database + " TEMPLATE template0 LC_CTYPE '" + w.ctype + "'");
      s.conn = PgConnect(s.database);
      Query(s.conn.get(), "CREATE EXTENSION IF NOT EXISTS citext");
      s.failure = w.setup ? ErrorOf(s.conn.get(), w.setup) : "";
      if (s.failure.empty()) CreateTables(s.conn.get(), w);
    }
    // The rounds visit every way in turn, so that a busy spell of the
    // machine falls on all of them alike.
    for (int r = 0; r < rounds; ++r)
      for (auto& s : subjects)
        if (s.failure.empty()) MeasureRound(s.conn.get(), s.way->form, r, s.figures);

    std::printf("best of %d rounds; per line: 60,000 inserts with the indexes / into the bare table; reads over "
                "200,000 lines\n",
                rounds);
    std::printf("%-42s %9s %9s %9s %10s %9s %10s %10s\n", "way", "ins µs", "bare µs", "index µs", "join+grp",
                "group", "read µs", "server µs");
    for (const auto& s : subjects) {
      const Figures& f = s.figures;
      if (!s.failure.empty())
        std::printf("%-42s not measured: %s\n", s.way->name, s.failure.c_str());
      else
        std::printf("%-42s %9.1f %9.1f %9.1f %8.0fms %7.0fms %10.0f %10.1f   (%d / %d rows)\n", s.way->name,
                    f.insert_us, f.heap_us, f.insert_us - f.heap_us, f.join_ms, f.group_ms, f.lookup_us, f.server_us,
                    f.join_rows, f.group_rows);
    }
    std::printf("\nthe folding rule:\n");
    for (const auto& s : subjects) {
      if (!s.failure.empty()) continue;
      std::string verdict = "statements as written: " + Verdict(RuleChecks(s.conn.get(), *s.way, Form::Type));
      if (s.way->form != Form::Type)
        verdict += "; rewritten: " + Verdict(RuleChecks(s.conn.get(), *s.way, s.way->form));
      std::printf("  %s: %s\n", s.way->name, verdict.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citext_bench: %s\n", e.what());
    status = 1;
  }
  for (auto& s : subjects) {
    s.conn.reset();
    PgExec(PgConnect().get(), "DROP DATABASE IF EXISTS " + s.database + " WITH (FORCE)");
  }
  return status;
}
