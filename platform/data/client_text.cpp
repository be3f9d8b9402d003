// The checks of client text (client_text.h) and of a whole query that the
// client hands in (query_only.h).
//
// Both read the text with the statement tokenizer, so that they see the
// same literals, names and comments as the translation does. Some texts
// that the tokenizer reads one way are read another way by an engine:
// PostgreSQL's E'...' strings take a backslash as an escape, its $tag$
// strings and nested /* */ comments hide text the tokenizer sees (and the
// other way round), and a NUL ends the text that reaches the server. Those
// forms have no place in a search condition and are refused outright.
#include "erp/data/client_text.h"

#include <string>

#include "erp/data/ado.h"
#include "erp/data/translate.h"
#include "erp/error.h"
#include "erp/vb.h"
#include "query_only.h"

namespace erp::data {
namespace {

bool IsWord(const SqlToken& t, std::string_view word) {
  return t.kind == SqlToken::Word && vb::IEquals(t.text, word);
}
bool IsPunct(const SqlToken& t, char c) {
  return t.kind == SqlToken::Punct && t.text.size() == 1 && t.text[0] == c;
}
bool IsComment(const SqlToken& t) {
  return t.kind == SqlToken::Blank && t.text.size() >= 2 &&
         ((t.text[0] == '-' && t.text[1] == '-') || (t.text[0] == '/' && t.text[1] == '*'));
}

size_t NextSolid(const std::vector<SqlToken>& t, size_t i) {
  for (++i; i < t.size(); ++i)
    if (t[i].kind != SqlToken::Blank) return i;
  return std::string::npos;
}

// The words that, outside parentheses, would make a condition more than a
// condition: another query joined on, the end of the WHERE clause and the
// start of the next one, a target for the rows, a write's returned rows.
constexpr std::string_view kClauseWords[] = {
    "SELECT", "FROM", "UNION", "INTERSECT", "EXCEPT", "GROUP",  "HAVING",    "ORDER",
    "LIMIT",  "OFFSET", "FETCH", "INTO",   "FOR",    "WINDOW", "RETURNING",
};

bool IsClauseWord(const SqlToken& t) {
  if (t.kind != SqlToken::Word) return false;
  for (auto w : kClauseWords)
    if (vb::IEquals(t.text, w)) return true;
  return false;
}

// FOR UPDATE / FOR SHARE / FOR NO KEY UPDATE / FOR KEY SHARE: a query that
// locks the rows it reads.
bool IsLockingClause(const std::vector<SqlToken>& t, size_t i) {
  if (!IsWord(t[i], "FOR")) return false;
  size_t n = NextSolid(t, i);
  return n != std::string::npos &&
         (IsWord(t[n], "UPDATE") || IsWord(t[n], "SHARE") || IsWord(t[n], "NO") || IsWord(t[n], "KEY"));
}

// Shows a refused piece of text in a message, cut short when long.
std::string Shown(std::string_view s) {
  constexpr size_t kMax = 40;
  if (s.size() > kMax) return std::string(s.substr(0, kMax)) + "...";
  return std::string(s);
}

// Why the text is not one piece of SQL that every engine reads as the
// tokenizer does, or empty when it is.
std::string LexicalFault(std::string_view text, std::vector<SqlToken>& tokens) {
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL character";
  try {
    tokens = Tokenize(text);
  } catch (const RuntimeError&) {
    return "a text literal, a quoted name, a [name] or a /* comment is not closed";
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& t = tokens[i];
    if (IsPunct(t, '$')) return "'$' stands outside a text literal";
    // SQLite reads `name` as a quoted name, so a quote inside it would
    // open a literal for the tokenizer only.
    if (IsPunct(t, '`')) return "'`' stands outside a text literal";
    if (t.kind == SqlToken::Word && (t.text == "E" || t.text == "e") && i + 1 < tokens.size() &&
        tokens[i + 1].kind == SqlToken::Text)
      return "an E'...' literal reads a backslash as an escape";
    // U&'...' and U&"..." spell their text in escapes that PostgreSQL
    // reads and the tokenizer does not, e.g. a function's name.
    if (t.kind == SqlToken::Word && (t.text == "U" || t.text == "u") && i + 2 < tokens.size() &&
        IsPunct(tokens[i + 1], '&') && (tokens[i + 2].kind == SqlToken::Text || tokens[i + 2].kind == SqlToken::QuotedName))
      return "a U&'...' or U&\"...\" form spells its text in escapes";
    if (t.kind == SqlToken::BracketName && t.text.find('"') != std::string_view::npos)
      return "the name " + Shown(t.text) + " holds a '\"'";
  }
  return {};
}

// The name, in lower case and without its quotes, of the function that the
// word at i calls (the word followed by '('), or empty.
std::string CalledName(const std::vector<SqlToken>& t, size_t i) {
  const SqlToken::Kind kind = t[i].kind;
  if (kind != SqlToken::Word && kind != SqlToken::QuotedName && kind != SqlToken::BracketName) return {};
  size_t n = NextSolid(t, i);
  if (n == std::string::npos || !IsPunct(t[n], '(')) return {};
  return vb::LCase(kind == SqlToken::Word ? t[i].text : t[i].text.substr(1, t[i].text.size() - 2));
}

// The name of a function that reaches past the rows it reads, when the
// word at i is called as one (the name may be quoted or qualified):
// set_config changes the session for every later statement (with
// standard_conforming_strings off a backslash would escape the quote of
// every quoted value), setval/nextval move key numbers, and the server's
// own pg_* functions, large objects (lo_*), dblink and load_extension
// take locks that outlive the statement, act on other sessions, sleep,
// or reach files and other servers. query_to_xml, ts_stat and ts_rewrite
// run a statement given as text, where none of these names can be seen. A
// condition's statement may run outside any transaction, so none of this
// would be undone.
bool IsReachingFunction(const std::vector<SqlToken>& t, size_t i, bool session_undone) {
  const std::string name = CalledName(t, i);
  if (name.empty()) return false;
  if (name == "set_config") return !session_undone;
  return name == "setval" || name == "nextval" || name == "load_extension" || name.rfind("pg_", 0) == 0 ||
         name.rfind("lo_", 0) == 0 || name.rfind("dblink", 0) == 0 || name.rfind("query_to_xml", 0) == 0 ||
         name == "ts_stat" || name == "ts_rewrite";
}

// The name of a function that builds a value as large as a count asks
// (repeat('x', 1000000000) is a gigabyte, on the server's heap or in this
// process), when the word at i is called as one.
bool IsLargeValueFunction(const std::vector<SqlToken>& t, size_t i) {
  const std::string name = CalledName(t, i);
  // printf and format pad to any width that their format text names.
  for (std::string_view f : {"repeat", "lpad", "rpad", "randomblob", "zeroblob", "replicate", "space", "printf", "format"})
    if (name == f) return true;
  return false;
}

[[noreturn]] void RefuseCondition(const std::string& why);

// The size of a condition as an engine's parser meets it: how many
// operators it joins, and how deep its operands nest, counting each
// parenthesis and each prefix operator (NOT, a sign before an operand)
// still waiting for its operand to end. Fed each solid token in order;
// refuses the condition as soon as either passes its limit.
class ConditionSize {
 public:
  void Take(const std::vector<SqlToken>& t, size_t i) {
    const SqlToken& tok = t[i];
    if (skip_) {
      skip_ = false;
      return;
    }
    if (IsPunct(tok, '(')) {
      prefixes_.push_back(0);
      Nest();
      ended_ = false;
    } else if (IsPunct(tok, ')')) {
      EndOperand();
      if (prefixes_.size() > 1) prefixes_.pop_back();
      ended_ = true;
    } else if (IsPunct(tok, ',')) {
      EndOperand();
      ended_ = false;
    } else if (IsWord(tok, "AND") || IsWord(tok, "OR")) {
      Count();
      EndOperand();
      ended_ = false;
    } else if (IsWord(tok, "NOT")) {
      Count();
      if (!ended_) Prefix();
      ended_ = false;
    } else if (IsSign(tok)) {
      // "<=", "<>", "||" and the like are one operator.
      if (i + 1 < t.size() && IsSign(t[i + 1]) && IsPair(tok.text[0], t[i + 1].text[0])) skip_ = true;
      Count();
      if (!ended_ && !skip_ && std::string_view("-+~").find(tok.text[0]) != std::string_view::npos) Prefix();
      else EndOperand();
      ended_ = false;
    } else {
      // A value or a name ends an operand; a keyword (CASE, WHEN, IN, LIKE,
      // SELECT ...) expects one.
      ended_ = tok.kind != SqlToken::Word || !ExpectsOperand(tok);
    }
  }

