// libpq results in the PostgreSQL backend: the owner that clears one, the
// test of a failed one, and the conversion into the data layer's ResultSet:
// column names as the business code spells them (upper case), ADO type codes
// and sizes from the type OIDs (known on empty results too), and values of
// the Variant kinds that those types have in the ADO model.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "erp/data/backend.h"

namespace erp::data::pg {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
// A libpq result, cleared when the owner ends.
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server refused the statement, or its answer could not be read.
inline bool Failed(const PGresult* r) {
  auto st = PQresultStatus(r);
  return st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR;
}

// What the backend needs to know of one database's catalog: the names of
// the types without a fixed OID (citext comes from an extension), and the
// table and column that a result column was read from. Shared by all the
// sessions of one pool; looked up on the asking session's connection once.
class Catalog {
 public:
  struct Source {
    std::string table, column;
  };
  std::string TypeName(PGconn* conn, Oid type);
  Source ColumnSource(PGconn* conn, Oid table, int column);
  // Looks up, in one query each, whatever the result's columns need.
  void Prefetch(PGconn* conn, const PGresult* res);

 private:
  std::mutex mutex_;
  std::map<Oid, std::string> types_;
  std::map<std::pair<Oid, int>, Source> columns_;
  std::map<Oid, bool> tables_seen_;
};

ResultSet ToResultSet(PGconn* conn, const PGresult* res, Catalog& catalog);

}  // namespace erp::data::pg
