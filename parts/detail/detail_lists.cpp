// The tables and program codes of a part's detail lists.
#include "detail_lists.h"

namespace erp::brisel {

// The definition is built on the first call and shared by all later ones, so the returned
// reference stays valid.
const contract::SnClassDef& CPRoutes::Def() {
  static const contract::SnClassDef d =
      contract::SnClassDef::Standard("CPRoutes", "PROUTES", "PARTNO", "ENG003ROUTE");
  return d;
}

const contract::SnClassDef& CPartsNote::Def() {
  static const contract::SnClassDef d =
      contract::SnClassDef::Standard("CPartsNote", "PARTSNOTE", "PARTNO", "ENG001PARTP");
  return d;
}

// Differs from the CPartsNote definition only in class name and table; key column and program code
// are the same.
const contract::SnClassDef& CPARTQCNOTE::Def() {
  static const contract::SnClassDef d =
      contract::SnClassDef::Standard("CPARTQCNOTE", "PARTQCNOTE", "PARTNO", "ENG001PARTP");
  return d;
}

}  // namespace erp::brisel
