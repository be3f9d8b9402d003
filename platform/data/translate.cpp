// The dialect-neutral rewrite of Jet / SQL Server statements and the SQLite
// pass. The statement is cut into tokens so that nothing inside a literal
// is ever touched; each rewrite replaces whole tokens and leaves every other
// character, blanks included, as written.
#include <cctype>
#include <map>

#include "erp/data/translate.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

bool WordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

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
  explicit Edit(std::vector<SqlToken> toks)
      : t(std::move(toks)), out(t.size()), changed(t.size(), 0), before(t.size() + 1) {}
  void Set(size_t i, std::string s) {
    out[i] = std::move(s);
    changed[i] = 1;
    any = true;
  }
  void Insert(size_t i, const std::string& s) {
    before[i] += s;
    any = true;
  }
  std::string Join(std::string_view original) const {
    if (!any) return std::string(original);
    std::string s;
    s.reserve(original.size() + 16);
    for (size_t i = 0; i < t.size(); ++i) {
      s += before[i];
      if (changed[i]) s += out[i];
      else s += t[i].text;
    }
    s += before[t.size()];
    return s;
  }
  std::vector<SqlToken> t;
  std::vector<std::string> out;
  std::vector<char> changed;
  std::vector<std::string> before;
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
  toks.reserve(sql.size() / 3 + 4);
  const size_t n = sql.size();
  size_t i = 0;
  auto push = [&](SqlToken::Kind k, size_t start) { toks.push_back({k, sql.substr(start, i - start)}); };
  while (i < n) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      push(SqlToken::Blank, start);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      push(SqlToken::Blank, start);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t e = sql.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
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
      push(SqlToken::Word, start);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t k = i + 1;
        if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(sql[k]))) {
          i = k;
          while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      push(SqlToken::Number, start);
    } else {
      ++i;
      push(SqlToken::Punct, start);
    }
  }
  return toks;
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

std::string TranslateCommon(std::string_view sql) {
  Edit e(Tokenize(sql));
  const auto& t = e.t;
  size_t first = NextSolid(t, static_cast<size_t>(-1));
  for (size_t i = 0; i < t.size(); ++i) {
    const SqlToken& tok = t[i];
    switch (tok.kind) {
      case SqlToken::Punct:
        if (IsPunct(tok, ';')) {
          for (size_t k = i + 1; k < t.size(); ++k)
            if (t[k].kind != SqlToken::Blank && !IsPunct(t[k], ';'))
              SyntaxError("Only one statement may be run at a time; text follows ';' in the statement");
        }
        break;
      case SqlToken::BracketName: {
        std::string_view name = tok.text.substr(1, tok.text.size() - 2);
        e.Set(i, PlainIdentifier(name) ? std::string(name) : "\"" + std::string(name) + "\"");
        break;
      }
      case SqlToken::DateLiteral:
        e.Set(i, "'" + vb::FormatDate(*vb::ParseDate(tok.text.substr(1, tok.text.size() - 2))) + "'");
        break;
      case SqlToken::Text: {
        std::string_view content = tok.text.substr(1, tok.text.size() - 2);
        if (content.find('\'') == std::string_view::npos) {
          std::string canon = CanonicalDateText(content);
          if (!canon.empty() && canon != content) e.Set(i, "'" + canon + "'");
        }
        break;
      }
      case SqlToken::Word:
        if (Is(tok, "TOP")) MoveTop(e, i);
        else if (i == first && Is(tok, "DELETE")) DropDeleteStar(e, i);
        break;
      default:
        break;
    }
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
