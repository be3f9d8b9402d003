// Rows that an operation generates, written up to 100 per statement:
// each row's values are those of the single-row statement, and a single row
// is that statement exactly. Generated balances and postings have a line per
// part; one statement per line made their time that of the round trips.
// Statements of 100 rows wrote a close's lines about a quarter faster than
// 500 on SQLite and as fast on PostgreSQL; 50 and 200 were slower on both.
#pragma once

#include <string>
#include <utility>

#include "contract/business_object.h"

namespace erp::hodrin {

class RowWriter {
 public:
  // `head` is the statement up to its column list; `values_word` "Values"
  // or "VALUES" as the statement spells it.
  RowWriter(contract::BusinessObject& bo, contract::BusinessObject::Op& op, std::string head, std::string values_word)
      : bo_(bo), op_(op), head_(std::move(head)), values_(" " + std::move(values_word) + "(") {}
  ~RowWriter() = default;
  void Add(const std::string& values) {
    sql_ += (rows_ ? ",(" : values_) + values + ")";
    if (++rows_ == kRows) Flush();
  }
  // Writes the rows added so far; call before anything reads them.
  void Flush() {
    if (rows_) bo_.Execute(op_, head_ + sql_);
    sql_.clear();
    rows_ = 0;
  }

 private:
  static constexpr int kRows = 100;
  contract::BusinessObject& bo_;
  contract::BusinessObject::Op& op_;
  std::string head_, values_, sql_;
  int rows_ = 0;
};

}  // namespace erp::hodrin
