// The compact cells of a read-only recordset's rows (cell_rows.h): their
// Variants, and the request a recordset makes for them.
#include "cell_rows.h"

#include <algorithm>
#include <utility>

#include "erp/error.h"

namespace erp::data {
namespace {

thread_local bool t_cells_asked = false;

}  // namespace

CellsRequest::CellsRequest() : previous_(t_cells_asked) { t_cells_asked = true; }
CellsRequest::~CellsRequest() { t_cells_asked = previous_; }

bool TakeCellsRequest() { return std::exchange(t_cells_asked, false); }

namespace {

constexpr size_t kBlockCells = 2048;    // 32 KiB of cells; their Variants 80 KiB
constexpr size_t kFirstText = 256;
constexpr size_t kTextBlock = 64 * 1024;

}  // namespace

CellRows::CellRows(size_t width) : width_(width ? width : 1), shift_(0) {
  while ((size_t{2} << shift_) * width_ <= kBlockCells) ++shift_;
  most_ = size_t{1} << shift_;
  top_ = shift_;
}

void CellRows::NewBlock() {
  block_cells_ = BlockRows(blocks_.size()) * width_;
  blocks_.push_back(std::make_unique_for_overwrite<Cell[]>(block_cells_));
  fill_ = 0;
}

void CellRows::SetText(Cell& c, std::string_view s) {
  c.kind = Kind::Text;
  c.length = static_cast<uint32_t>(s.size());
  if (s.size() > text_left_) {
    // A text longer than a block gets a block of its own; the room left in
    // the current one stays for the texts after it.
    const size_t grown = texts_.size() < 8 ? kFirstText << texts_.size() : kTextBlock;
    const size_t size = std::max(grown, s.size());
    texts_.push_back(std::make_unique_for_overwrite<char[]>(size));
    if (s.size() >= size) {
      std::copy(s.begin(), s.end(), texts_.back().get());
      c.text = texts_.back().get();
      return;
    }
    text_at_ = texts_.back().get();
    text_left_ = size;
  }
  std::copy(s.begin(), s.end(), text_at_);
  c.text = text_at_;
  text_at_ += s.size();
  text_left_ -= s.size();
}

void CellRows::Set(Cell& cell, const Variant& v) {
  cell.length = 0;
  struct V {
    CellRows& rows;
    Cell& c;
    void operator()(std::monostate) const { c.kind = Kind::Null; }  // a result holds no Empty
    void operator()(NullValue) const { c.kind = Kind::Null; }
    void operator()(MissingValue) const { Raise(kErrTypeMismatch); }
    void operator()(bool b) const { c.kind = Kind::Boolean, c.i = b; }
    void operator()(int16_t i) const { c.kind = Kind::Integer, c.i = i; }
    void operator()(int32_t i) const { c.kind = Kind::Long, c.i = i; }
    void operator()(float f) const { c.kind = Kind::Single, c.d = f; }
    void operator()(double d) const { c.kind = Kind::Double, c.d = d; }
    void operator()(Currency x) const { c.kind = Kind::Currency, c.i = x.scaled; }
    void operator()(Date d) const { c.kind = Kind::Date, c.d = d.serial; }
    void operator()(const std::string& s) const { rows.SetText(c, s); }
    void operator()(const ObjectPtr&) const { Raise(kErrTypeMismatch); }
  };
  std::visit(V{*this, cell}, v.raw());
}

double CellRows::Number(const Cell& c) {
  switch (c.kind) {
    case Kind::Boolean: return c.i ? -1 : 0;
    case Kind::Integer:
    case Kind::Long: return static_cast<double>(c.i);
    case Kind::Currency: return Currency{c.i}.ToDouble();
    default: return c.d;
  }
}

}  // namespace erp::data