 private:
  static bool IsSign(const SqlToken& t) {
    return t.kind == SqlToken::Punct && t.text.size() == 1 &&
           std::string_view("+-*/%|&<>=!~^").find(t.text[0]) != std::string_view::npos;
  }
  static bool IsPair(char a, char b) {
    for (std::string_view p : {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"})
      if (p[0] == a && p[1] == b) return true;
    return false;
  }
  static bool ExpectsOperand(const SqlToken& t) {
    for (std::string_view w : {"CASE", "WHEN", "THEN", "ELSE", "IS", "LIKE", "IN", "BETWEEN", "SELECT", "WHERE", "ON",
                               "ESCAPE", "EXISTS", "DISTINCT", "ALL", "ANY", "SOME", "BY", "AS"})
      if (vb::IEquals(t.text, w)) return true;
    return false;
  }
  void Count() {
    if (++operators_ > kMaxConditionOperators)
      RefuseCondition("it joins more than " + std::to_string(kMaxConditionOperators) + " operators");
  }
  void Prefix() {
    ++prefixes_.back();
    ++open_prefixes_;
    Nest();
  }
  void EndOperand() {
    open_prefixes_ -= prefixes_.back();
    prefixes_.back() = 0;
  }
  void Nest() {
    if (static_cast<int>(prefixes_.size()) - 1 + open_prefixes_ > kMaxConditionDepth)
      RefuseCondition("its parentheses and prefix operators nest more than " + std::to_string(kMaxConditionDepth) +
                      " deep");
  }

  std::vector<int> prefixes_{0};  // per open parenthesis (and the whole), its prefix operators waiting
  int open_prefixes_ = 0;
  int operators_ = 0;
  bool ended_ = false;  // the last token ended an operand
  bool skip_ = false;   // the next token is the second sign of a pair
};

[[noreturn]] void RefuseCondition(const std::string& why) {
  Raise(kDbSyntax, "The condition must be a single search condition: " + why);
}

[[noreturn]] void RefuseQuery(const std::string& why) { Raise(kDbSyntax, "Only a query may be run here: " + why); }

bool PlainName(std::string_view s) {
  auto start = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto rest = [&](unsigned char c) { return start(c) || (c >= '0' && c <= '9'); };
  if (s.empty() || !start(static_cast<unsigned char>(s[0]))) return false;
  for (unsigned char c : s)
    if (!rest(c)) return false;
  return true;
}

}  // namespace

void CheckSearchCondition(std::string_view condition) {
  if (condition.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  std::vector<SqlToken> t;
  if (std::string why = LexicalFault(condition, t); !why.empty()) RefuseCondition(why);
  int depth = 0;
  ConditionSize size;
  for (size_t i = 0; i < t.size(); ++i) {
    if (IsComment(t[i])) RefuseCondition("it holds a comment, which would cut off the rest of the statement");
    if (IsPunct(t[i], ';')) RefuseCondition("';' would end the statement");
    if (t[i].kind != SqlToken::Blank) size.Take(t, i);
    if (IsPunct(t[i], '(')) {
      ++depth;
    } else if (IsPunct(t[i], ')')) {
      if (depth == 0) RefuseCondition("a ')' closes a parenthesis that the condition did not open");
      --depth;
    } else if (depth == 0 && IsClauseWord(t[i])) {
      RefuseCondition("the word " + vb::UCase(t[i].text) + " outside parentheses would change the statement");
    } else if (IsLockingClause(t, i)) {
      RefuseCondition("a FOR UPDATE or FOR SHARE clause would lock rows");
    } else if (IsReachingFunction(t, i, false)) {
      RefuseCondition("the function " + Shown(t[i].text) + " reaches past the rows it reads");
    } else if (IsLargeValueFunction(t, i)) {
      RefuseCondition("the function " + Shown(t[i].text) + " builds a value as large as its count asks");
    }
  }
  if (depth > 0) RefuseCondition("a '(' is not closed");
}

void CheckColumnName(std::string_view name) {
  std::string_view bare = name;
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  if (!PlainName(bare))
    Raise(kDbSyntax, "The column name '" + Shown(name) +
                         "' is refused: a column name is a letter or '_' followed by letters, digits and '_'");
}

void CheckQueryText(std::string_view sql) {
  std::vector<SqlToken> t;
  if (std::string why = LexicalFault(sql, t); !why.empty()) RefuseQuery(why);
  size_t first = NextSolid(t, static_cast<size_t>(-1));
  while (first != std::string::npos && IsPunct(t[first], '(')) first = NextSolid(t, first);
  if (first == std::string::npos || !IsWord(t[first], "SELECT"))
    RefuseQuery("the statement must begin with SELECT" +
                (first == std::string::npos ? std::string() : ", not " + Shown(t[first].text)));
  int depth = 0;
  for (size_t i = first; i < t.size(); ++i) {
    if (IsPunct(t[i], '(')) ++depth;
    else if (IsPunct(t[i], ')')) --depth;
    else if (depth <= 0 && IsWord(t[i], "INTO")) RefuseQuery("SELECT ... INTO would write a table");
    else if (IsLockingClause(t, i)) RefuseQuery("a FOR UPDATE or FOR SHARE clause would lock rows");
    // The read-only transaction undoes a session setting, not a lock held
    // by the session or another session ended.
    else if (IsReachingFunction(t, i, true)) RefuseQuery("the function " + Shown(t[i].text) + " reaches past the rows it reads");
    else if (IsLargeValueFunction(t, i))
      RefuseQuery("the function " + Shown(t[i].text) + " builds a value as large as its count asks");
  }
}

}  // namespace erp::data
