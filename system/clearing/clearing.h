// CSystem.ClearDB: the history purge (mode 1) deletes documents and stock
// movements older than a closing date; every other mode wipes nearly the
// whole database, keeping the company information, the log, the built-in
// administrator with its rights, and the key series reset to their first
// serial. Either runs in one transaction: all of it or none.
#pragma once

#include <cstdint>
#include <string>

#include "clearing/admin.h"
#include "erp/object.h"
#include "erp/variant.h"

namespace erp::kernwal {

class CSystem;

// True when every statement ran and the transaction was committed; False
// with the error state set otherwise (nothing deleted). `close_date` is
// replaced by the date literal built from it. The purge needs a close date
// that reads as a date; the wipe does not use it. `admin_key` names the
// user row the wipe keeps.
bool ClearDB(CSystem& s, int16_t mode, Variant& close_date, const std::string& admin_key = kDefaultAdminKey);

void DescribeClearing(ClassBuilder<CSystem>& b);

}  // namespace erp::kernwal
