// The whole-piece test of units of measure: a unit counts whole pieces when
// its UNITS row holds INDIVI 1. The order requirement object answers it one
// unit a statement; a requirement or report that rounds many rows reads the
// flags of all its units in one statement here instead. Both use the same
// reading of INDIVI, so the set read answers every unit as the per-unit
// test does, a unit without a row included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contract/key.h"
#include "erp/data/connection.h"
#include "erp/variant.h"

namespace erp::contract {

// 1 when a UNITS row's INDIVI says whole pieces (the number 1), else 0.
int32_t WholePieceFlag(const Variant& indivi);

// The flag of each of `units`, read by one statement on `cn` (none for no
// units); a unit without a UNITS row is 0. Units are matched as the
// database compares them, letter case aside.
KeyMap<int32_t> WholePieceUnits(const std::vector<std::string>& units, const std::shared_ptr<data::Connection>& cn);

}  // namespace erp::contract
