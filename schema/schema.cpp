// Parser of the schema text (the format of tables.schema) and access to the
// schema built into the library.
//
//   # comment                       (also after a statement)
//   table NAME
//     COLUMN  TYPE  [key]           indented; TYPE text(N) memo int smallint double money date bit
//   index NAME on TABLE(COL, ...) [where CONDITION]
//   dropped index NAME
//   row TABLE  COL=literal ...
//
// The parser stops at the first fault and names its line, so a broken edit of
// tables.schema is found where it was made.
#include "schema.h"

#include <cctype>
#include <optional>
#include <stdexcept>

namespace erp::schema {

namespace detail {
extern const char kTablesSchemaText[];  // generated from tables.schema at build time
}

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// bytes beyond ASCII can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped only at the end, so that a text with CRLF line ends parses like one
// with LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The DDL writes names unquoted, so nothing but letters, digits and underscores may pass, and no
// digit in first place.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The line without its comment: a '#' outside a quoted literal starts one.
std::string_view StripComment(std::string_view line) {
  // In A='it''s #1' # note the quotes toggle four times, so the first '#' is still inside the
  // literal and the second starts the comment.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') quoted = !quoted;  // a doubled quote toggles twice
    else if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// The words are views into `s`, not copies. Line and IndexLine rely on this when they subtract
// data pointers to find where a word stands in the statement.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Type words are matched in lower case only. The name and the key flag stay unset here; ColumnLine
// fills them in.
std::optional<Column> ParseType(std::string_view word) {
  static const std::pair<std::string_view, ColType> kPlain[] = {
      {"memo", ColType::Memo},     {"int", ColType::Int},     {"smallint", ColType::SmallInt},
      {"double", ColType::Double}, {"money", ColType::Money}, {"date", ColType::Date},
      {"bit", ColType::Bit}};
  for (const auto& [name, type] : kPlain)
    if (word == name) return Column{{}, type, 0, false};
  // text(N): Jet keeps at most 255 characters in a text column; longer texts are memo.
  if (word.size() > 6 && word.substr(0, 5) == "text(" && word.back() == ')') {
    // For text(40), eight characters long, this takes two characters from position 5: "40". The
    // limit of three digits keeps the sum below at 999 or less, so it cannot overflow before the
    // range check.
    std::string_view digits = word.substr(5, word.size() - 6);
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 255) return std::nullopt;
    return Column{{}, ColType::Text, n, false};
  }
  return std::nullopt;
}

// A literal of a required row: 'text' (quotes doubled inside), a plain number
// or NULL. Returns its length in `s`, or 0 when `s` does not start with one.
size_t LiteralLength(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == '\'') {
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] != '\'') continue;
      // A doubled quote is skipped as a pair. For 'it''s' the quotes at 3 and 4 are passed over
      // and the one at 6 ends the literal, giving length 7.
      if (i + 1 < s.size() && s[i + 1] == '\'') { ++i; continue; }
      return i + 1;
    }
    return 0;
  }
  size_t n = 0;
  while (n < s.size() && !IsSpace(s[n])) ++n;
  std::string_view word = s.substr(0, n);
  if (EqualNoCase(word, "NULL")) return n;
  // One leading minus and one dot are allowed: -1.5 gives 4. A lone minus or dot has no digit and
  // gives 0, as do 1.2.3, a plus sign and an exponent.
  size_t i = word[0] == '-' ? 1 : 0;
  size_t digits = 0, dots = 0;
  for (; i < word.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(word[i]))) ++digits;
    else if (word[i] == '.' && dots == 0) ++dots;
    else return 0;
  }
  return digits > 0 ? n : 0;
}

// Run feeds the text line by line to Line, which picks the handler by indentation and first word.
// The handlers add to result_ and report faults through Fail, whose first message ends the run.
// Names are looked up as they are met, so a table must stand above its indexes and rows.
class Parser {
 public:
  ParseResult Run(std::string_view text) {
    size_t pos = 0;
    while (pos <= text.size() && result_.error.empty()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(text.substr(pos, end - pos));
      pos = end + 1;
    }
    // The last table has no statement after it to close it, so its check for missing columns runs
    // here.
    if (result_.error.empty()) CloseTable();
    // After a fault the partly filled schema is thrown away, so the caller gets either a whole
    // schema or an error.
    if (!result_.error.empty()) result_.schema = Schema{};
    return std::move(result_);
  }

 private:
  // Only the first fault is kept. The line is a parameter because CloseTable reports a table
  // without columns at the table's own line, not where the parser stands by then.
  void Fail(int line, std::string message) {
    if (!result_.error.empty()) return;
    result_.line = line;
    result_.error = "line " + std::to_string(line) + ": " + std::move(message);
  }
  void Fail(std::string message) { Fail(line_, std::move(message)); }

  // The pointer goes into the tables vector and holds only until the next table is added.
  Table* Current() { return current_ ? &result_.schema.tables.back() : nullptr; }

