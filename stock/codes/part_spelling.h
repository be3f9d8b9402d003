// The spelling that a generated balance line gives its part. The database
// compares part numbers without regard to case, so the rows of one part may
// carry several spellings ('P1', 'p1'); the line of the part is spelled as
// the part master (PARTS.PARTNO) spells it, and as the rows spell it only
// for a part without a master row. Both backends so write the same text.
#pragma once

#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"

namespace erp::hodrin {

class PartSpelling {
 public:
  // Looks up the master spelling of every part in `parts`, a few hundred
  // parts per query.
  PartSpelling(contract::BusinessObject::Op& op, const std::vector<std::string>& parts);

  // The master spelling of `part`, or `part` itself when PARTS has no row.
  const std::string& Of(const std::string& part) const {
    auto it = master_.find(part);
    return it == master_.end() ? part : it->second;
  }

 private:
  contract::KeyMap<std::string> master_;
};

}  // namespace erp::hodrin
