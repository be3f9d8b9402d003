// Maps the ADO-style keys of a PostgreSQL connection string onto libpq's
// connection keywords.
#include "pg_conninfo.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace erp::data::pg {

namespace {

bool IStartsWith(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool IsUri(std::string_view s) { return IStartsWith(s, "postgresql://") || IStartsWith(s, "postgres://"); }

// The first of the keys that the string carries.
std::optional<std::string> First(const ConnectionString& cs, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (auto v = cs.Get(k)) return v;
  return std::nullopt;
}

std::string PercentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The password inside a postgresql://user:password@host URI, still encoded.
std::string UriPassword(std::string_view uri) {
  size_t start = uri.find("://");
  if (start == std::string_view::npos) return {};
  start += 3;
  size_t at = uri.find('@', start);
  if (at == std::string_view::npos) return {};
  size_t colon = uri.find(':', start);
  if (colon == std::string_view::npos || colon > at) return {};
  return std::string(uri.substr(colon + 1, at - colon - 1));
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
}

}  // namespace

bool IsPostgres(const ConnectionString& cs) {
  if (auto provider = cs.Get("provider")) return IStartsWith(*provider, "postgresql");
  auto source = cs.Get("data source");
  return source && IsUri(*source);
}

ConnInfo BuildConnInfo(const ConnectionString& cs) {
  ConnInfo ci;
  auto add = [&](const char* key, const std::optional<std::string>& v) {
    if (v && !v->empty()) ci.params.emplace_back(key, *v);
  };
  if (auto source = cs.Get("data source"); source && IsUri(*source)) {
    ci.params.emplace_back("dbname", *source);
    ci.expand_first = true;
    std::string raw = UriPassword(*source);
    if (!raw.empty()) {
      ci.secrets.push_back(raw);
      ci.secrets.push_back(PercentDecode(raw));
    }
  }
  add("host", First(cs, {"host", "server"}));
  add("port", cs.Get("port"));
  add("dbname", First(cs, {"database", "initial catalog"}));
  add("user", First(cs, {"user id", "uid", "user", "username"}));
  if (auto pw = First(cs, {"password", "pwd"})) {
    add("password", pw);
    if (!pw->empty()) ci.secrets.push_back(*pw);
  }
  // ADO's default connection timeout; libpq would otherwise wait forever.
  auto timeout = First(cs, {"connect timeout", "connection timeout"});
  ci.params.emplace_back("connect_timeout", timeout && !timeout->empty() ? *timeout : "15");
  ci.params.emplace_back("client_encoding", "UTF8");
  ci.params.emplace_back("application_name", "erp");
  // Result text in the forms the value conversion reads.
  ci.params.emplace_back("options", "-c DateStyle=ISO,YMD -c extra_float_digits=1");

  for (const auto& [k, v] : ci.params) {
    ci.pool_key += k;
    ci.pool_key += '=';
    ci.pool_key += v;
    ci.pool_key += '\n';
  }
  return ci;
}

std::string Scrub(std::string text, const std::vector<std::string>& secrets) {
  const std::string mask = "********";
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    ReplaceAll(text, secret, mask);
    ReplaceAll(text, PercentEncode(secret), mask);
  }
  return text;
}

}  // namespace erp::data::pg
