// The copy of a part's lists into another part: BOM lines, routing steps,
// notes and QC-standard notes, as the new part's Insert and the imports
// write them. Runs on the operation's connection inside its transaction,
// one statement per row. A row that cannot be copied ends the copy with its
// error, so that the caller's transaction is never committed: a BOM line
// that would nest reports 10000015 (all lines are checked before the first
// is written), a route number that cannot be drawn the key numbering's
// error, anything else its run-time or database error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../bom/nesting.h"
#include "contract/business_object.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"

namespace erp::brisel {

// The lists of a part that the copy and the imports carry over.
enum class PartList { Bom, Routing, Notes, QcStandards };

// The rows of the source part's list that the target part lacks: BOM lines
// by component; with `by_sn` the other lists by SN as well (the imports),
// without it every row (the copy into a new part).
std::string SourceQuery(PartList list, const Variant& to_part, const Variant& from_part, bool by_sn);

class ListCopy {
 public:
  // target: the part receiving the rows; adder: the user stamped into
  // ADDBY and EDITBY.
  ListCopy(contract::BusinessObject& owner, std::shared_ptr<data::Connection> cn, std::string target,
           const std::string& adder);

  // Copies every row of `source`, a static query of the list's own table.
  void Rows(PartList list, data::Recordset& source);

 private:
  void BomLines(data::Recordset& source);
  void RouteSteps(data::Recordset& source);
  void Notes(const char* table, data::Recordset& source);
  // The current date and time as a date literal of the object's database kind.
  std::string Now() const;
  // The next route number of the "PROUTES"/"ROUTENO" series.
  std::string DrawRouteNo();
  void Run(const std::string& sql);

  contract::BusinessObject& owner_;
  std::shared_ptr<data::Connection> cn_;
  std::string target_;        // as a text literal
  std::string adder_;         // as a text literal
  NestingWalk nesting_;
};

}  // namespace erp::brisel
