// Parsing of ADO connection strings.
#include "erp/data/connection_string.h"

#include "erp/data/ado.h"
#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Malformed(std::string_view why) {
  Raise(kDbOther, "Malformed connection string: " + std::string(why));
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
  ConnectionString cs;
  cs.text_ = std::string(text);
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // One "key=value" pair up to the next ';' outside quotes.
    size_t eq = i;
    while (eq < n && text[eq] != '=' && text[eq] != ';') ++eq;
    std::string_view key = TrimView(text.substr(i, eq - i));
    if (eq >= n || text[eq] == ';') {
      if (!key.empty()) Malformed("\"" + std::string(key) + "\" has no '='");
      i = eq + 1;  // an empty segment (";;" or a trailing ';')
      continue;
    }
    if (key.empty()) Malformed("a value without a key");
    size_t j = eq + 1;
    while (j < n && Blank(text[j])) ++j;
    std::string value;
    if (j < n && text[j] == '"') {
      ++j;
      bool closed = false;
      while (j < n) {
        if (text[j] == '"') {
          if (j + 1 < n && text[j + 1] == '"') { value += '"'; j += 2; continue; }
          closed = true;
          ++j;
          break;
        }
        value += text[j++];
      }
      if (!closed) Malformed("the value of \"" + std::string(key) + "\" lacks its closing quote");
      while (j < n && Blank(text[j])) ++j;
      if (j < n && text[j] != ';')
        Malformed("text after the quoted value of \"" + std::string(key) + "\"");
    } else {
      size_t end = j;
      while (end < n && text[end] != ';') ++end;
      value = std::string(TrimView(text.substr(j, end - j)));
      j = end;
    }
    cs.entries_.emplace_back(Lower(key), std::move(value));
    i = j + 1;
  }
  if (cs.entries_.empty()) Malformed("it names no database");
  return cs;
}

std::optional<std::string> ConnectionString::Get(std::string_view key) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (vb::IEquals(it->first, key)) return it->second;
  return std::nullopt;
}

bool ConnectionString::Flag(std::string_view key) const {
  auto v = Get(key);
  if (!v) return false;
  std::string l = Lower(*v);
  return l == "true" || l == "yes" || l == "1";
}

}  // namespace erp::data