  Table* FindTable(std::string_view name) {
    for (auto& t : result_.schema.tables)
      if (EqualNoCase(t.name, name)) return &t;
    return nullptr;
  }

  void Line(std::string_view raw) {
    std::string_view body = StripComment(raw);
    if (Trim(body).empty()) return;
    // Indentation alone marks a column line, so an indented index or row statement is read as a
    // column too.
    if (IsSpace(body.front())) return ColumnLine(Trim(body));
    CloseTable();
    if (!result_.error.empty()) return;
    std::string_view s = Trim(body);
    auto words = Words(s);
    if (words[0] == "table") return TableLine(words);
    if (words[0] == "index") return IndexLine(s, words);
    if (words[0] == "unique" && words.size() > 1 && words[1] == "index") {
      // The word "unique" is cut off and the rest parsed as a plain index line, which appends the
      // index last in its table; that last one is then marked. If IndexLine failed, the mark may
      // hit an earlier index, but Run discards the schema anyway.
      std::string_view rest = Trim(s.substr(static_cast<size_t>(words[1].data() - s.data())));
      IndexLine(rest, Words(rest));
      if (Table* t = FindTable(IndexTable(rest)); t && !t->indexes.empty()) t->indexes.back().unique = true;
      return;
    }
    if (words[0] == "row") return RowLine(s);
    if (words[0] == "dropped" && words.size() > 1 && words[1] == "index") {
      if (words.size() != 3 || !IsIdentifier(words[2])) return Fail("expected: dropped index NAME");
      if (IndexNamed(words[2])) return Fail("index " + std::string(words[2]) + " is both made and dropped");
      result_.schema.dropped_indexes.push_back(std::string(words[2]));
      return;
    }
    Fail("unknown statement '" + std::string(words[0]) + "' (expected table, index, unique index, dropped index or row)");
  }

  // A table's block ends at the next unindented statement or at the end.
  void CloseTable() {
    Table* t = Current();
    current_ = false;
    if (t && t->columns.empty()) Fail(tableLine_, "table " + t->name + " has no columns");
  }

  void TableLine(const std::vector<std::string_view>& words) {
    if (words.size() != 2 || !IsIdentifier(words[1])) return Fail("expected: table NAME");
    if (FindTable(words[1])) return Fail("table " + std::string(words[1]) + " is defined twice");
    // Tables and indexes share one set of names in both engines, so each is checked against the
    // other, here and in IndexLine.
    if (IndexNamed(words[1])) return Fail("table " + std::string(words[1]) + " has the name of an index");
    result_.schema.tables.push_back(Table{std::string(words[1]), {}, {}});
    current_ = true;
    tableLine_ = line_;
  }

