// Recordset: opening over a connection, navigation, sort, clones and the
// in-memory edits of detached recordsets.
#include "erp/data/recordset.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "cursor_state.h"
#include "erp/data/connection.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data {

// --- RowStore / CursorState ---------------------------------------------------

size_t NoCaseHash::operator()(std::string_view s) const {
  // Each byte is lowered before it is mixed in, because names that NoCaseEq calls equal must also
  // hash alike. A change to the folding of one needs the same change in the other, or lookups in
  // the name index miss.
  size_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ static_cast<size_t>(std::tolower(c))) * 1099511628211ull;
  return h;
}

bool NoCaseEq::operator()(std::string_view a, std::string_view b) const { return vb::IEquals(a, b); }

// The name index is built at the first lookup and not refreshed here, so the columns must be
// complete before then. Since emplace keeps an existing key, a name that occurs twice finds the
// leftmost column. An unknown name gives -1, which the callers turn into kAdoNotFound.
int RowStore::Find(std::string_view name) {
  if (index_.empty() && !columns.empty())
    for (size_t i = 0; i < columns.size(); ++i) index_.emplace(columns[i].name, static_cast<int>(i));
  auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

void RowStore::Decode(Variant& v, size_t row, int col) {
  // v is Empty: the cell's Variant is made in its place, none moved in.
  std::destroy_at(&v);
  // The old Variant is already destroyed here, so a conversion that throws must leave a new Empty
  // one in its place. Otherwise the owner would later destroy an object that no longer exists.
  try {
    ::new (static_cast<void*>(&v)) Variant(cells->Value(row, static_cast<size_t>(col)));
  } catch (...) {
    ::new (static_cast<void*>(&v)) Variant();
    throw;
  }
}

// Turns the compact cells into rows of Variants, the only form SetValue and AddNew can write to.
// It does nothing on a store that holds rows already. The cells are dropped last, since At still
// reads from them inside the loop.
void RowStore::ToRows() {
  if (!cells) return;
  const size_t n = count();
  rows.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    std::vector<Variant> row;
    row.reserve(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) row.push_back(At(r, static_cast<int>(c)));
    rows.push_back(std::move(row));
  }
  // The Values read so far stay where they are for whoever holds them.
  cells.reset();
}

// Catches up with rows that a clone appended to the shared store. In store order a position is the
// row number itself and nothing is needed. In a sorted order the new rows go to the end, in the
// order they were added, and are not sorted into place until SetSort runs again.
void CursorState::SyncAdded() {
  const size_t n = store->count();
  if (!identity)
    for (size_t r = synced; r < n; ++r) order.push_back(static_cast<uint32_t>(r));
  synced = n;
}

void CursorState::NoCurrentRow() { Raise(kAdoEofBof); }

