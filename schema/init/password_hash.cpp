// Argon2id through libsodium's crypto_pwhash_str. The limits are libsodium's
// "interactive" ones (2 passes over 64 MiB, about a tenth of a second here):
// the setting libsodium gives for online logins, slow enough that guessing
// stolen hashes offline is expensive, quick enough for a sign-on. A hash
// text records its own limits, so hashes made with other limits still verify.
#include "password_hash.h"

#include <sodium.h>

#include <array>

#include "erp/error.h"

namespace erp::pwhash {
namespace {

constexpr std::string_view kPrefix = "$argon2id$";

void Ready() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) Raise(kErrInvalidCall, "The password hashing library cannot be initialised");
}

// Made with the same limits as every new hash, so that checking against it
// costs what checking a real one costs. Made on the first check of any kind,
// so that the first check does not stand out either.
const std::string& DummyHash() {
  static const std::string dummy = [] {
    Ready();
    std::array<unsigned char, 32> random{};
    randombytes_buf(random.data(), random.size());
    return Hash(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
  }();
  return dummy;
}

bool VerifyHash(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace

bool IsHash(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

std::string Hash(std::string_view password) {
  Ready();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    Raise(kErrOutOfMemory, "The password could not be hashed (out of memory)");
  return out;
}

bool Verify(std::string_view stored, std::string_view password) {
  const std::string& dummy = DummyHash();
  if (IsHash(stored) && stored.size() < crypto_pwhash_STRBYTES && stored.find('\0') == std::string_view::npos)
    return VerifyHash(std::string(stored), password);
  (void)VerifyHash(dummy, password);
  return false;
}

}  // namespace erp::pwhash
