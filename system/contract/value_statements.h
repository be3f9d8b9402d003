// The UPDATE and INSERT statements that the contract writes itself, by each
// value's own type, for the classes that declare Statements::ByValueType
// (the week-years): numbers bare, a text that reads as a date as a date
// literal only when its column is a date column, Null, and everything else
// as a text literal. The client's names are checked as plain or bracketed
// column names and looked up in the table's column template.
#pragma once

#include <string>
#include <vector>

#include "erp/data/recordset.h"
#include "erp/variant.h"

namespace erp::contract {

struct ClientColumn {
  std::string name;  // as the client gave it, checked
  bool date = false;
};

// The client's columns: each name checked as a column name (raising for
// one that is none) and its declared type looked up in the open template.
std::vector<ClientColumn> ClientColumns(const Variant& names, data::Recordset& columns);

// "Update T Set A=5,B='x' " (the caller appends its WHERE clause).
std::string UpdateByValueType(const std::string& table, const std::vector<ClientColumn>& columns,
                              const Variant& values, const std::string& database_kind);
// "Insert Into T (A,B) Values(5,'x')"
std::string InsertByValueType(const std::string& table, const std::vector<ClientColumn>& columns,
                              const Variant& values, const std::string& database_kind);

// A value as the statements write it (without the "=" of an Update).
std::string ValueByType(const Variant& v, const std::string& database_kind, bool date_column);

}  // namespace erp::contract
