// Rows that mark a row of another table while they exist: the replacement
// parts of a BOM line mark the line (ASSMBOM.RPLSTATUS), the
// cross-references of a part mark the part (PARTS.REFSTATUS). Insert writes
// the row and the mark in one transaction; Delete removes the row and, when
// no row is left for the marked row, clears the mark in the same
// transaction. An error inside either transaction rolls it back.
#pragma once

#include <string>
#include <vector>

#include "contract/table_class.h"

namespace erp::brisel {

// Statements with "{0}", "{1}" ... for the keys (see contract::Fill).
struct MarkDef {
  std::string must_exist;    // Insert: a query that must find a row, else 10000003; empty: none
  std::string mark;          // Insert: sets the mark after the INSERT
  std::string delete_owner;  // Delete: the owner query
  std::string remove;        // Delete: the row's DELETE
  std::string remaining;     // Delete: the rows that keep the mark
  std::string unmark;        // Delete: clears the mark when none remain
};

// Insert: count check, insert right (10000016 when refused), the existence
// query, the duplicate test (10000004) with `def.exists` as column template,
// then the INSERT and the mark.
Variant MarkedInsert(contract::BusinessObject& bo, const contract::TableDef& def, const MarkDef& marks,
                     const std::vector<Variant>& keys, const Variant& names, const Variant& values);

// Delete: delete right or the owner rule, then the DELETE and the mark.
Variant MarkedDelete(contract::BusinessObject& bo, const contract::TableDef& def, const MarkDef& marks,
                     const std::vector<Variant>& keys);

}  // namespace erp::brisel
