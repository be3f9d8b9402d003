// CSystem.GetTableKeyID: the next key of a TABLEKEY series for the callers
// that generate rows (the part master's routing copy, the stock count's
// difference posting, the month-end close), with the service's status
// result and error reporting.
#pragma once

#include <cstdint>
#include <string>

#include "erp/object.h"

namespace erp::kernwal {

class CSystem;

enum KeyMsg : int32_t {
  kMsgNoKeySeries = 10000006,   // "Can't retrieve key serial!"
  kMsgClockError = 20000001,    // "System time is error,please correct it." (reads back as 20000000)
};

// 100 with the key in `key`, or 0 with `key` empty and the error state set:
// 10000006 when the series does not exist, 20000001 when the call names a
// period before the series' current one, or the run-time error.
float GetTableKeyID(CSystem& s, const std::string& table, const std::string& field, std::string& key,
                    int16_t year = 0, int16_t month = 0, int16_t day = 0);

void DescribeKeyNumbering(ClassBuilder<CSystem>& b);

}  // namespace erp::kernwal
