// The SQL that makes a PostgreSQL database speak the system's SQL: the
// case-insensitive text type of the text columns, the Jet functions that
// statements call, and LIKE on number and date columns, which Jet evaluates
// on the value's text (the find dialog writes "QTY Like '%0%'" and
// "ORDERDT Like '2006/11/13'"). The translation turns LIKE into ILIKE, so
// the operators defined here are the ILIKE ones. Every statement can run
// again on a database that has it already.
//
// The statements pass through the data layer's translation when `erp init`
// runs them, so function bodies are plain quoted literals (which the
// translation leaves alone) and no statement holds a ';' outside one.
#include "erp/data/pg_setup.h"

#include "erp/vb.h"

namespace erp::data {

namespace {

struct Function {
  const char* signature;  // name, arguments and RETURNS
  const char* body;       // one SELECT
};

// Functions over the value's text, and the Jet functions; a call such as
// YEAR(x) is renamed erp_year(x) by the translation, which also keeps clear
// of PostgreSQL's keywords (ISNULL, INT) and of its same-named functions.
const Function kFunctions[] = {
    // The text of a number and of a date as VB writes them: 15 significant
    // digits without trailing zeros; "YYYY/MM/DD", with " HH:MM:SS" when
    // the time is not midnight.
    {"erp_number_text(double precision) RETURNS text", "SELECT trim_scale($1::numeric)::text"},
    {"erp_date_text(timestamp) RETURNS text",
     "SELECT CASE WHEN $1 = date_trunc('day', $1) THEN to_char($1, 'YYYY/MM/DD') "
     "ELSE to_char($1, 'YYYY/MM/DD HH24:MI:SS') END"},
    // LIKE on numbers and dates: the value's text against the pattern.
    {"erp_like(double precision, text) RETURNS boolean", "SELECT erp_number_text($1) ILIKE $2"},
    {"erp_not_like(double precision, text) RETURNS boolean", "SELECT erp_number_text($1) NOT ILIKE $2"},
    {"erp_like(timestamp, text) RETURNS boolean", "SELECT erp_date_text($1) ILIKE $2"},
    {"erp_not_like(timestamp, text) RETURNS boolean", "SELECT erp_date_text($1) NOT ILIKE $2"},
    {"erp_year(timestamp) RETURNS integer", "SELECT extract(year FROM $1)::integer"},
    {"erp_month(timestamp) RETURNS integer", "SELECT extract(month FROM $1)::integer"},
    {"erp_day(timestamp) RETURNS integer", "SELECT extract(day FROM $1)::integer"},
    {"erp_hour(timestamp) RETURNS integer", "SELECT extract(hour FROM $1)::integer"},
    {"erp_minute(timestamp) RETURNS integer", "SELECT extract(minute FROM $1)::integer"},
    {"erp_second(timestamp) RETURNS integer", "SELECT floor(extract(second FROM $1))::integer"},
    // Jet's IsNull(x) tests; SQL Server's ISNULL(x, y) replaces.
    {"erp_isnull(anyelement) RETURNS boolean", "SELECT $1 IS NULL"},
    {"erp_isnull(anycompatible, anycompatible) RETURNS anycompatible", "SELECT COALESCE($1, $2)"},
    {"erp_nz(text) RETURNS text", "SELECT COALESCE($1, '')"},
    {"erp_nz(double precision) RETURNS double precision", "SELECT COALESCE($1, 0)"},
    {"erp_nz(anycompatible, anycompatible) RETURNS anycompatible", "SELECT COALESCE($1, $2)"},
    {"erp_len(text) RETURNS integer", "SELECT length($1)"},
    {"erp_len(double precision) RETURNS integer", "SELECT length(erp_number_text($1))"},
    {"erp_left(text, double precision) RETURNS text", "SELECT left($1, greatest(round($2), 0)::integer)"},
    {"erp_right(text, double precision) RETURNS text", "SELECT right($1, greatest(round($2), 0)::integer)"},
    {"erp_mid(text, double precision) RETURNS text", "SELECT substr($1, round($2)::integer)"},
    {"erp_mid(text, double precision, double precision) RETURNS text",
     "SELECT substr($1, round($2)::integer, greatest(round($3), 0)::integer)"},
    {"erp_ucase(text) RETURNS text", "SELECT upper($1)"},
    {"erp_lcase(text) RETURNS text", "SELECT lower($1)"},
    {"erp_cstr(text) RETURNS text", "SELECT $1"},
    {"erp_cstr(double precision) RETURNS text", "SELECT erp_number_text($1)"},
    {"erp_cstr(timestamp) RETURNS text", "SELECT erp_date_text($1)"},
    {"erp_cstr(boolean) RETURNS text", "SELECT CASE WHEN $1 THEN 'True' ELSE 'False' END"},
    {"erp_cdbl(double precision) RETURNS double precision", "SELECT $1"},
    {"erp_cdbl(text) RETURNS double precision", "SELECT $1::double precision"},
    // Casting a double to an integer rounds half to even, as VB's CLng and CInt.
    {"erp_clng(double precision) RETURNS integer", "SELECT $1::integer"},
    {"erp_clng(text) RETURNS integer", "SELECT $1::double precision::integer"},
    {"erp_cint(double precision) RETURNS smallint", "SELECT $1::smallint"},
    {"erp_cint(text) RETURNS smallint", "SELECT $1::double precision::smallint"},
    {"erp_cdate(timestamp) RETURNS timestamp", "SELECT $1"},
    {"erp_cdate(text) RETURNS timestamp", "SELECT $1::timestamp"},
    {"erp_int(double precision) RETURNS double precision", "SELECT floor($1)"},
    {"erp_fix(double precision) RETURNS double precision", "SELECT trunc($1)"},
    {"erp_now() RETURNS timestamp", "SELECT date_trunc('second', clock_timestamp()::timestamp)"},
    {"erp_getdate() RETURNS timestamp", "SELECT date_trunc('second', clock_timestamp()::timestamp)"},
    {"erp_date() RETURNS timestamp", "SELECT date_trunc('day', clock_timestamp()::timestamp)"},
    // Intervals as VB's DateAdd and DateDiff know them; the count is cut to
    // a whole number, months end on the month's last day when they must.
    {"erp_dateadd(text, double precision, timestamp) RETURNS timestamp",
     "SELECT $3 + CASE lower($1) "
     "WHEN 'yyyy' THEN make_interval(years => trunc($2)::integer) "
     "WHEN 'q' THEN make_interval(months => 3 * trunc($2)::integer) "
     "WHEN 'm' THEN make_interval(months => trunc($2)::integer) "
     "WHEN 'd' THEN make_interval(days => trunc($2)::integer) "
     "WHEN 'y' THEN make_interval(days => trunc($2)::integer) "
     "WHEN 'w' THEN make_interval(days => trunc($2)::integer) "
     "WHEN 'ww' THEN make_interval(days => 7 * trunc($2)::integer) "
     "WHEN 'h' THEN make_interval(hours => trunc($2)::integer) "
     "WHEN 'n' THEN make_interval(mins => trunc($2)::integer) "
     "WHEN 's' THEN make_interval(secs => trunc($2)) END"},
    // Boundaries crossed between the two dates; "ww" counts Sundays.
    {"erp_datediff(text, timestamp, timestamp) RETURNS bigint",
     "SELECT CASE lower($1) "
     "WHEN 'yyyy' THEN extract(year FROM $3)::bigint - extract(year FROM $2)::bigint "
     "WHEN 'q' THEN (extract(year FROM $3)::bigint * 4 + extract(quarter FROM $3)::bigint) "
     "- (extract(year FROM $2)::bigint * 4 + extract(quarter FROM $2)::bigint) "
     "WHEN 'm' THEN (extract(year FROM $3)::bigint * 12 + extract(month FROM $3)::bigint) "
     "- (extract(year FROM $2)::bigint * 12 + extract(month FROM $2)::bigint) "
     "WHEN 'd' THEN ($3::date - $2::date)::bigint "
     "WHEN 'y' THEN ($3::date - $2::date)::bigint "
     "WHEN 'w' THEN (($3::date - $2::date) / 7)::bigint "
     "WHEN 'ww' THEN ((($3::date - extract(dow FROM $3)::integer) "
     "- ($2::date - extract(dow FROM $2)::integer)) / 7)::bigint "
     "WHEN 'h' THEN (floor(extract(epoch FROM $3) / 3600) - floor(extract(epoch FROM $2) / 3600))::bigint "
     "WHEN 'n' THEN (floor(extract(epoch FROM $3) / 60) - floor(extract(epoch FROM $2) / 60))::bigint "
     "WHEN 's' THEN trunc(extract(epoch FROM $3) - extract(epoch FROM $2))::bigint END"},
};

// CREATE OPERATOR has no IF NOT EXISTS: an existing operator is kept.
std::string CreateOperator(const std::string& op, const std::string& left, const std::string& function,
                           const std::string& negator) {
  return "DO " + vb::Quote("BEGIN CREATE OPERATOR " + op + " (LEFTARG = " + left +
                           ", RIGHTARG = text, FUNCTION = " + function + ", NEGATOR = " + negator +
                           "); EXCEPTION WHEN duplicate_function THEN NULL; END");
}

}  // namespace

std::vector<std::string> PostgresSetupSql() {
  std::vector<std::string> sql = {"CREATE EXTENSION IF NOT EXISTS citext"};
  for (const Function& f : kFunctions) {
    std::string body = f.body;
    // The clock changes between calls; the others may read session
    // settings (DateStyle) but nothing else.
    const char* volatility = body.find("clock_timestamp") != std::string::npos ? "VOLATILE" : "STABLE";
    sql.push_back(std::string("CREATE OR REPLACE FUNCTION ") + f.signature + " LANGUAGE sql " + volatility +
                  " AS " + vb::Quote(body));
  }
  // Only text patterns: an operator taking a number on the right would be
  // chosen for "QTY Like '%'" as well. The translation quotes "QTY Like 5".
  for (const char* left : {"double precision", "timestamp"}) {
    sql.push_back(CreateOperator("~~*", left, "erp_like", "!~~*"));
    sql.push_back(CreateOperator("!~~*", left, "erp_not_like", "~~*"));
  }
  return sql;
}

}  // namespace erp::data
