// The PostgreSQL pass of the statement translation, on the output of the
// dialect-neutral pass:
//   - LIKE becomes ILIKE: Jet compares text without regard to case, and the
//     text columns' citext type cannot help an expression or a literal; the
//     setup SQL gives numbers and dates an ILIKE of their own.
//   - a call of a Jet function (YEAR(x), ISNULL(x), MID(s, i, n), ...) goes
//     to the function of the setup SQL, named erp_ and the name (erp_year),
//     clear of PostgreSQL's keywords and same-named functions;
//   - `x LIKE 5` matches the text '5', as Jet does;
//   - ORDER BY items sort Null first ascending and last descending, as Jet;
//   - Jet's joined delete `DELETE t.* FROM <joins> WHERE c` becomes a delete
//     of the target's rows that the join selects, by their row address.
// Identifiers stay unquoted (PostgreSQL folds them, as the tables were made
// with unquoted names); result names are upper-cased by the backend.
#include "erp/data/translate.h"
#include "erp/vb.h"

namespace erp::data {

namespace {

bool Is(const SqlToken& t, std::string_view word) { return t.kind == SqlToken::Word && vb::IEquals(t.text, word); }
bool IsPunct(const SqlToken& t, char c) { return t.kind == SqlToken::Punct && t.text.size() == 1 && t.text[0] == c; }

size_t NextSolid(const std::vector<SqlToken>& t, size_t i) {
  for (size_t k = i + 1; k < t.size(); ++k)
    if (t[k].kind != SqlToken::Blank) return k;
  return std::string::npos;
}

// The Jet functions that the setup SQL provides as erp_<name>.
constexpr std::string_view kJetFunctions[] = {
    "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "ISNULL", "NZ", "LEN", "LEFT", "RIGHT", "MID",
    "UCASE", "LCASE", "CSTR", "CDBL", "CLNG", "CINT", "CDATE", "INT", "FIX", "NOW", "GETDATE", "DATEADD",
    "DATEDIFF",
};

// The erp_ name of a Jet function called at token i, or empty.
std::string JetCall(const std::vector<SqlToken>& t, size_t i) {
  if (t[i].kind != SqlToken::Word) return {};
  size_t open = NextSolid(t, i);
  if (open == std::string::npos || !IsPunct(t[open], '(')) return {};
  if (i > 0 && IsPunct(t[i - 1], '.')) return {};  // a qualified name is no Jet function
  // Jet's Date() is today; DATE with arguments is left alone.
  bool known = Is(t[i], "DATE") && [&] {
    size_t close = NextSolid(t, open);
    return close != std::string::npos && IsPunct(t[close], ')');
  }();
  for (auto name : kJetFunctions) known = known || Is(t[i], name);
  if (!known) return {};
  return "erp_" + vb::LCase(t[i].text);
}

// The table that the target of a joined delete names: the target itself,
// or the table that it is the alias of (`FROM STKTRANDT D INNER JOIN ...`).
struct DeleteTarget {
  std::string table, alias;
};

DeleteTarget ResolveTarget(const JoinedDelete& jd) {
  auto t = Tokenize(jd.from);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != SqlToken::Word || Is(t[i], "AS")) continue;
    size_t next = NextSolid(t, i);
    if (next != std::string::npos && Is(t[next], "AS")) next = NextSolid(t, next);
    if (next == std::string::npos || !Is(t[next], jd.target) || vb::IEquals(t[i].text, jd.target)) continue;
    // A table word stands after FROM's start, '(' , ',' or JOIN.
    size_t prev = std::string::npos;
    for (size_t k = i; k-- > 0;)
      if (t[k].kind != SqlToken::Blank) { prev = k; break; }
    if (prev == std::string::npos || IsPunct(t[prev], '(') || IsPunct(t[prev], ',') || Is(t[prev], "JOIN"))
      return {std::string(t[i].text), jd.target};
  }
  return {jd.target, ""};
}

