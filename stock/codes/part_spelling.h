// The master rows of the parts that generated balance lines name. The
// database compares part numbers without regard to case, so the rows of one
// part may carry several spellings ('P1', 'p1'); the line of the part is
// spelled as the part master (PARTS.PARTNO) spells it, and as the rows spell
// it only for a part without a master row. Both backends so write the same
// text. The valued balance also takes each part's material type and costing
// method from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/business_object.h"
#include "contract/key.h"

namespace erp::hodrin {

class PartSpelling {
 public:
  struct Master {
    std::string partno;              // as PARTS spells it
    int32_t mtype = 0, price_type = 0;  // MTYPESN, PRICETYPESN (0 when Null)
  };

  // Looks up the master row of every part in `parts`, a few hundred parts
  // per query.
  PartSpelling(contract::BusinessObject::Op& op, const std::vector<std::string>& parts);

  // The master spelling of `part`, or `part` itself when PARTS has no row.
  const std::string& Of(const std::string& part) const {
    auto it = master_.find(part);
    return it == master_.end() ? part : it->second.partno;
  }
  // The master row of `part`, or null when PARTS has none.
  const Master* Find(const std::string& part) const {
    auto it = master_.find(part);
    return it == master_.end() ? nullptr : &it->second;
  }

 private:
  contract::KeyMap<Master> master_;
};

}  // namespace erp::hodrin
