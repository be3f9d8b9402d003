// The dialect-neutral rewrite of Jet / SQL Server statements and the SQLite
// pass. The statement is cut into tokens so that nothing inside a literal
// is ever touched; each rewrite replaces whole tokens and leaves every other
// character, blanks included, as written.
#include <cctype>
#include <map>
#include <unordered_map>

#include "erp/data/translate.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

// The C locale's character classes (the program never sets another), as
// tests the tokenizer makes without a library call per character.
constexpr bool Space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool Alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool WordStart(unsigned char c) { return Alpha(c) || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return Alpha(c) || Digit(c) || c == '_' || c == '$' || c >= 0x80; }

bool Is(const SqlToken& t, std::string_view word) {
  return t.kind == SqlToken::Word && vb::IEquals(t.text, word);
}
bool IsPunct(const SqlToken& t, char c) {
  return t.kind == SqlToken::Punct && t.text.size() == 1 && t.text[0] == c;
}

[[noreturn]] void SyntaxError(std::string text) { Raise(kDbSyntax, std::move(text)); }

bool PlainIdentifier(std::string_view s) {
  if (s.empty() || !WordStart(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s)
    if (!WordChar(c)) return false;
  return true;
}

// The next / previous token that is not a blank, or npos.
size_t NextSolid(const std::vector<SqlToken>& t, size_t i) {
  for (++i; i < t.size(); ++i)
    if (t[i].kind != SqlToken::Blank) return i;
  return std::string::npos;
}
size_t PrevSolid(const std::vector<SqlToken>& t, size_t i) {
  while (i-- > 0)
    if (t[i].kind != SqlToken::Blank) return i;
  return std::string::npos;
}

// Tokens with the replacements of some of them and texts inserted before
// a token (index t.size() for the end); Join puts the statement back
// together. Most statements need no change and cost no copy per token.
struct Edit {
  explicit Edit(std::vector<SqlToken> toks) : t(std::move(toks)), changed(t.size() + 1, 0) {}
  void Set(size_t i, std::string s) {
    out[i] = std::move(s);
    changed[i] |= 1;
    any = true;
  }
  void Insert(size_t i, const std::string& s) {
    before[i] += s;
    changed[i] |= 2;
    any = true;
  }
  std::string Join(std::string_view original) const {
    if (!any) return std::string(original);
    std::string s;
    s.reserve(original.size() + 16);
    for (size_t i = 0; i <= t.size(); ++i) {
      if (changed[i] & 2) s += before.at(i);
      if (i == t.size()) break;
      if (changed[i] & 1) s += out.at(i);
      else s += t[i].text;
    }
    return s;
  }
  std::vector<SqlToken> t;
  // Few tokens change: their new texts are kept by index.
  std::unordered_map<size_t, std::string> out;
  std::unordered_map<size_t, std::string> before;
  std::vector<char> changed;  // 1: replaced, 2: text inserted before
  bool any = false;
};

// TOP n after SELECT [ALL|DISTINCT|DISTINCTROW]: drop "TOP n " and put
// " LIMIT n" at the end of the SELECT it belongs to.
void MoveTop(Edit& e, size_t i) {
  const auto& t = e.t;
  size_t prev = PrevSolid(t, i);
  if (prev == std::string::npos) return;
  if (Is(t[prev], "ALL") || Is(t[prev], "DISTINCT") || Is(t[prev], "DISTINCTROW")) prev = PrevSolid(t, prev);
  if (prev == std::string::npos || !Is(t[prev], "SELECT")) return;
  size_t num = NextSolid(t, i);
  if (num == std::string::npos || t[num].kind != SqlToken::Number) return;
  if (t[num].text.find_first_not_of("0123456789") != std::string_view::npos)
    SyntaxError("TOP takes a whole number of rows, not " + std::string(t[num].text));
  size_t after = NextSolid(t, num);
  if (after != std::string::npos && Is(t[after], "PERCENT")) return;  // no engine form; leave it to fail
  for (size_t k = i; k <= num; ++k) e.Set(k, "");
  if (num + 1 < t.size() && t[num + 1].kind == SqlToken::Blank) e.Set(num + 1, "");
  // The end of this SELECT: the ')' closing its parenthesis, or the end.
  int depth = 0;
  size_t end = t.size();
  for (size_t k = num + 1; k < t.size(); ++k) {
    if (IsPunct(t[k], '(')) ++depth;
    else if (IsPunct(t[k], ')') && depth-- == 0) { end = k; break; }
    else if (IsPunct(t[k], ';') && depth == 0) { end = k; break; }
  }
  // Before the blanks that end it, so that a trailing blank stays trailing.
  while (end > num + 1 && t[end - 1].kind == SqlToken::Blank) --end;
  e.Insert(end, " LIMIT " + std::string(t[num].text));
}

// "DELETE * FROM" and "DELETE t.* FROM t" without a join: drop the star
// part and the blank after it.
void DropDeleteStar(Edit& e, size_t del) {
  const auto& t = e.t;
  size_t a = NextSolid(t, del);
  if (a == std::string::npos) return;
  size_t last;  // the '*' token
  if (IsPunct(t[a], '*')) {
    last = a;
  } else if (t[a].kind == SqlToken::Word || t[a].kind == SqlToken::BracketName) {
    size_t dot = a + 1, star = a + 2;
    if (star >= t.size() || !IsPunct(t[dot], '.') || !IsPunct(t[star], '*')) return;
    // A join stays for the dialect pass.
    for (size_t k = star; k < t.size(); ++k) {
      if (Is(t[k], "JOIN")) return;
      if (Is(t[k], "WHERE")) break;
    }
    last = star;
  } else {
    return;
  }
  size_t from = NextSolid(t, last);
  if (from == std::string::npos || !Is(t[from], "FROM")) return;
  for (size_t k = a; k <= last; ++k) e.Set(k, "");
  if (last + 1 < from) e.Set(last + 1, "");
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<SqlToken> Tokenize(std::string_view sql) {
  std::vector<SqlToken> toks;
  Tokenize(sql, toks);
  return toks;
}

void Tokenize(std::string_view sql, std::vector<SqlToken>& toks) {
  toks.clear();
  toks.reserve(sql.size() / 3 + 4);
  const size_t n = sql.size();
  size_t i = 0;
  auto push = [&](SqlToken::Kind k, size_t start) { toks.push_back({k, std::string_view(sql.data() + start, i - start)}); };
  while (i < n) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (Space(c)) {
      while (i < n && Space(static_cast<unsigned char>(sql[i]))) ++i;
      push(SqlToken::Blank, start);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      // PostgreSQL also ends the comment at a carriage return, SQLite only
      // at a line feed: the text after a lone one would run on one engine.
      while (i < n && sql[i] != '\n') {
        if (sql[i] == '\r' && (i + 1 >= n || sql[i + 1] != '\n') && i + 1 < n)
          SyntaxError("A -- comment may not end at a carriage return without a line feed");
        ++i;
      }
      push(SqlToken::Blank, start);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // PostgreSQL nests block comments and SQLite does not: a "/*" inside
      // one would end the comment at different places on the two engines.
      size_t e = sql.find("*/", i + 2);
      size_t inner = sql.find("/*", i + 2);
      if (inner != std::string_view::npos && (e == std::string_view::npos || inner < e))
        SyntaxError("A comment inside a /* */ comment is not accepted in the statement");
      // PostgreSQL refuses a comment left open and SQLite ends it with the
      // text: refused here, so that both answer alike.
      if (e == std::string_view::npos) SyntaxError("A /* comment is not closed in the statement");
      i = e + 2;
      push(SqlToken::Blank, start);
    } else if (c == '\'' || c == '"') {
      ++i;
      for (;;) {
        if (i >= n) SyntaxError(c == '\'' ? "Unterminated text literal in the statement"
                                          : "Unterminated quoted name in the statement");
        if (static_cast<unsigned char>(sql[i]) == c) {
          if (i + 1 < n && static_cast<unsigned char>(sql[i + 1]) == c) { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      push(c == '\'' ? SqlToken::Text : SqlToken::QuotedName, start);
    } else if (c == '[') {
      size_t e = sql.find(']', i);
      if (e == std::string_view::npos) SyntaxError("Unterminated [name] in the statement");
      i = e + 1;
      push(SqlToken::BracketName, start);
    } else if (c == '#') {
      size_t e = sql.find('#', i + 1);
      if (e != std::string_view::npos && vb::ParseDate(sql.substr(i + 1, e - i - 1))) {
        i = e + 1;
        push(SqlToken::DateLiteral, start);
      } else {
        ++i;
        push(SqlToken::Punct, start);
      }
    } else if (WordStart(c)) {
      while (i < n && WordChar(static_cast<unsigned char>(sql[i]))) ++i;
      // PostgreSQL reads E'...' with backslash escapes, so that a quote may
      // end the literal elsewhere than this tokenizer sees it.
      if (i - start == 1 && (c == 'E' || c == 'e') && i < n && sql[i] == '\'')
        SyntaxError("Text literals with backslash escapes (E'...') are not accepted in the statement");
      push(SqlToken::Word, start);
    } else if (Digit(c) || (c == '.' && i + 1 < n && Digit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && (Digit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t k = i + 1;
        if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
        if (k < n && Digit(static_cast<unsigned char>(sql[k]))) {
          i = k;
          while (i < n && Digit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      push(SqlToken::Number, start);
    } else {
      ++i;
      push(SqlToken::Punct, start);
    }
  }
}

std::string CanonicalDateText(std::string_view content) {
  // Only a whole date in the fixed forms: a date part first (digits), no
  // surrounding blanks, no time alone.
  if (content.size() < 8 || content.size() > 24) return {};
  if (!std::isdigit(static_cast<unsigned char>(content.front()))) return {};
  const char last = content.back();
  if (!std::isdigit(static_cast<unsigned char>(last)) && last != 'M' && last != 'm') return {};
  size_t d = 0;
  while (d < content.size() && std::isdigit(static_cast<unsigned char>(content[d]))) ++d;
  if (d >= content.size() || (content[d] != '/' && content[d] != '-' && content[d] != '.')) return {};
  auto date = vb::ParseDate(content);
  if (!date) return {};
  return vb::FormatDate(*date);
}

namespace {

// Words that stand where a column could and never name one: no lookup.
bool Keyword(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "AND", "OR", "NOT", "WHERE", "SET", "ON", "BETWEEN", "IN", "LIKE", "IS", "NULL", "SELECT", "WHEN",
      "THEN", "ELSE", "CASE", "END", "VALUES", "HAVING", "BY", "FROM", "AS", "ALL", "ANY", "SOME", "EXISTS"};
  for (auto k : kWords)
    if (vb::IEquals(w, k)) return true;
  return false;
}

// The functions whose arguments are dates (or a part name and dates): a text
// literal passed straight to one is a date value.
bool DateFunction(const SqlToken& t) {
  static constexpr std::string_view kNames[] = {"YEAR",     "MONTH",    "DAY",      "HOUR",  "MINUTE",
                                                "SECOND",   "WEEKDAY",  "DATEADD",  "DATEDIFF",
                                                "DATEPART", "CDATE",    "DATEVALUE"};
  if (t.kind != SqlToken::Word) return false;
  for (auto k : kNames)
    if (vb::IEquals(t.text, k)) return true;
  return false;
}

std::string_view NameOf(const SqlToken& t) {
  if (t.kind == SqlToken::BracketName || t.kind == SqlToken::QuotedName) return t.text.substr(1, t.text.size() - 2);
  return t.text;
}

struct ColumnRef {
  std::string_view table, column;  // column empty: no column there
};

bool NameToken(const SqlToken& t) {
  return (t.kind == SqlToken::Word && !Keyword(t.text)) || t.kind == SqlToken::BracketName ||
         t.kind == SqlToken::QuotedName;
}

// The column whose name ends at token k ("T.COL", "[COL]", "COL").
ColumnRef ColumnEndingAt(const std::vector<SqlToken>& t, size_t k) {
  if (k == std::string::npos || !NameToken(t[k])) return {};
  ColumnRef r{{}, NameOf(t[k])};
  if (k >= 2 && IsPunct(t[k - 1], '.') && NameToken(t[k - 2])) r.table = NameOf(t[k - 2]);
  return r;
}

// The column whose name starts at token k.
ColumnRef ColumnStartingAt(const std::vector<SqlToken>& t, size_t k) {
  if (k == std::string::npos || !NameToken(t[k])) return {};
  if (k + 2 < t.size() && IsPunct(t[k + 1], '.') && NameToken(t[k + 2])) return {NameOf(t[k]), NameOf(t[k + 2])};
  return {{}, NameOf(t[k])};
}

bool ComparisonChar(const SqlToken& t) { return IsPunct(t, '=') || IsPunct(t, '<') || IsPunct(t, '>'); }

// The column a literal at i is compared with: `col <op> 'x'`, `'x' <op> col`,
// `col [NOT] BETWEEN 'x' AND 'y'`.
ColumnRef ComparedColumn(const std::vector<SqlToken>& t, size_t i) {
  size_t j = PrevSolid(t, i);
  if (j == std::string::npos) return {};
  if (ComparisonChar(t[j])) {
    size_t k = j;
    if (j > 0 && (IsPunct(t[j - 1], '<') || IsPunct(t[j - 1], '>') || IsPunct(t[j - 1], '!'))) k = j - 1;
    ColumnRef r = ColumnEndingAt(t, PrevSolid(t, k));
    if (!r.column.empty()) return r;
  }
  auto before_between = [&](size_t b) {
    size_t k = PrevSolid(t, b);
    if (k != std::string::npos && Is(t[k], "NOT")) k = PrevSolid(t, k);
    return ColumnEndingAt(t, k);
  };
  if (Is(t[j], "BETWEEN")) return before_between(j);
  if (Is(t[j], "AND")) {
    size_t p = PrevSolid(t, j);
    size_t q = p == std::string::npos ? p : PrevSolid(t, p);
    if (q != std::string::npos && Is(t[q], "BETWEEN")) return before_between(q);
  }
  size_t n = NextSolid(t, i);
  if (n != std::string::npos && (ComparisonChar(t[n]) || IsPunct(t[n], '!'))) {
    size_t k = n;
    while (k + 1 < t.size() && ComparisonChar(t[k + 1])) ++k;
    return ColumnStartingAt(t, NextSolid(t, k));
  }
  return {};
}

// What an open parenthesis holds, for the literals directly inside it.
struct Paren {
  enum Kind { Other, DateArgs, InList, Values } kind = Other;
  ColumnRef column;      // InList: the column before IN
  size_t index = 0;      // Values: the position of the current value
  int is_date = -1;      // InList: the looked-up answer, once asked
};

}  // namespace

std::string TranslateCommon(std::string_view sql, DateColumns* dates, bool* consulted) {
  if (sql.find('\0') != std::string_view::npos)
    SyntaxError("The statement holds a NUL character; neither a statement nor a text value may hold one");
  Edit e(Tokenize(sql));
  const auto& t = e.t;
  size_t first = NextSolid(t, static_cast<size_t>(-1));
  if (first == std::string::npos || (IsPunct(t[first], ';') && [&] {
        for (size_t k = first; k < t.size(); ++k)
          if (t[k].kind != SqlToken::Blank && !IsPunct(t[k], ';')) return false;
        return true;
      }()))
    SyntaxError("The statement is empty");
  // COPY would hand the connection over to a data stream that no caller
  // feeds or reads.
  if (Is(t[first], "COPY")) SyntaxError("COPY statements are not accepted; rows are written with INSERT");

  // INSERT INTO t (c1, c2, ...): the columns the VALUES are assigned to.
  std::string_view insert_table;
  std::vector<ColumnRef> insert_columns;
  bool insert_by_position = false;  // INSERT INTO t VALUES (...): the table's columns in their order
  if (Is(t[first], "INSERT")) {
    size_t k = NextSolid(t, first);
    if (k != std::string::npos && Is(t[k], "INTO")) k = NextSolid(t, k);
    if (k != std::string::npos && NameToken(t[k])) {
      insert_table = NameOf(t[k]);
      size_t open = NextSolid(t, k);
      insert_by_position = open != std::string::npos && Is(t[open], "VALUES");
      if (open != std::string::npos && IsPunct(t[open], '(')) {
        for (size_t c = NextSolid(t, open); c != std::string::npos && !IsPunct(t[c], ')'); c = NextSolid(t, c)) {
          if (IsPunct(t[c], ',')) continue;
          if (!NameToken(t[c])) { insert_columns.clear(); break; }
          insert_columns.push_back({insert_table, NameOf(t[c])});
        }
      }
    }
  }

  auto is_date = [&](const ColumnRef& c) {
    if (!dates || c.column.empty()) return false;
    if (consulted) *consulted = true;
    return dates->IsDateColumn(c.table, c.column);
  };

  // A trigger's body holds statements of its own, each ended by ';'; the
  // engine still refuses text after the trigger's END.
  const size_t second = NextSolid(t, first);
  const bool trigger = Is(t[first], "CREATE") && second != std::string::npos && Is(t[second], "TRIGGER");

  std::vector<Paren> parens;
  bool after_values = false;  // at depth 0, since VALUES
  bool ended = false;         // a ';' ended the statement
  for (size_t i = 0; i < t.size(); ++i) {
    const SqlToken& tok = t[i];
    if (tok.kind == SqlToken::Blank) continue;
    if (ended && !IsPunct(tok, ';'))
      SyntaxError("Only one statement may be run at a time; text follows ';' in the statement");
    switch (tok.kind) {
      case SqlToken::Punct: {
        const char c = tok.text[0];
        auto next_is_name = [&] {
          return i + 1 < t.size() && (t[i + 1].kind == SqlToken::Word || t[i + 1].kind == SqlToken::Number);
        };
        if (c == ';') {
          ended = !trigger;
        } else if (c == '?' || c == '$' || c == '#' || c == '`' || (c == '@' && next_is_name()) ||
                   (c == ':' && next_is_name() && !(i > 0 && IsPunct(t[i - 1], ':')))) {
          // A parameter marker that nobody binds would run as Null on SQLite;
          // '$' also opens PostgreSQL's dollar quotes, '`' SQLite's quoted
          // names (either would end a literal where this tokenizer sees none).
          SyntaxError("The statement holds a parameter marker or an unknown character ('" + std::string(tok.text) +
                      "'); values are written as literals");
        } else if (c == '(') {
          Paren p;
          size_t b = PrevSolid(t, i);
          if (b != std::string::npos && DateFunction(t[b]) && !(b > 0 && IsPunct(t[b - 1], '.'))) {
            p.kind = Paren::DateArgs;
          } else if (b != std::string::npos && Is(t[b], "IN")) {
            size_t k = PrevSolid(t, b);
            if (k != std::string::npos && Is(t[k], "NOT")) k = PrevSolid(t, k);
            p.kind = Paren::InList;
            p.column = ColumnEndingAt(t, k);
          } else if (parens.empty() && after_values && (!insert_columns.empty() || insert_by_position)) {
            p.kind = Paren::Values;
          }
          parens.push_back(p);
        } else if (c == ')') {
          if (!parens.empty()) parens.pop_back();
        } else if (c == ',') {
          if (!parens.empty() && parens.back().kind == Paren::Values) ++parens.back().index;
        }
        break;
      }
      case SqlToken::BracketName: {
        std::string_view name = tok.text.substr(1, tok.text.size() - 2);
        // A quote inside would end PostgreSQL's quoted name early.
        if (name.find('"') != std::string_view::npos) SyntaxError("A [name] may not hold a double quote");
        e.Set(i, PlainIdentifier(name) ? std::string(name) : "\"" + std::string(name) + "\"");
        break;
      }
      case SqlToken::DateLiteral:
        e.Set(i, "'" + vb::FormatDate(*vb::ParseDate(tok.text.substr(1, tok.text.size() - 2))) + "'");
        break;
      case SqlToken::Text: {
        // Only a date value takes the canonical form: a text column keeps
        // its text exactly, however much it reads like a date.
        std::string_view content = tok.text.substr(1, tok.text.size() - 2);
        if (content.find('\'') != std::string_view::npos) break;
        std::string canon = CanonicalDateText(content);
        if (canon.empty() || canon == content) break;
        bool date = false;
        size_t b = PrevSolid(t, i), a = NextSolid(t, i);
        const bool direct = b != std::string::npos && (IsPunct(t[b], '(') || IsPunct(t[b], ',')) &&
                            a != std::string::npos && (IsPunct(t[a], ')') || IsPunct(t[a], ','));
        if (direct && !parens.empty()) {
          Paren& p = parens.back();
          if (p.kind == Paren::DateArgs) {
            date = true;
          } else if (p.kind == Paren::InList) {
            if (p.is_date < 0) p.is_date = is_date(p.column) ? 1 : 0;
            date = p.is_date == 1;
          } else if (p.kind == Paren::Values && p.index < insert_columns.size()) {
            date = is_date(insert_columns[p.index]);
          } else if (p.kind == Paren::Values && insert_by_position && dates) {
            if (consulted) *consulted = true;
            date = dates->IsDateColumnAt(insert_table, p.index);
          }
        }
        if (!date) date = is_date(ComparedColumn(t, i));
        if (date) e.Set(i, "'" + canon + "'");
        break;
      }
      case SqlToken::Word:
        if (parens.empty()) after_values = Is(tok, "VALUES");
        if (Is(tok, "TOP")) MoveTop(e, i);
        else if (i == first && Is(tok, "DELETE")) DropDeleteStar(e, i);
        break;
      default:
        break;
    }
    if (parens.empty() && tok.kind != SqlToken::Word && !IsPunct(tok, ',') && !IsPunct(tok, ')') &&
        !IsPunct(tok, '('))
      after_values = false;
  }
  return e.Join(sql);
}

bool ParseJoinedDelete(std::string_view common, JoinedDelete& out) {
  auto t = Tokenize(common);
  size_t del = NextSolid(t, static_cast<size_t>(-1));
  if (del == std::string::npos || !Is(t[del], "DELETE")) return false;
  size_t a = NextSolid(t, del);
  if (a == std::string::npos || a + 2 >= t.size() || t[a].kind != SqlToken::Word || !IsPunct(t[a + 1], '.') ||
      !IsPunct(t[a + 2], '*'))
    return false;
  size_t from = NextSolid(t, a + 2);
  if (from == std::string::npos || !Is(t[from], "FROM")) return false;
  // The WHERE at depth 0, and a JOIN before it.
  int depth = 0;
  size_t where = t.size();
  bool join = false;
  for (size_t k = from + 1; k < t.size(); ++k) {
    if (IsPunct(t[k], '(')) ++depth;
    else if (IsPunct(t[k], ')')) --depth;
    else if (depth == 0 && Is(t[k], "WHERE")) { where = k; break; }
    else if (Is(t[k], "JOIN")) join = true;
  }
  if (!join) return false;
  auto span = [&](size_t b, size_t e) {
    std::string s;
    for (size_t k = b; k < e; ++k) s += t[k].text;
    return s;
  };
  out.target = std::string(t[a].text);
  out.from = std::string(TrimBlanks(span(from + 1, where)));
  out.where.clear();
  if (where < t.size()) {
    std::string w = span(where + 1, t.size());
    std::string_view wv = TrimBlanks(w);
    while (!wv.empty() && wv.back() == ';') wv = TrimBlanks(wv.substr(0, wv.size() - 1));
    out.where = std::string(wv);
  }
  return true;
}

std::string TranslateSqlite(std::string_view common) {
  auto t = Tokenize(common);
  size_t first = NextSolid(t, static_cast<size_t>(-1));
  // One database handle serves every connection of the process: a
  // temporary table would hide the real one from all of them.
  if (first != std::string::npos && Is(t[first], "CREATE")) {
    size_t k = NextSolid(t, first);
    if (k != std::string::npos && (Is(t[k], "TEMP") || Is(t[k], "TEMPORARY")))
      SyntaxError("Temporary tables and views are not accepted: every connection shares the database file's handle");
  }
  JoinedDelete jd;
  if (first != std::string::npos && Is(t[first], "DELETE") && ParseJoinedDelete(common, jd)) {
    // The rows of the target table that the join selects, by rowid. When
    // the target is an alias, the statement deletes from its table.
    std::string table = jd.target;
    auto ft = Tokenize(jd.from);
    size_t f0 = NextSolid(ft, static_cast<size_t>(-1));
    if (f0 != std::string::npos && ft[f0].kind == SqlToken::Word) {
      size_t f1 = NextSolid(ft, f0);
      if (f1 != std::string::npos && Is(ft[f1], "AS")) f1 = NextSolid(ft, f1);
      if (f1 != std::string::npos && ft[f1].kind == SqlToken::Word && vb::IEquals(ft[f1].text, jd.target) &&
          !Is(ft[f1], "INNER") && !Is(ft[f1], "LEFT") && !Is(ft[f1], "JOIN"))
        table = std::string(ft[f0].text);
    }
    std::string s = "DELETE FROM " + table + " WHERE rowid IN (SELECT " + jd.target + ".rowid FROM " + jd.from;
    if (!jd.where.empty()) s += " WHERE " + jd.where;
    return s + ")";
  }
  // LEFT and RIGHT are join keywords to SQLite and ISNULL a postfix
  // operator; as functions they go by the names the connection registers.
  Edit e(std::move(t));
  for (size_t i = 0; i < e.t.size(); ++i) {
    if (Is(e.t[i], "LEFT") || Is(e.t[i], "RIGHT") || Is(e.t[i], "ISNULL")) {
      size_t nx = NextSolid(e.t, i);
      if (nx != std::string::npos && IsPunct(e.t[nx], '(')) e.Set(i, "JET_" + vb::UCase(e.t[i].text));
    }
  }
  return e.Join(common);
}

}  // namespace erp::data
