// Stored password hashes: a salted, deliberately slow Argon2id hash in the
// text form "$argon2id$v=19$m=...,t=...,p=1$salt$hash", which holds no
// quote character and fits USERALL.PSW. The services object hashes the
// passwords that clients store and checks them at login; `erp init` hashes
// the administrator's. Raises erp::RuntimeError when hashing cannot be done.
#pragma once

#include <string>
#include <string_view>

namespace erp::pwhash {

// True when a stored text is a hash of this form (and so cannot be
// deciphered back into a password).
bool IsHash(std::string_view stored);

// A new hash of the password, with a fresh random salt: two calls on one
// password give two different texts that both verify.
std::string Hash(std::string_view password);

// True when the password matches the stored hash. Every call does the work
// of one verification: a stored text that is no hash (a login name without
// a user, a Null or an old enciphered password) is checked against a fixed
// hash of a random password instead and never matches, so the time a check
// takes does not tell what was stored.
bool Verify(std::string_view stored, std::string_view password);

}  // namespace erp::pwhash
