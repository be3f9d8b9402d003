// Insert for the tables whose date key is read first: right after the
// prologue, before the collections are counted and the rights looked up, so
// that a value that is no date fails with 13 before any statement runs.
#pragma once

#include <vector>

#include "contract/date_literal.h"
#include "contract/table_class.h"

namespace erp::gantor {

// Replaces the table's Insert(keys..., colFieldName, colFieldValue) with one
// that reads the declared date keys first and then runs the table's Insert.
template <class T>
void DescribeDateFirstInsert(ClassBuilder<T>& b) {
  const size_t k = T::Def().keys.size();
  b.method("Insert", [k](T& o, Args& a) {
    std::vector<Variant> keys;
    for (size_t i = 0; i < k; ++i) keys.push_back(a[i]);
    const Variant dates = o.Trapped([&] {
      o.Prologue();
      for (size_t i : T::Def().date_keys) contract::DateLiteral(keys[i], o.system_database);
      return contract::kOk;
    });
    if (dates.ToDouble() != contract::kOk.ToDouble()) return dates;
    return o.Insert(keys, a[k], a[k + 1]);
  });
}

}  // namespace erp::gantor
