// The per-thread cache of statement translations: by the statement's text,
// and for statements with literals by their shape, so that a keyed read
// with a key not seen before costs one pass over its text and a lookup
// instead of the whole translation.
//
// A shape stands for every statement that differs from it only in the
// literals that Parameterize lifts. Its translation holds for all of them
// because the translation carries such a literal through as written and
// decides nothing by its text, with two exceptions kept off the shape
// path: a text that reads as a date (it may become the canonical date,
// by where it stands and by the database's columns), and a statement the
// translation refuses (a NUL, a text the tokenizer refuses). Whether a
// shape's literals come through as written is checked on the statement
// that first brings the shape, by finding the same literals, in order, in
// its translation; a shape where they do not (TOP n moved to LIMIT n, a
// number pattern made a text) is cached by its texts alone.
#include "translate_cache.h"

#include <unordered_map>

#include "erp/data/translate.h"

namespace erp::data {
namespace {

struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using TranslationMap = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

// Business code builds the same few hundred statement shapes over and over;
// texts with literals rarely repeat. Each map is bounded by this.
constexpr size_t kCacheSize = 4096;
// A long text (a long IN list) is seldom run again.
constexpr size_t kLongText = 1u << 16;

// The translation of every statement of one shape: the translated text
// without its lifted literals, where each goes back, and the translated
// shape as SQLite prepares it.
struct Shape {
  std::string translated;
  std::vector<size_t> cuts;
  std::string lifted;
};
using ShapeMap = std::unordered_map<std::string, Shape, Hash, std::equal_to<>>;

// The hashes of texts found by their shape lately, kSeenWays to a slot, the
// later first: a text found again while its slot still holds it is kept
// by its text as well. A prime count of slots spreads texts that differ
// only in a few characters.
constexpr size_t kSeenWays = 4;
constexpr size_t kSeenSlots = 1021;

struct Caches {
  TranslationMap texts;
  ShapeMap shapes;
  std::vector<size_t> seen = std::vector<size_t>(kSeenWays * kSeenSlots);
};

// Whether the text came by lately; if not, it is marked as come by now.
bool SeenLately(std::string_view sql, Caches& caches) {
  const size_t h = std::hash<std::string_view>()(sql) | 1;  // 0 marks an empty place
  size_t* slot = &caches.seen[kSeenWays * (h % kSeenSlots)];
  for (size_t w = 0; w < kSeenWays; ++w)
    if (slot[w] == h) return true;
  for (size_t w = kSeenWays - 1; w > 0; --w) slot[w] = slot[w - 1];
  slot[0] = h;
  return false;
}

// The statement being translated, lifted: its shape (NUL in place of each
// literal, then the literals' kinds), its literals' values and places.
struct Lifted {
  Parameterized client;
  std::vector<LiteralSpan> spans;
};

thread_local LiftedStatement last_lifted;
thread_local const std::string* last_text = nullptr;

void Remember(const std::string& text, const std::string& sql, const std::vector<BoundValue>& values) {
  last_text = &text;
  last_lifted = {&sql, &values};
}

std::string TranslateFor(std::string_view sql, Dialect dialect, DateColumns* dates, bool* consulted) {
  std::string common = TranslateCommon(sql, dates, consulted);
  return dialect == Dialect::SQLite ? TranslateSqlite(common) : TranslatePostgres(common);
}

// A text literal that the translation may rewrite as a date.
bool DateLike(std::string_view literal) {
  std::string_view content = literal.substr(1, literal.size() - 2);
  if (content.find('\'') != std::string_view::npos) return false;
  std::string canon = CanonicalDateText(content);
  return !canon.empty() && canon != content;
}

// False when the statement has no shape to be found by: no literal to
// lift, a literal the translation may rewrite, or a text the translation
// refuses (it then refuses it on the way by its text).
bool LiftStatement(std::string_view sql, Lifted& out) {
  if (sql.find('\0') != std::string_view::npos) return false;
  try {
    if (!Parameterize(sql, out.client, out.spans, '\0')) return false;
  } catch (...) {
    return false;
  }
  for (const LiteralSpan& s : out.spans)
    if (sql[s.at] == '\'' && DateLike(sql.substr(s.at, s.size))) return false;
  // A text and a number in one place translate differently (`x LIKE 5`
  // matches the text '5' on PostgreSQL): the kinds are part of the shape.
  out.client.sql += '\0';
  for (const BoundValue& v : out.client.values) out.client.sql += static_cast<char>('0' + v.kind);
  return true;
}

// The shape of `sql` from its translation, when the translation holds the
// statement's lifted literals as written, in their order, and lifts them
// alike.
bool ShapeFrom(std::string_view sql, const Lifted& lifted, const std::string& translated, Shape& out) {
  Parameterized p;
  std::vector<LiteralSpan> spans;
  try {
    if (!Parameterize(translated, p, spans, '?')) return false;
  } catch (...) {
    return false;
  }
  if (spans.size() != lifted.spans.size()) return false;
  for (size_t i = 0; i < spans.size(); ++i)
    if (std::string_view(translated).substr(spans[i].at, spans[i].size) !=
        sql.substr(lifted.spans[i].at, lifted.spans[i].size))
      return false;
  size_t from = 0;
  for (const LiteralSpan& s : spans) {
    out.translated.append(translated, from, s.at - from);
    out.cuts.push_back(out.translated.size());
    from = s.at + s.size;
  }
  out.translated.append(translated, from);
  out.lifted = std::move(p.sql);
  return true;
}

// The translation of `sql` from its shape: the literals put back as written.
void Rebuild(const Shape& shape, std::string_view sql, const Lifted& lifted, std::string& out) {
  out.clear();
  size_t from = 0;
  for (size_t i = 0; i < shape.cuts.size(); ++i) {
    out.append(shape.translated, from, shape.cuts[i] - from);
    out.append(sql.substr(lifted.spans[i].at, lifted.spans[i].size));
    from = shape.cuts[i];
  }
  out.append(shape.translated, from);
}

// A translation that asked the database about a column holds for that
// database only: it is made again each time (a date text next to a column
// is rare, as business code writes dates in the canonical form).
const std::string& Cached(std::string_view sql, Dialect dialect, DateColumns* dates, Caches& caches) {
  thread_local Lifted lifted;
  thread_local std::string rebuilt, uncached;
  last_text = nullptr;
  if (auto it = caches.texts.find(sql); it != caches.texts.end()) return it->second;
  const bool shaped = LiftStatement(sql, lifted);
  const Shape* shape = nullptr;
  std::string out;
  if (shaped) {
    if (auto it = caches.shapes.find(lifted.client.sql); it != caches.shapes.end()) {
      shape = &it->second;
      // Most such texts come once (a key not read before); one that comes
      // again soon (a batch's inserts in every round) is kept by its text,
      // as a lookup costs less than the lifting.
      if (!SeenLately(sql, caches)) {
        Rebuild(*shape, sql, lifted, rebuilt);
        Remember(rebuilt, shape->lifted, lifted.client.values);
        return rebuilt;
      }
      Rebuild(*shape, sql, lifted, out);
    }
  }
  if (!shape) {
    bool consulted = false;
    out = TranslateFor(sql, dialect, dates, &consulted);
    if (consulted || sql.size() > kLongText) {
      uncached = std::move(out);
      return uncached;
    }
    if (Shape s; shaped && ShapeFrom(sql, lifted, out, s)) {
      if (caches.shapes.size() >= kCacheSize) caches.shapes.clear();
      shape = &caches.shapes.emplace(lifted.client.sql, std::move(s)).first->second;
    }
  }
  if (caches.texts.size() >= kCacheSize) caches.texts.clear();
  const std::string& text = caches.texts.emplace(std::string(sql), std::move(out)).first->second;
  if (shape) Remember(text, shape->lifted, lifted.client.values);
  return text;
}

Caches& CachesOf(Dialect dialect, bool by_session) {
  thread_local Caches caches[2][2];
  return caches[by_session][dialect == Dialect::SQLite ? 0 : 1];
}

}  // namespace

const std::string& TranslateCached(std::string_view sql, Dialect dialect) {
  return Cached(sql, dialect, nullptr, CachesOf(dialect, false));
}

const std::string& TranslateCached(std::string_view sql, Session& session) {
  const Dialect dialect = session.dialect();
  return Cached(sql, dialect, session.date_columns(), CachesOf(dialect, true));
}

const LiftedStatement* LiftedFormOf(std::string_view translated) {
  if (!last_text || *last_text != translated) return nullptr;
  return &last_lifted;
}

std::string Translate(std::string_view sql, Dialect dialect) { return TranslateCached(sql, dialect); }
std::string Translate(std::string_view sql, Session& session) { return TranslateCached(sql, session); }

}  // namespace erp::data