namespace {

// Makes a cursor with its own position and order over a store that other cursors may share. It
// starts on the first row not deleted; when there is none, the position ends up equal to the size,
// which is EOF.
std::shared_ptr<CursorState> OpenState(std::shared_ptr<RowStore> store) {
  auto s = std::make_shared<CursorState>();
  s->open = true;
  s->store = std::move(store);
  s->synced = s->store->count();
  s->pos = 0;
  while (static_cast<size_t>(s->pos) < s->size() && !s->LiveAt(s->pos)) ++s->pos;
  return s;
}

// The value a field of the given type holds for v.
Variant Coerce(const Variant& v, int32_t type) {
  // Empty becomes Null for every type, so an edited field never holds Empty.
  if (v.IsNull() || v.IsEmpty()) return Variant::Null();
  switch (type) {
    case adVarWChar:
    case adLongVarWChar:
    case adVarChar: return Variant(v.ToString());
    case adInteger: return Variant(v.ToLong());
    case adSmallInt: return Variant(v.ToInteger());
    // Goes through a double and rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    case adBigInt: return Variant(static_cast<int64_t>(vb::RoundHalfEven(v.ToDouble())));
    case adDouble: return Variant(v.ToDouble());
    case adSingle: return Variant(v.ToSingle());
    case adCurrency: return Variant(v.ToCurrency());
    case adDate: return Variant(v.ToDate());
    case adBoolean: return Variant(v.ToBool());
    default: return v;
  }
}

// Sort order of values: Null first, then numbers, dates, texts (binary).
int Rank(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return 0;
  if (v.IsNumber()) return 1;
  if (v.IsDate()) return 2;
  return 3;
}

// Values of different rank are ordered by rank alone, so the number 10 comes before the text "5".
// Texts compare by their bytes: "10" comes before "9", and "B" before "a".
int CompareValues(const Variant& a, const Variant& b) {
  int ra = Rank(a), rb = Rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: {
      double x = a.ToDouble(), y = b.ToDouble();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
      double x = a.ToDate().serial, y = b.ToDate().serial;
      return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
      int c = (a.IsString() && b.IsString()) ? std::get<std::string>(a.raw()).compare(std::get<std::string>(b.raw()))
                                             : a.ToString().compare(b.ToString());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
}

// One column of a sort, by its index in the store; the first key of the list decides before the
// later ones.
struct SortKey {
  int column;
  bool descending;
};

// Reads a list such as "QTY DESC, [Order Date]" into the keys (QTY, descending) and (Order Date,
// ascending). Only a last word of ASC or DESC is a direction, so a column whose name ends in such
// a word needs brackets: in "[Ship DESC]" the last word is "DESC]" and stays in the name. Commas
// split even inside brackets. An empty list gives no keys.
std::vector<SortKey> ParseSort(RowStore& store, std::string_view keys) {
  std::vector<SortKey> out;
  size_t i = 0;
  // The bound is inclusive so that an empty list or a closing comma yields one empty last part,
  // which ends the loop without an error. An empty part anywhere else, as in "A,,B", raises
  // kAdoArgs.
  while (i <= keys.size()) {
    size_t comma = keys.find(',', i);
    if (comma == std::string_view::npos) comma = keys.size();
    std::string part = vb::Trim(keys.substr(i, comma - i));
    i = comma + 1;
    if (part.empty()) {
      if (comma == keys.size()) break;
      Raise(kAdoArgs);
    }
    bool desc = false;
    size_t sp = part.find_last_of(" \t");
    if (sp != std::string::npos) {
      std::string dir = vb::Trim(part.substr(sp + 1));
      if (vb::IEquals(dir, "DESC")) { desc = true; part = vb::Trim(part.substr(0, sp)); }
      else if (vb::IEquals(dir, "ASC")) part = vb::Trim(part.substr(0, sp));
    }
    if (part.size() > 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
    int col = store.Find(part);
    if (col < 0) Raise(kAdoNotFound);
    out.push_back({col, desc});
  }
  return out;
}

// A sort key's value reduced once to what CompareValues looks at: its rank,
// its number (a date's serial) or its text. Sorting compares these instead
// of converting every value again in every comparison. A text also keeps
// its first eight bytes as one big-endian number, so that most comparisons
// of texts are settled inside the cells without reaching the texts.
struct SortCell {
  // The text is a view into the store, not a copy, so the cells are good only while the store's
  // values stay unchanged. SetSort builds them and drops them within one call.
  int rank;
  double number;
  std::string_view text;
  uint64_t prefix;
  size_t size;
};

// The first byte lands in the highest place, so comparing the numbers compares the texts byte by
// byte. "AB" becomes 0x4142000000000000.
uint64_t TextPrefix(std::string_view t) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
  return p;
}

// Must order as CompareValues does, because SetSort picks one or the other by the data and the
// result may not depend on which.
int CompareCells(const SortCell& a, const SortCell& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 0) return 0;
  if (a.rank < 3) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  // Bytes compare unsigned, as the texts' own comparison does; a shorter
  // text's missing bytes are zeros, below any byte that differs from them.
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  // With equal prefixes, two texts of at most eight bytes can differ only in zero bytes at the
  // end, so the length decides: "AB" comes before "AB" followed by a zero byte. If either text is
  // longer, the prefix has not seen all of it and the full comparison follows.
  if (a.size <= 8 && b.size <= 8) return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
  int c = a.text.compare(b.text);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void SetText(SortCell& c, std::string_view text) {
  c.text = text;
  c.prefix = TextPrefix(text);
  c.size = text.size();
}

// The cells of every row's keys, row by row; false when a key holds a value
// that sorts as text without being one (CompareValues then converts it on
// each comparison, and the sort keeps doing so).
bool SortCells(const RowStore& store, const std::vector<SortKey>& ks, std::vector<SortCell>& cells) {
  // With nk keys, key k of row r is at r * nk + k, the layout SetSort's comparison relies on.
  // Deleted rows get cells as well, so that the row number can serve as the index. A Null needs no
  // more than its rank.
  cells.assign(store.count() * ks.size(), SortCell{});
  size_t i = 0;
  if (const CellRows* compact = store.cells.get()) {
    // Read from the compact cells as Rank and ToDouble read their Variants.
    using Kind = CellRows::Kind;
    for (size_t r = 0; r < compact->rows(); ++r)
      for (const SortKey& k : ks) {
        const CellRows::Cell& v = compact->at(r, static_cast<size_t>(k.column));
        SortCell& c = cells[i++];
        // Every kind other than Null, Date and Text counts as a number.
        c.rank = v.kind == Kind::Null ? 0 : v.kind == Kind::Date ? 2 : v.kind == Kind::Text ? 3 : 1;
        if (c.rank == 1 || c.rank == 2) c.number = CellRows::Number(v);
        else if (c.rank == 3) SetText(c, compact->TextView(v));
      }
    // A compact store never answers false, which is why the fallback in SetSort can index the
    // store's rows directly.
    return true;
  }
  for (const auto& row : store.rows)
    for (const SortKey& k : ks) {
      const Variant& v = row[k.column];
      SortCell& c = cells[i++];
      c.rank = Rank(v);
      if (c.rank == 1) c.number = v.ToDouble();
      else if (c.rank == 2) c.number = v.ToDate().serial;
      else if (c.rank == 3) {
        // The cells are only partly filled at this point; the caller must not use them after a
        // false.
        if (!v.IsString()) return false;
        SetText(c, std::get<std::string>(v.raw()));
      }
    }
  return true;
}

}  // namespace

int SortCompare(const Variant& a, const Variant& b) { return CompareValues(a, b); }

// --- Field / Fields ---------------------------------------------------------------

namespace {
// Field objects can outlive the recordset's open state. Close clears the open flag when it drops
// the store, so this test must come before any use of the store.
CursorState& OpenCursor(const std::shared_ptr<CursorState>& c) {
  if (!c || !c->open) Raise(kAdoObjectClosed);
  return *c;
}
}  // namespace

const std::string& Field::Name() const { return OpenCursor(cursor_).store->columns[index_].name; }
const Variant& Field::Value() const { return OpenCursor(cursor_).Value(index_); }
int32_t Field::Type() const { return OpenCursor(cursor_).store->columns[index_].type; }
int32_t Field::DefinedSize() const { return OpenCursor(cursor_).store->columns[index_].defined_size; }

// The current row is asked for before the right to edit. The value is written into the store that
// clones share, so they see it at once; nothing is sent to the database.
void Field::SetValue(const Variant& v) {
  CursorState& c = OpenCursor(cursor_);
  const size_t r = c.CurrentRow();
  if (!c.editable) Raise(kAdoNotSupported);
  auto& row = c.store->rows[r];  // a store that takes edits holds rows of Variants
  const int32_t type = c.store->columns[index_].type;
  // A number for a Double field, the planning run's every cell, goes in as it is.
  if (type == adDouble && std::holds_alternative<double>(v.raw())) row[index_] = v;
  else row[index_] = Coerce(v, type);
}

void Field::Describe(ClassBuilder<Field>& b) {
  b.name("Field");
  b.get("Name", [](Field& f, Args&) { return Variant(f.Name()); });
  b.get("Value", [](Field& f, Args&) { return f.Value(); });
  b.let("Value", [](Field& f, const Variant& v) { f.SetValue(v); });
  b.get("Type", [](Field& f, Args&) { return Variant(f.Type()); });
  b.get("DefinedSize", [](Field& f, Args&) { return Variant(f.DefinedSize()); });
}

// While the recordset is closed this counts the fields appended so far for a standalone one.
// Reading through the slot lets a Fields object follow its recordset when it is closed and opened
// again.
int32_t Fields::Count() const {
  const auto& cursor = slot_->state;
  if (!cursor->open) return static_cast<int32_t>(cursor->appended.size());
  return static_cast<int32_t>(cursor->store->columns.size());
}

// A text is always taken as a name, so "0" looks for a column called 0; any other value is a
// position counted from zero. The Field returned is tied to the present cursor, not to the slot,
// and reports itself closed after the recordset is closed, even if that is opened again.
std::shared_ptr<Field> Fields::Item(const Variant& index) {
  const auto& cursor = slot_->state;
  CursorState& c = OpenCursor(cursor);
  int col;
  if (index.IsString()) {
    col = c.store->Find(std::get<std::string>(index.raw()));
  } else {
    col = index.ToLong();
    if (col < 0 || col >= static_cast<int>(c.store->columns.size())) col = -1;
  }
  if (col < 0) Raise(kAdoNotFound);
  return std::make_shared<Field>(cursor, col);
}

// Collects the columns of a standalone recordset before it is opened. A size of zero or less is
// replaced by one chosen by type, such as 255 for adVarWChar, or 8 for a type not listed.
void Fields::Append(std::string name, int32_t type, int32_t defined_size) {
  const auto& cursor = slot_->state;
  if (cursor->open) Raise(kAdoObjectOpen);
  if (defined_size <= 0) {
    switch (type) {
      case adSmallInt: case adBoolean: defined_size = 2; break;
      case adInteger: case adSingle: defined_size = 4; break;
      case adVarWChar: case adVarChar: defined_size = 255; break;
      default: defined_size = 8;
    }
  }
  cursor->appended.push_back({std::move(name), type, defined_size});
}

void Fields::Describe(ClassBuilder<Fields>& b) {
  b.name("Fields");
  b.get("Count", [](Fields& f, Args&) { return Variant(f.Count()); });
  b.get("Item", [](Fields& f, Args& a) { return Variant(f.Item(a[0])); });
  b.method("Append", [](Fields& f, Args& a) {
    f.Append(a[0].ToString(), a[1].ToLong(), a.has(2) ? a[2].ToLong() : 0);
    return Variant();
  });
}

// --- Recordset ----------------------------------------------------------------------

Recordset::Recordset() : state_(std::make_shared<CursorState>()), slot_(std::make_shared<CursorSlot>()) {
  // The slot is shared with the Fields objects handed out. It must point to the same state as
  // state_, which SetState maintains.
  slot_->state = state_;
}
Recordset::~Recordset() = default;

// The cached Field objects hold the previous state, so they are dropped with it. References
// obtained from Field() are invalid after this.
void Recordset::SetState(std::shared_ptr<CursorState> state) {
  state_ = std::move(state);
  slot_->state = state_;
  fields_.clear();
}

CursorState& Recordset::open_state() const {
  if (!state_->open) Raise(kAdoObjectClosed);
  return *state_;
}

// Works out what follows from the lock type, the connection and the cursor settings, so it must
// run after they change on an open recordset. With adLockOptimistic, for instance, a recordset is
// not editable while connected and becomes so once its connection is set to Nothing;
// adLockBatchOptimistic is editable either way.
void Recordset::Sync() {
  state_->editable = lock_type_ != adLockReadOnly && (!connection_ || lock_type_ == adLockBatchOptimistic);
  // The conversion acts on the shared store: an editable clone of a read-only recordset turns the
  // original's cells into rows too. The store is tested because the connection can also be set on
  // a closed recordset, which has none.
  if (state_->editable && state_->store && state_->store->cells) state_->store->ToRows();
  state_->count_unknown =
      cursor_location_ == adUseServer && (cursor_type_ == adOpenForwardOnly || cursor_type_ == adOpenDynamic);
}

namespace {
// adCmdUnspecified (-1) has every bit set and asks for nothing.
bool QueryOnly(int32_t options) { return options != adCmdUnspecified && (options & adCmdQueryOnly) != 0; }

// The statement's result as Attach will hold it: as compact cells when the
// recordset takes no edits (its lock type as Attach settles it).
ResultSet RunFor(Connection& cn, std::string_view sql, int32_t lock_type, int32_t options) {
  // The request has to stay alive while the statement runs, so it is an optional declared outside
  // the test; built inside the branch it would end before the run.
  std::optional<CellsRequest> ask;
  if (lock_type == adLockUnspecified || lock_type == adLockReadOnly) ask.emplace();
  return QueryOnly(options) ? cn.RunQuery(sql) : cn.Run(sql);
}
}  // namespace

void Recordset::Open(const Variant& source, const Variant& connection, int32_t cursor_type, int32_t lock_type,
                     int32_t options) {
  // The connection argument wins over the one set earlier: an object is used as it is, a text
  // opens a new connection, and anything else falls back to connection_. The choice is stored only
  // by Attach, so a statement that fails or returns no rows leaves the recordset's own connection
  // as it was.
  if (state_->open) Raise(kAdoObjectOpen);
  std::shared_ptr<Connection> cn = connection_;
  if (connection.IsObject()) {
    cn = connection.As<Connection>();
    if (!cn) Raise(kAdoArgs);
  } else if (connection.IsString()) {
    cn = std::make_shared<Connection>();
    cn->Open(connection.ToString());
  }
  if ((source.IsEmpty() || source.IsMissing()) && !cn) {
    // A standalone recordset over the appended fields.
    if (state_->appended.empty()) Raise(kAdoNoConnection);
    auto store = std::make_shared<RowStore>();
    // The appended fields move into the store, so after Close they must be appended again before
    // another standalone Open.
    store->columns = std::move(state_->appended);
    cursor_type_ = cursor_type == adOpenUnspecified ? adOpenStatic : cursor_type;
    // The default lock allows edits, without which the new, empty recordset could not be filled by
    // AddNew.
    lock_type_ = lock_type == adLockUnspecified ? adLockBatchOptimistic : lock_type;
    cursor_location_ = adUseClient;
    connection_.reset();
    SetState(OpenState(std::move(store)));
    Sync();
    return;
  }
  if (!cn) Raise(kAdoNoConnection);
  ResultSet r = RunFor(*cn, source.ToString(), lock_type, options);
  if (!r.returns_rows()) return;  // as ADO: a statement without rows leaves the recordset closed
  Attach(std::move(r), std::move(cn), cursor_type, lock_type);
}

void Recordset::Open(std::string_view sql, const std::shared_ptr<Connection>& connection, int32_t cursor_type,
                     int32_t lock_type, int32_t options) {
  if (state_->open) Raise(kAdoObjectOpen);
  if (!connection) Raise(kAdoNoConnection);
  ResultSet r = RunFor(*connection, sql, lock_type, options);
  if (!r.returns_rows()) return;
  Attach(std::move(r), connection, cursor_type, lock_type);
}

// Takes over a result as the new store and settles the unspecified options: read-only lock, and
// forward-only cursor on the server side. A client-side cursor is static whatever was asked.
// SetState must precede Sync, which works on the state just installed.
void Recordset::Attach(ResultSet result, std::shared_ptr<Connection> connection, int32_t cursor_type,
                       int32_t lock_type) {
  auto store = std::make_shared<RowStore>();
  store->columns = std::move(result.columns);
  if (result.cells) {
    store->cell_rows = result.cells->rows();
    // One entry for each block of cells, found from the last row: if that lies in block 2, three
    // entries are made. Without rows there is no last row, and the subtraction would wrap around.
    // Both this and the row count must be read before the cells are moved away.
    store->values.resize(store->cell_rows ? result.cells->PlaceOf(store->cell_rows - 1).block + 1 : 0);
    store->cells = std::move(result.cells);
  } else {
    store->rows = std::move(result.rows);
  }
  // The count is that of the store, so this must follow the transfer of the rows or cells.
  store->deleted.assign(store->count(), 0);
  store->live = store->count();
  cursor_type_ = cursor_location_ == adUseClient ? adOpenStatic
                 : cursor_type == adOpenUnspecified ? adOpenForwardOnly
                                                    : cursor_type;
  lock_type_ = lock_type == adLockUnspecified ? adLockReadOnly : lock_type;
  connection_ = std::move(connection);
  SetState(OpenState(std::move(store)));
  Sync();
}

// Connection, lock type and cursor settings are kept, so the recordset can be opened again with
// them. The store itself lives on while a clone holds it.
void Recordset::Close() {
  open_state();
  // Field objects handed out share this state and see the recordset closed.
  state_->open = false;
  state_->store.reset();
  state_->order.clear();
  state_->identity = true;
  state_->sort.clear();
  state_->pos = -1;
  fields_.clear();
}

int32_t Recordset::State() const { return state_->open ? adStateOpen : adStateClosed; }

// Rows added through a clone are taken in first. A cursor at the end of three rows, at position 3,
// therefore stands on the fourth once a clone has added it, and is no longer at EOF. With no live
// row both EOF and BOF are true.
bool Recordset::EOF() const {
  CursorState& s = open_state();
  s.Sync();
  return s.store->live == 0 || s.pos >= static_cast<ptrdiff_t>(s.size());
}

bool Recordset::BOF() const {
  CursorState& s = open_state();
  return s.store->live == 0 || s.pos < 0;
}

// The test for live rows is also what guarantees that the search ends within the order; MoveLast
// depends on it in the same way.
void Recordset::MoveFirst() {
  CursorState& s = open_state();
  s.Sync();
  if (s.store->live == 0) Raise(kAdoEofBof);
  ptrdiff_t p = 0;
  while (!s.LiveAt(p)) ++p;
  s.pos = p;
}

void Recordset::MoveLast() {
  CursorState& s = open_state();
  s.Sync();
  if (s.store->live == 0) Raise(kAdoEofBof);
  ptrdiff_t p = static_cast<ptrdiff_t>(s.size()) - 1;
  while (!s.LiveAt(p)) --p;
  s.pos = p;
}

void Recordset::MoveNext() { Move(1); }
void Recordset::MovePrevious() { Move(-1); }

// Steps over deleted rows without counting them: with rows 0 to 4 and row 2 deleted, Move(2) from
// row 1 ends on row 4. Running off an end stops at BOF or EOF without an error; only a further
// move in that direction raises. Move(0) just requires a current row.
void Recordset::Move(int32_t n) {
  CursorState& s = open_state();
  s.Sync();
  const ptrdiff_t size = static_cast<ptrdiff_t>(s.size());
  const bool bof = s.store->live == 0 || s.pos < 0;
  const bool eof = s.store->live == 0 || s.pos >= size;
  if (n == 0) {
    if (bof || eof) Raise(kAdoEofBof);
    return;
  }
  if (n > 0 ? eof : bof) Raise(kAdoEofBof);
  ptrdiff_t p = s.pos;
  const ptrdiff_t step = n > 0 ? 1 : -1;
  // Counted in 64 bits because the lowest 32-bit number has no positive counterpart in 32 bits.
  for (int64_t left = n > 0 ? n : -static_cast<int64_t>(n); left > 0; --left) {
    do p += step;
    while (p >= 0 && p < size && !s.LiveAt(p));
    if (p < 0 || p >= size) break;
  }
  // The only positions outside the rows are -1 for BOF and the size for EOF.
  s.pos = p < 0 ? -1 : p >= size ? size : p;
}

int32_t Recordset::RecordCount() const {
  CursorState& s = open_state();
  if (s.count_unknown) return -1;
  return static_cast<int32_t>(s.store->live);
}

int32_t Recordset::FieldCount() const {
  if (!state_->open) return static_cast<int32_t>(state_->appended.size());
  return static_cast<int32_t>(state_->store->columns.size());
}

// All the Field objects are made at the first call, so a reference stays usable across moves and
// later calls, until SetState or Close clears them.
data::Field& Recordset::Field(int32_t index) {
  CursorState& s = open_state();
  const int32_t n = static_cast<int32_t>(s.store->columns.size());
  if (index < 0 || index >= n) Raise(kAdoNotFound);
  if (fields_.empty()) {
    fields_.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) fields_.emplace_back(state_, i);
  }
  return fields_[static_cast<size_t>(index)];
}

