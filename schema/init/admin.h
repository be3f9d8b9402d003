// The administrator that `erp init` gives a new database: a user row under
// the built-in administrator key, with a login name, a hash of the password
// that the person running the command chose, and every right on every
// program code of the system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace erp::data { class Connection; }

namespace erp::dbinit {

// The login name of the administrator that `erp init` writes.
inline constexpr const char* kDefaultAdminLogin = "admin";

// Every program code that the libraries check rights for: the fixed codes
// of the classes and the stock transaction types, which serve as the
// program codes of their transactions.
const std::vector<std::string_view>& ProgramCodes();

// Writes the administrator (user row and rights rows) in one transaction on
// `cn`, and returns true. Writes nothing and returns false when a user with
// the key exists already. Raises erp::RuntimeError when the password is
// empty or has blanks at either end (EnSecret stores passwords without them,
// so such a password could not be set again), when another user holds the
// login name, or when the database refuses a row.
bool CreateAdministrator(data::Connection& cn, const std::string& admin_key, const std::string& login,
                         const std::string& password);

}  // namespace erp::dbinit
