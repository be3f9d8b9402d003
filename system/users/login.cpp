// Login and the password texts. A stored PSW is a hash (written by EnSecret
// and `erp init`), an old enciphered text, a short text kept as it is, or
// empty. Every login, found or not, does the work of one hash check, so a
// refusal takes as long whether or not the login name exists. No password
// enters an error text.
#include "users/login.h"

#include <memory>
#include <optional>

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "password_hash.h"
#include "services/system.h"
#include "services/trap.h"
#include "users/legacy_cipher.h"

namespace erp::kernwal {
namespace {

constexpr int32_t kErrNotEnciphered = kErrInvalidCall;

// The password a stored text that is not a hash stands for: an old
// enciphered text deciphered, any other text as it is.
std::string PlainPassword(const std::string& stored) {
  std::string password;
  return legacy::Decipher(stored, password) == legacy::Outcome::Deciphered ? password : stored;
}

// Whether the password matches what PSW holds (Null: no password can match).
bool Matches(const Variant& psw, const std::string& password) {
  if (psw.IsNull() || psw.IsEmpty()) {
    pwhash::Verify("", password);
    return false;
  }
  const std::string stored = vb::Trim(psw.ToString());
  if (pwhash::IsHash(stored)) return pwhash::Verify(stored, password);
  pwhash::Verify(stored, password);  // the same work as a hash check
  return PlainPassword(stored) == password;
}

// An argument as text; an unreadable one (Null, an object, left out) is
// reported as the member's failure instead of being raised.
std::optional<std::string> TextArg(CSystem& s, Args& a, size_t i) {
  try {
    return a[i].ToString();
  } catch (const RuntimeError& e) {
    s.error_state().Set(e);
    return std::nullopt;
  }
}

}  // namespace

std::string Login(CSystem& s, const std::string& user_id, const std::string& password) {
  ErrState& err = s.error_state();
  err.Clear();
  const std::string name = vb::Trim(user_id);
  return Trap(err, std::string(), [&] {
    s.EnsureCatalogs();
    auto cn = std::make_shared<data::Connection>();
    cn->Open(s.connection_string(), "", "", -1);
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseServer);
    rs->Open(Variant("Select * from USERALL Where USERID=" + vb::Quote(name)), Variant(cn), data::adOpenStatic,
             data::adLockReadOnly, -1);
    Variant psw = kNull;
    std::string login;
    const bool found = !rs->EOF();
    if (found) {
      psw = rs->Field("PSW").Value();
      login = rs->Field("USERID").Value().ToString();
    }
    rs->Close();
    const bool ok = Matches(psw, password) && found;
    cn->Close();
    if (ok) return login;
    err.Set(kMsgLoginRefused, s.messages()->Get("Msg10000013").ToString());
    return std::string();
  });
}

float EnSecret(CSystem& s, std::string& text) {
  return Trap(s.error_state(), 0.0f, [&] {
    const std::string password = vb::Trim(text);
    if (password.empty()) return 0.0f;
    text = pwhash::Hash(password);
    return 100.0f;
  });
}

float UnSecret(CSystem& s, std::string& text) {
  ErrState& err = s.error_state();
  return Trap(err, 0.0f, [&] {
    s.EnsureCatalogs();
    if (pwhash::IsHash(vb::Trim(text))) Raise(kErrNotEnciphered, "A password hash cannot be deciphered");
    std::string password;
    switch (legacy::Decipher(text, password)) {
      case legacy::Outcome::TooShort:
        return 0.0f;
      case legacy::Outcome::Malformed:
        Raise(kErrNotEnciphered, "The text is not an enciphered password");
      case legacy::Outcome::Deciphered:
        break;
    }
    text = std::move(password);
    return 100.0f;
  });
}

void DescribeLogin(ClassBuilder<CSystem>& b) {
  b.method("Login", [](CSystem& s, Args& a) {
    auto user = TextArg(s, a, 0);
    auto password = user ? TextArg(s, a, 1) : std::nullopt;
    return Variant(password ? Login(s, *user, *password) : std::string());
  });
  b.fails_with(Variant(""));
  // The text is written back only on success.
  auto in_place = [](float (*member)(CSystem&, std::string&)) {
    return [member](CSystem& s, Args& a) {
      auto text = TextArg(s, a, 0);
      if (!text) return Variant(0.0f);
      const float r = member(s, *text);
      if (r == 100.0f) a[0] = Variant(*text);
      return Variant(r);
    };
  };
  b.method("EnSecret", in_place(&EnSecret));
  b.fails_with(Variant(0.0f));
  b.method("UnSecret", in_place(&UnSecret));
  b.fails_with(Variant(0.0f));
}

}  // namespace erp::kernwal