data::Field& Recordset::Field(std::string_view name) {
  int col = open_state().store->Find(name);
  if (col < 0) Raise(kAdoNotFound);
  return Field(col);
}

std::shared_ptr<data::Fields> Recordset::FieldsObject() { return std::make_shared<data::Fields>(slot_); }

const std::string& Recordset::Sort() const { return state_->sort; }

// The keys are parsed and the new order completed before the cursor changes, so an unknown column
// leaves the old sort in force. An empty list returns to store order. Only this cursor is
// affected: the rows stay in place and clones keep their own order.
void Recordset::SetSort(std::string_view keys) {
  CursorState& s = open_state();
  s.Sync();
  std::vector<SortKey> ks = ParseSort(*s.store, keys);
  if (ks.empty()) {
    s.identity = true;
    s.order.clear();
  } else {
    // Every sort starts from store order and is stable, so rows with equal keys stand as they do
    // in the store, not as a previous sort left them.
    std::vector<uint32_t> order(s.store->count());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    const auto& rows = s.store->rows;
    std::vector<SortCell> cells;
    if (SortCells(*s.store, ks, cells)) {
      const size_t nk = ks.size();
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        // Row a's keys begin at a * nk: with two keys, row 3 has cells 6 and 7.
        const SortCell* x = &cells[a * nk];
        const SortCell* y = &cells[b * nk];
        for (size_t k = 0; k < nk; ++k) {
          int c = CompareCells(x[k], y[k]);
          // Descending reverses the ranks too, so Nulls come last.
          if (c != 0) return ks[k].descending ? c > 0 : c < 0;
        }
        return false;
      });
    } else {
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (const SortKey& k : ks) {
          int c = CompareValues(rows[a][k.column], rows[b][k.column]);
          if (c != 0) return k.descending ? c > 0 : c < 0;
        }
        return false;
      });
    }
    s.order = std::move(order);
    s.identity = false;
  }
  s.sort = std::string(keys);
  // As ADO: the first row of the new order becomes current.
  s.pos = 0;
  while (s.pos < static_cast<ptrdiff_t>(s.size()) && !s.LiveAt(s.pos)) ++s.pos;
}

