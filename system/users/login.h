// CSystem's sign-on members: Login checks a login name and password against
// USERALL; EnSecret turns a password into the text that USERALL.PSW stores
// (a salted Argon2id hash); UnSecret turns an old enciphered PSW text back
// into its password (a hash cannot be turned back and is refused).
#pragma once

#include <cstdint>
#include <string>

#include "erp/object.h"

namespace erp::kernwal {

class CSystem;

enum LoginMsg : int32_t {
  kMsgLoginRefused = 10000013,  // "User not passed,please check UserID or password!"
};

// The login name as USERALL holds it, or the empty text with 10000013 (no
// such user, a wrong password, no password stored) or the run-time error.
// The login name is trimmed; the password is compared as given.
std::string Login(CSystem& s, const std::string& user_id, const std::string& password);

// 100 with `text` replaced by the hash of the password (trimmed); 0 with
// `text` and the error state unchanged for an empty or all-blank password,
// or 0 with the error state set when hashing fails.
float EnSecret(CSystem& s, std::string& text);

// 100 with `text` replaced by the password of an old enciphered text; 0 with
// `text` unchanged: silently for a text too short to be enciphered, with the
// error state set for a malformed text or a hash.
float UnSecret(CSystem& s, std::string& text);

// Login, EnSecret, UnSecret, in interface order.
void DescribeLogin(ClassBuilder<CSystem>& b);

}  // namespace erp::kernwal
