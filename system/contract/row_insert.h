// The INSERT of a row that a class writes itself from the current row of a
// query (a copied order line, a material-list row rebuilt from a
// requirement): the statement's head up to "VALUES(", the literal of the
// target key, the literal of each column taken from the query, in the
// declared order, then the caller's tail (its audit values and the closing
// parenthesis), which each class stamps as it always has.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "erp/data/recordset.h"
#include "row_values.h"

namespace erp::contract {

// How a column of the query is written (row_values.h).
enum class Literal {
  Text,        // TextValue: Null as ''
  TextOrNull,  // TextOrNullValue
  Number,      // NumberValue: Null as Null
};

struct CopiedColumn {
  const char* name;
  Literal as;
};

class RowInsert {
 public:
  // Looks the columns up on `rs`: a column the query lacks fails here.
  RowInsert(data::Recordset& rs, std::string head, const std::vector<CopiedColumn>& columns)
      : head_(std::move(head)) {
    for (const auto& c : columns) fields_.push_back({&rs.Field(c.name), c.as});
  }

  // The statement for the query's current row.
  std::string Of(const std::string& key_literal, const std::string& tail) const {
    std::string sql = head_ + key_literal;
    for (const auto& [field, as] : fields_) {
      const Variant& v = field->Value();
      sql += ',';
      sql += as == Literal::Text ? TextValue(v) : as == Literal::TextOrNull ? TextOrNullValue(v) : NumberValue(v);
    }
    return sql + tail;
  }

 private:
  std::string head_;
  std::vector<std::pair<data::Field*, Literal>> fields_;
};

}  // namespace erp::contract