// The row is in the store at once, filled with Nulls, and clones see it at their next Sync. Rows
// and deleted flags must grow together, one flag to a row. The second Sync brings the row into
// this cursor's order, where it is last even when sorted.
void Recordset::AddNew() {
  CursorState& s = open_state();
  if (!s.editable) Raise(kAdoNotSupported);
  s.Sync();
  RowStore& st = *s.store;
  st.rows.emplace_back(st.columns.size(), Variant::Null());
  st.deleted.push_back(0);
  ++st.live;
  s.Sync();
  s.pos = static_cast<ptrdiff_t>(s.size()) - 1;
}

// Only marks the row: removing it would shift the row numbers held in the orders of this cursor
// and its clones. The position stays on the deleted row until the next move.
void Recordset::Delete() {
  CursorState& s = open_state();
  s.CurrentRow();
  if (!s.editable) Raise(kAdoNotSupported);
  s.store->deleted[s.RowAt(static_cast<size_t>(s.pos))] = 1;
  --s.store->live;
}

// The clone shares the rows, edits and deletions but has its own position, starting at the first
// live row in store order; the sort is not carried over. Its lock type may differ, so one can be
// read-only while the other edits.
std::shared_ptr<Recordset> Recordset::Clone(int32_t lock_type) {
  CursorState& s = open_state();
  auto c = std::make_shared<Recordset>();
  c->connection_ = connection_;
  c->cursor_location_ = cursor_location_;
  c->cursor_type_ = cursor_type_;
  c->lock_type_ = lock_type == adLockUnspecified ? lock_type_ : lock_type;
  c->SetState(OpenState(s.store));
  c->Sync();
  return c;
}

