// The built-in administrator: the user row (USERALL.HDUSERID) that the full
// database wipe keeps, with its rights, and that `erp init` writes when it
// sets up an administrator. One constant, so both always name the same row.
#pragma once

namespace erp::kernwal {

inline constexpr const char* kDefaultAdminKey = "W1715892388463212314";

}  // namespace erp::kernwal