  void ColumnLine(std::string_view s) {
    Table* t = Current();
    if (!t) return Fail("column line outside a table");
    auto words = Words(s);
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "key"))
      return Fail("expected: COLUMN TYPE [key]");
    if (!IsIdentifier(words[0])) return Fail("bad column name '" + std::string(words[0]) + "'");
    if (t->column(words[0])) return Fail("column " + std::string(words[0]) + " is defined twice in " + t->name);
    auto column = ParseType(words[1]);
    if (!column) return Fail("unknown column type '" + std::string(words[1]) + "'");
    column->name = std::string(words[0]);
    column->key = words.size() == 3;
    // Key columns must come first. RowLine depends on it: its check for missing keys stops at the
    // first column that is not a key.
    if (column->key && !t->columns.empty() && !t->columns.back().key)
      return Fail("key column " + column->name + " follows a non-key column");
    t->columns.push_back(std::move(*column));
  }

  bool IndexNamed(std::string_view name) const {
    for (const auto& t : result_.schema.tables)
      for (const auto& i : t.indexes)
        if (EqualNoCase(i.name, name)) return true;
    return false;
  }

  // The table an index line names, for the unique mark.
  static std::string_view IndexTable(std::string_view s) {
    size_t on = s.find(" on ");
    if (on == std::string_view::npos) return {};
    std::string_view target = Trim(s.substr(on + 4));
    return Trim(target.substr(0, target.find('(')));
  }

  void IndexLine(std::string_view s, const std::vector<std::string_view>& words) {
    // A partial index: the condition after " where " belongs to the SQL.
    std::string where;
    // The condition is cut off first, since it may hold parentheses of its own, and is kept as
    // written without being checked. `words` still covers the whole line, but only its first three
    // entries are used from here on.
    if (size_t w = s.find(" where "); w != std::string_view::npos) {
      where = std::string(Trim(s.substr(w + 7)));
      if (where.empty()) return Fail("expected: index NAME on TABLE(COLUMN, ...) where CONDITION");
      s = Trim(s.substr(0, w));
    }
    if (words.size() < 4 || words[2] != "on" || !IsIdentifier(words[1]))
      return Fail("expected: index NAME on TABLE(COLUMN, ...)");
    // Everything after "on": the table and its parenthesised column list, which
    // may contain blanks.
    std::string_view target = Trim(s.substr(static_cast<size_t>(words[2].data() - s.data()) + 2));
    // For PODT(PONO, SN) `open` is 4 and `close` is 13, the last character, so the list is the
    // eight characters between them. Anything after the closing parenthesis is refused.
    size_t open = target.find('('), close = target.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        close + 1 != target.size())
      return Fail("expected: index NAME on TABLE(COLUMN, ...)");
    std::string_view tableName = Trim(target.substr(0, open));
    Table* t = FindTable(tableName);
    if (!t) return Fail("index " + std::string(words[1]) + " on unknown table '" + std::string(tableName) + "'");
    if (IndexNamed(words[1]) || FindTable(words[1]))
      return Fail("index name " + std::string(words[1]) + " is already used");
    Index index{std::string(words[1]), t->name, {}, false, where};
    std::string_view list = target.substr(open + 1, close - open - 1);
    while (true) {
      size_t comma = list.find(',');
      // Without a further comma, substr takes the whole rest. An empty list or a trailing comma
      // gives an empty name, which matches no column and fails below.
      std::string_view name = Trim(list.substr(0, comma));
      const Column* c = t->column(name);
      if (!c) return Fail("index " + index.name + ": " + t->name + " has no column '" + std::string(name) + "'");
      // The table's own spelling of the column is stored, not the one on the index line.
      index.columns.push_back(c->name);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    t->indexes.push_back(std::move(index));
  }

  void RowLine(std::string_view s) {
    s = Trim(s.substr(3));
    size_t n = 0;
    while (n < s.size() && !IsSpace(s[n])) ++n;
    Table* t = FindTable(s.substr(0, n));
    if (!t) return Fail("row for unknown table '" + std::string(s.substr(0, n)) + "'");
    // InsertRowSql leaves an existing row alone through its conflict on the primary key. Without a
    // key there is no such conflict, and each run of the setup could add the row again.
    if (!t->hasKey()) return Fail("row for table " + t->name + ", which has no key");
    Row row{t->name, {}};
    s = Trim(s.substr(n));
    while (!s.empty()) {
      size_t eq = s.find('=');
      if (eq == std::string_view::npos) return Fail("expected COLUMN=literal");
      // The name is not trimmed, so a blank before '=' makes it a bad column name.
      std::string_view name = s.substr(0, eq);
      const Column* c = IsIdentifier(name) ? t->column(name) : nullptr;
      if (!c) return Fail("row: " + t->name + " has no column '" + std::string(name) + "'");
      for (const auto& [have, value] : row.values)
        if (have == c->name) return Fail("row: column " + c->name + " given twice");
      s.remove_prefix(eq + 1);
      size_t len = LiteralLength(s);
      // A literal must end at a blank or at the end of the line: A='x'B=1 is refused instead of
      // being split.
      if (len == 0 || (len < s.size() && !IsSpace(s[len])))
        return Fail("row: bad literal for " + c->name + " (expected 'text', a number or NULL)");
      // The literal is kept as SQL text with its quotes, because InsertRowSql puts it into VALUES
      // unchanged.
      row.values.emplace_back(c->name, std::string(s.substr(0, len)));
      s = Trim(s.substr(len));
    }
    for (const auto& c : t->columns) {
      if (!c.key) break;
      bool given = false;
      for (const auto& [have, value] : row.values) given = given || have == c.name;
      if (!given) return Fail("row: key column " + c.name + " of " + t->name + " missing");
    }
    result_.schema.rows.push_back(std::move(row));
  }

  ParseResult result_;
  int line_ = 0;
  bool current_ = false;  // the last table is still taking columns
  int tableLine_ = 0;
};

}  // namespace

// Ignoring case lets the setup look up the lower-case names that PostgreSQL reports. The result
// points into `columns` and is null when there is no such column.
const Column* Table::column(std::string_view name) const {
  for (const auto& c : columns)
    if (EqualNoCase(c.name, name)) return &c;
  return nullptr;
}

const Table* Schema::find(std::string_view name) const {
  for (const auto& t : tables)
    if (EqualNoCase(t.name, name)) return &t;
  return nullptr;
}

// Each call gets a fresh Parser, since Run moves the result out and leaves the line count used up.
ParseResult Parse(std::string_view text) { return Parser().Run(text); }

std::string_view Text() { return detail::kTablesSchemaText; }

// The built-in text is parsed on the first call and the schema then lives as long as the program,
// so references and pointers into it stay valid. A fault in the text throws logic_error, not
// RuntimeError; the static then stays unset and the next call parses again.
const Schema& Get() {
  static const Schema schema = [] {
    ParseResult r = Parse(Text());
    if (!r) throw std::logic_error("built-in tables.schema: " + r.error);
    return std::move(r.schema);
  }();
  return schema;
}

}  // namespace erp::schema
