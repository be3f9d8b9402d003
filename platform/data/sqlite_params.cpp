// Taking the literals out of a statement for the statement caches: SQLite's,
// and the prepared statements of a PostgreSQL session.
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

namespace {

// The words after which a PostgreSQL literal is an operand that a parameter
// may stand for; after any other word (DATE '..', INTERVAL '..', a type name,
// LIMIT 10, AT TIME ZONE '..') it stays as written.
bool OperandWord(const SqlToken& t) {
  for (const char* w : {"AND", "OR", "NOT", "LIKE", "ILIKE", "THEN", "ELSE", "WHEN", "BETWEEN", "IN", "IS",
                        "SIMILAR", "ESCAPE", "VALUES", "WHERE", "ON", "HAVING", "CASE", "ANY", "ALL", "SOME",
                        "FROM", "FOR"})
    if (Is(t, w)) return true;
  return false;
}

// How PostgreSQL types an integer literal: integer, bigint, or numeric
// beyond 64 bits (left as written here).
bool ReadPostgresNumber(std::string_view text, BoundValue& v) {
  size_t dots = 0;
  for (char c : text) dots += c == '.';
  const bool integral = text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!integral) {
    // A decimal or an exponent: numeric, sent as written.
    if (dots > 1 || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
    v.kind = BoundValue::Real;
    v.text.assign(text);
    return true;
  }
  if (!ReadNumber(text, v)) return false;
  v.text.assign(text);
  return true;
}

bool Lift(std::string_view sql, Parameterized& out, bool pg) {
  if (sql.size() > kMaxParameterizedText) return false;
  std::vector<SqlToken> t = Tokenize(sql);
  size_t first = 0;
  while (first < t.size() && t[first].kind == SqlToken::Blank) ++first;
  if (first == t.size()) return false;
  if (!(Is(t[first], "SELECT") || Is(t[first], "INSERT") || Is(t[first], "UPDATE") || Is(t[first], "DELETE") ||
        (!pg && Is(t[first], "REPLACE"))))
    return false;
  out.sql.clear();
  out.sql.reserve(sql.size());
  out.values.clear();
  // Per parenthesis depth: inside a select list; inside ORDER BY / GROUP BY;
  // (PostgreSQL) inside a type's modifiers, numeric(10,2).
  std::vector<char> select_list(1, 0), order_list(1, 0), type_mods(1, 0);
  size_t prev = std::string::npos, prev2 = std::string::npos, prev3 = std::string::npos;
  for (size_t i = 0; i < t.size(); ++i) {
    const SqlToken& tok = t[i];
    bool take = false;
    BoundValue v{BoundValue::Text, {}, 0, 0};
    // PostgreSQL: a literal after a word other than an operator word types
    // itself by that word (DATE '2024-01-02'), or is no value (LIMIT 10).
    auto pg_operand = [&] { return prev == std::string::npos || t[prev].kind != SqlToken::Word || OperandWord(t[prev]); };
    switch (tok.kind) {
      case SqlToken::Punct:
        if (IsPunct(tok, '(')) {
          select_list.push_back(0);
          order_list.push_back(0);
          type_mods.push_back(pg && prev != std::string::npos && t[prev].kind == SqlToken::Word &&
                              prev2 != std::string::npos && (Is(t[prev2], "AS") || IsPunct(t[prev2], ':')));
        } else if (IsPunct(tok, ')') && select_list.size() > 1) {
          select_list.pop_back();
          order_list.pop_back();
          type_mods.pop_back();
        } else if (pg && (IsPunct(tok, '$') || IsPunct(tok, '?'))) {
          // Parameter markers or dollar quoting of its own: as written.
          return false;
        }
        break;
      case SqlToken::Word:
        if (Is(tok, "SELECT") || (pg && Is(tok, "RETURNING"))) select_list.back() = 1;
        else if (Is(tok, "FROM")) select_list.back() = 0;
        else if (Is(tok, "BY") && prev != std::string::npos && (Is(t[prev], "ORDER") || Is(t[prev], "GROUP")))
          order_list.back() = 1;
        else if (order_list.back() && ClauseEnd(tok)) order_list.back() = 0;
        break;
      case SqlToken::Text:
        if (!select_list.back() && !(i > 0 && t[i - 1].kind == SqlToken::Word) &&
            !(pg && (type_mods.back() || !pg_operand() || (i > 0 && IsPunct(t[i - 1], '&')) ||
                     tok.text.find('\0') != std::string_view::npos))) {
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
          take = pg ? !type_mods.back() && pg_operand() && ReadPostgresNumber(tok.text, v) : ReadNumber(tok.text, v);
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
      if (pg) out.sql += '$' + std::to_string(out.values.size());
      else out.sql += '?';
    } else {
      out.sql += tok.text;
    }
    if (tok.kind != SqlToken::Blank) {
      prev3 = prev2;
      prev2 = prev;
      prev = i;
    }
  }
  return pg || !out.values.empty();
}

}  // namespace

bool Parameterize(std::string_view sql, Parameterized& out) { return Lift(sql, out, false); }

bool ParameterizePostgres(std::string_view sql, Parameterized& out) { return Lift(sql, out, true); }

}  // namespace erp::data
