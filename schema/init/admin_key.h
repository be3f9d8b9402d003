// The built-in administrator's key: the user row (USERALL.HDUSERID) that
// `erp init` writes when it sets up an administrator, and that the full
// database wipe keeps with its rights. One constant below both, so that
// both always name the same row.
#pragma once

namespace erp::dbinit {

inline constexpr const char* kDefaultAdminKey = "W1715892388463212314";

}  // namespace erp::dbinit