// Allowed on an open recordset, unlike the other settings: passing null detaches it, and Sync then
// makes it editable unless its lock is read-only.
void Recordset::SetActiveConnection(std::shared_ptr<Connection> connection) {
  connection_ = std::move(connection);
  Sync();
}

void Recordset::SetCursorLocation(int32_t location) {
  if (state_->open) Raise(kAdoObjectOpen);
  if (location != adUseServer && location != adUseClient) Raise(kAdoArgs);
  cursor_location_ = location;
}

void Recordset::SetCursorType(int32_t type) {
  if (state_->open) Raise(kAdoObjectOpen);
  cursor_type_ = type;
}

void Recordset::SetLockType(int32_t type) {
  if (state_->open) Raise(kAdoObjectOpen);
  lock_type_ = type;
}

// --- late-bound members ------------------------------------------------------------

namespace {

// Nothing, Empty and Null all mean no connection, which detaches the recordset. A text opens a new
// connection; a different object or a value of another type raises kAdoArgs.
std::shared_ptr<Connection> ConnectionArg(const Variant& v) {
  if (v.IsObject()) {
    auto p = std::get<ObjectPtr>(v.raw());
    if (!p) return nullptr;  // Nothing
    auto cn = std::dynamic_pointer_cast<Connection>(p);
    if (!cn) Raise(kAdoArgs);
    return cn;
  }
  if (v.IsString()) {
    auto cn = std::make_shared<Connection>();
    cn->Open(v.ToString());
    return cn;
  }
  if (v.IsEmpty() || v.IsNull()) return nullptr;
  Raise(kAdoArgs);
}

int32_t IntArg(const Args& a, size_t i, int32_t def) { return a.has(i) ? a.get(i).ToLong() : def; }

}  // namespace

