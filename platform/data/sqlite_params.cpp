// Taking the literals out of a statement for SQLite's statement cache.
#include "sqlite_params.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "erp/data/translate.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

bool Is(const SqlToken& t, std::string_view w) { return t.kind == SqlToken::Word && vb::IEquals(t.text, w); }
bool IsPunct(const SqlToken& t, char c) { return t.kind == SqlToken::Punct && t.text.size() == 1 && t.text[0] == c; }

bool ClauseEnd(const SqlToken& t) {
  for (const char* w : {"LIMIT", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "OFFSET"})
    if (Is(t, w)) return true;
  return false;
}

bool ReadNumber(std::string_view text, BoundValue& v) {
  std::string s(text);
  bool integral = s.find_first_not_of("0123456789") == std::string::npos;
  errno = 0;
  char* end = nullptr;
  if (integral) {
    long long n = std::strtoll(s.c_str(), &end, 10);
    if (errno == 0 && end && *end == 0) {
      v.kind = BoundValue::Integer;
      v.integer = n;
      return true;
    }
    return false;  // beyond 64 bits: SQLite reads it as a real; leave it to SQLite
  }
  double d = std::strtod(s.c_str(), &end);
  if (errno != 0 || !end || *end != 0) return false;
  v.kind = BoundValue::Real;
  v.real = d;
  return true;
}

}  // namespace

bool Parameterize(std::string_view sql, Parameterized& out) {
  if (sql.size() > kMaxParameterizedText) return false;
  std::vector<SqlToken> t = Tokenize(sql);
  size_t first = 0;
  while (first < t.size() && t[first].kind == SqlToken::Blank) ++first;
  if (first == t.size()) return false;
  if (!(Is(t[first], "SELECT") || Is(t[first], "INSERT") || Is(t[first], "UPDATE") || Is(t[first], "DELETE") ||
        Is(t[first], "REPLACE")))
    return false;
  out.sql.clear();
  out.sql.reserve(sql.size());
  out.values.clear();
  // Per parenthesis depth: inside a select list; inside ORDER BY / GROUP BY.
  std::vector<char> select_list(1, 0), order_list(1, 0);
  size_t prev = std::string::npos, prev2 = std::string::npos, prev3 = std::string::npos;
  for (size_t i = 0; i < t.size(); ++i) {
    const SqlToken& tok = t[i];
    bool take = false;
    BoundValue v{BoundValue::Text, {}, 0, 0};
    switch (tok.kind) {
      case SqlToken::Punct:
        if (IsPunct(tok, '(')) {
          select_list.push_back(0);
          order_list.push_back(0);
        } else if (IsPunct(tok, ')') && select_list.size() > 1) {
          select_list.pop_back();
          order_list.pop_back();
        }
        break;
      case SqlToken::Word:
        if (Is(tok, "SELECT")) select_list.back() = 1;
        else if (Is(tok, "FROM")) select_list.back() = 0;
        else if (Is(tok, "BY") && prev != std::string::npos && (Is(t[prev], "ORDER") || Is(t[prev], "GROUP")))
          order_list.back() = 1;
        else if (order_list.back() && ClauseEnd(tok)) order_list.back() = 0;
        break;
      case SqlToken::Text:
        if (!select_list.back() && !(i > 0 && t[i - 1].kind == SqlToken::Word)) {
          std::string_view body = tok.text.substr(1, tok.text.size() - 2);
          v.kind = BoundValue::Text;
          if (body.find('\'') == std::string_view::npos) {
            v.text.assign(body);
          } else {
            v.text.reserve(body.size());
            for (size_t k = 0; k < body.size(); ++k) {
              v.text += body[k];
              if (body[k] == '\'') ++k;  // '' stands for one quote
            }
          }
          take = true;
        }
        break;
      case SqlToken::Number: {
        bool cast_size = prev != std::string::npos && IsPunct(t[prev], '(') && prev2 != std::string::npos &&
                         t[prev2].kind == SqlToken::Word && prev3 != std::string::npos && Is(t[prev3], "AS");
        if (!select_list.back() && !order_list.back() && !cast_size && !(i > 0 && t[i - 1].kind == SqlToken::Word))
          take = ReadNumber(tok.text, v);
        break;
      }
      default:
        break;
    }
    if (take) {
      // A statement with this many literals (a long IN list) is seldom run
      // again with other values, and SQLite numbers its markers at a cost
      // that grows with their count: it runs as written.
      if (out.values.size() >= kMaxBoundValues) return false;
      out.values.push_back(std::move(v));
      out.sql += '?';
    } else {
      out.sql += tok.text;
    }
    if (tok.kind != SqlToken::Blank) {
      prev3 = prev2;
      prev2 = prev;
      prev = i;
    }
  }
  return !out.values.empty();
}

}  // namespace erp::data
