// The keys of the run's inputs read once: part and document numbers that
// stand for a statement's comparison compare as the database compares them
// (contract/key.h), alone or as (document header, part row) pairs. Lookups
// that stand for CSystem.HalfFind or for the wanted part compare exactly
// and keep plain string keys.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "contract/key.h"

namespace erp::gantor::mrp {

using contract::KeyMap;

using DocPart = std::pair<std::string, std::string>;  // (document header, part row)

struct DocPartLess {
  bool operator()(const DocPart& a, const DocPart& b) const {
    const int c = contract::KeyCompare(a.first, b.first);
    return c != 0 ? c < 0 : contract::KeyCompare(a.second, b.second) < 0;
  }
};

template <class V>
using DocPartMap = std::map<DocPart, V, DocPartLess>;

}  // namespace erp::gantor::mrp