std::string RewriteJoinedDelete(const JoinedDelete& jd) {
  DeleteTarget target = ResolveTarget(jd);
  std::string s = "DELETE FROM " + target.table;
  if (!target.alias.empty()) s += " AS " + target.alias;
  s += " WHERE " + (target.alias.empty() ? target.table : target.alias) + ".ctid IN (SELECT " + jd.target +
       ".ctid FROM " + jd.from;
  if (!jd.where.empty()) s += " WHERE " + jd.where;
  return s + ")";
}

// Jet sorts Null below every value, PostgreSQL above: each item of an
// ORDER BY gets the NULLS FIRST (ascending) or NULLS LAST (descending)
// that keeps Jet's order. `at` is the token of ORDER; suffixes are added to
// the last token of each item.
void KeepJetNullOrder(const std::vector<SqlToken>& t, size_t at, std::vector<std::string>& out) {
  size_t by = NextSolid(t, at);
  if (by == std::string::npos || !Is(t[by], "BY")) return;
  int depth = 0;
  size_t last = std::string::npos;  // last solid token of the current item
  bool desc = false, has_nulls = false;
  auto close_item = [&] {
    if (last != std::string::npos && !has_nulls) out[last] += desc ? " NULLS LAST" : " NULLS FIRST";
    last = std::string::npos;
    desc = has_nulls = false;
  };
  for (size_t k = by + 1; k < t.size(); ++k) {
    const SqlToken& tok = t[k];
    if (tok.kind == SqlToken::Blank) continue;
    if (IsPunct(tok, '(')) ++depth;
    else if (IsPunct(tok, ')') && --depth < 0) break;
    if (depth == 0) {
      if (IsPunct(tok, ',')) { close_item(); continue; }
      if (IsPunct(tok, ';') || Is(tok, "LIMIT") || Is(tok, "OFFSET") || Is(tok, "FOR") || Is(tok, "FETCH") ||
          Is(tok, "UNION"))
        break;
      if (Is(tok, "DESC")) desc = true;
      else if (Is(tok, "ASC")) desc = false;
      else if (Is(tok, "NULLS")) has_nulls = true;
    }
    last = k;
  }
  close_item();
}

// `x Like 5`: Jet matches the number's text; PostgreSQL would read the
// number as a number, so it becomes the text literal '5'. `at` is LIKE.
void NumberPatternAsText(const std::vector<SqlToken>& t, size_t at, std::vector<std::string>& out) {
  size_t k = NextSolid(t, at);
  if (k == std::string::npos) return;
  std::string sign;
  size_t sign_at = std::string::npos;
  if (IsPunct(t[k], '-') || IsPunct(t[k], '+')) {
    sign = t[k].text;
    sign_at = k;
    k = NextSolid(t, k);
    if (k == std::string::npos) return;
  }
  if (t[k].kind != SqlToken::Number) return;
  if (sign_at != std::string::npos) out[sign_at].clear();
  out[k] = "'" + (sign == "-" ? sign : "") + std::string(t[k].text) + "'";
}

}  // namespace

std::string TranslatePostgres(std::string_view common) {
  std::string sql;
  JoinedDelete jd;
  if (ParseJoinedDelete(common, jd)) sql = RewriteJoinedDelete(jd);
  else sql = std::string(common);

  auto t = Tokenize(sql);
  std::vector<std::string> out;
  out.reserve(t.size());
  for (const auto& tok : t) out.emplace_back(tok.text);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != SqlToken::Word) continue;
    if (Is(t[i], "LIKE")) {
      out[i] = "ILIKE";
      NumberPatternAsText(t, i, out);
    } else if (Is(t[i], "ORDER")) {
      KeepJetNullOrder(t, i, out);
    } else if (std::string fn = JetCall(t, i); !fn.empty()) {
      out[i] = fn;
    }
  }
  std::string joined;
  joined.reserve(sql.size() + 16);
  for (const auto& piece : out) joined += piece;
  return joined;
}

}  // namespace erp::data
