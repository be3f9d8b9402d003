// The component need of an assembly: how much of a wanted part a quantity
// of the assembly takes, over every level of its bill of material, each
// line's quantity being q x ENGQTY x (1 + WSRATE) / URATE and a part met in
// several branches counted in each. The BOM rows are read once per object,
// a level at a time (one query per level and per few hundred assemblies),
// and kept; the walk itself runs in memory on an explicit stack in the order
// of the lines as read, so a deep structure needs no deep native recursion,
// and a structure that contains itself ends with error 10000015 naming the
// path. Assemblies are found as the statement's condition on ASSMNO finds
// them, without regard to case; the wanted part is matched exactly, case
// included, as the explosion compares it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contract/key.h"
#include "erp/variant.h"

namespace erp::data { class Connection; }

namespace erp::hodrin {

class BomNeed {
 public:
  explicit BomNeed(std::shared_ptr<data::Connection> cn) : cn_(std::move(cn)) {}

  // The need of `wanted` for `qty` of `assembly` (0 for a part without BOM
  // lines). Raises the run-time error of a Null number, a zero URATE or a
  // database error, and 10000015 for a loop.
  double Need(const std::string& assembly, const std::string& wanted, double qty);

  // ASSMBOM queries run so far.
  int queries() const { return queries_; }

 private:
  struct Line {
    std::string part;
    Variant engqty, wsrate, urate;
  };
  // Reads the rows of every assembly reachable from `assembly` through
  // components other than `wanted` that are not read yet.
  void Load(const std::string& assembly, const std::string& wanted);
  const std::vector<Line>& Lines(const std::string& assembly) const;

  std::shared_ptr<data::Connection> cn_;
  contract::KeyMap<std::vector<Line>> lines_;  // every assembly read, rows or none
  int queries_ = 0;
};

}  // namespace erp::hodrin