void Recordset::Describe(ClassBuilder<Recordset>& b) {
  b.name("Recordset");
  b.method("Open", [](Recordset& r, Args& a) {
    // Omitted arguments become the unspecified values, which Open and Attach then replace with
    // their defaults.
    r.Open(a.get(0), a.has(1) ? a.get(1) : Variant::Missing(), IntArg(a, 2, adOpenUnspecified),
           IntArg(a, 3, adLockUnspecified), IntArg(a, 4, adCmdUnspecified));
    return Variant();
  });
  b.method("Close", [](Recordset& r, Args&) { r.Close(); return Variant(); });
  b.get("State", [](Recordset& r, Args&) { return Variant(r.State()); });
  b.get("EOF", [](Recordset& r, Args&) { return Variant(r.EOF()); });
  b.get("BOF", [](Recordset& r, Args&) { return Variant(r.BOF()); });
  b.method("MoveFirst", [](Recordset& r, Args&) { r.MoveFirst(); return Variant(); });
  b.method("MoveLast", [](Recordset& r, Args&) { r.MoveLast(); return Variant(); });
  b.method("MoveNext", [](Recordset& r, Args&) { r.MoveNext(); return Variant(); });
  b.method("MovePrevious", [](Recordset& r, Args&) { r.MovePrevious(); return Variant(); });
  b.method("Move", [](Recordset& r, Args& a) { r.Move(a[0].ToLong()); return Variant(); });
  b.get("RecordCount", [](Recordset& r, Args&) { return Variant(r.RecordCount()); });
  b.get("Fields", [](Recordset& r, Args& a) {
    // Serves both rs.Fields("QTY"), which goes straight to the item, and plain rs.Fields, which
    // gives the collection.
    if (a.has(0)) return Variant(r.FieldsObject()->Item(a[0]));
    return Variant(r.FieldsObject());
  });
  b.get("Sort", [](Recordset& r, Args&) { return Variant(r.Sort()); });
  b.let("Sort", [](Recordset& r, const Variant& v) { r.SetSort(v.ToString()); });
  b.method("AddNew", [](Recordset& r, Args&) { r.AddNew(); return Variant(); });
  b.method("Update", [](Recordset& r, Args&) { r.Update(); return Variant(); });
  b.method("Delete", [](Recordset& r, Args&) { r.Delete(); return Variant(); });
  b.method("Clone", [](Recordset& r, Args& a) { return Variant(r.Clone(IntArg(a, 0, adLockUnspecified))); });
  b.get("ActiveConnection", [](Recordset& r, Args&) {
    return r.ActiveConnection() ? Variant(r.ActiveConnection()) : Variant(ObjectPtr());
  });
  b.let("ActiveConnection", [](Recordset& r, const Variant& v) { r.SetActiveConnection(ConnectionArg(v)); });
  b.get("CursorLocation", [](Recordset& r, Args&) { return Variant(r.CursorLocation()); });
  b.let("CursorLocation", [](Recordset& r, const Variant& v) { r.SetCursorLocation(v.ToLong()); });
  b.get("CursorType", [](Recordset& r, Args&) { return Variant(r.CursorType()); });
  b.let("CursorType", [](Recordset& r, const Variant& v) { r.SetCursorType(v.ToLong()); });
  b.get("LockType", [](Recordset& r, Args&) { return Variant(r.LockType()); });
  b.let("LockType", [](Recordset& r, const Variant& v) { r.SetLockType(v.ToLong()); });
}

}  // namespace erp::data
