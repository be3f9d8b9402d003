// The grid and status-bar controls as the services object drives them:
// late-bound, by member name, so that the find dialogs' widgets and the
// plain in-memory controls below serve alike.
//
//   grid:        Rows (number of rows, the heading row 0 included), Cols,
//                TextMatrix(row, col) read and written as text
//   status bar:  Panels(index) (1-based), giving a panel whose Text is written
//
// A control lacking a member raises 438; a row, column or panel out of range
// raises 9.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "erp/error.h"
#include "erp/object.h"

namespace erp::ui {

// --- driving any control that has the members ---------------------------------
inline int32_t GridRows(Object& grid) { return grid.Get("Rows").ToLong(); }

inline std::string GridText(Object& grid, int32_t row, int32_t col) {
  return grid.Get("TextMatrix", Args{Variant(row), Variant(col)}).ToString();
}

inline void SetGridText(Object& grid, int32_t row, int32_t col, const std::string& text) {
  Args a{Variant(row), Variant(col), Variant(text)};
  grid.Invoke("TextMatrix", CallKind::Let, a);
}

inline void SetPanelText(Object& status_bar, int32_t index, const Variant& text) {
  status_bar.Get("Panels", Args{Variant(index)}).ToObject()->Let("Text", text);
}

// --- plain in-memory controls ----------------------------------------------------
namespace detail {
inline int32_t Index(const Variant& v, int32_t lo, int32_t count) {
  const int32_t i = v.ToLong();
  if (i < lo || i >= lo + count) Raise(kErrSubscript);
  return i - lo;
}
}  // namespace detail

// A grid of text cells; row 0 is the heading row.
class MemoryGrid : public Object {
 public:
  MemoryGrid(int32_t rows, int32_t cols) { Resize(rows, cols); }

  int32_t rows() const { return static_cast<int32_t>(cells_.size()); }
  int32_t cols() const { return cols_; }
  const std::string& text(int32_t row, int32_t col) const { return cells_.at(row).at(col); }
  void set_text(int32_t row, int32_t col, std::string t) { cells_.at(row).at(col) = std::move(t); }

  // New cells are empty; cells cut off are gone.
  void Resize(int32_t rows, int32_t cols) {
    if (rows < 0 || cols < 0) Raise(kErrInvalidCall);
    cols_ = cols;
    cells_.resize(rows);
    for (auto& r : cells_) r.resize(cols);
  }

  const MemberTable* Members() const override {
    static const MemberTable table = [] {
      MemberTable t;
      t.class_name = "MemoryGrid";
      Member& rows = t.Add("Rows");
      rows.get = [](Object& o, Args&) { return Variant(Self(o).rows()); };
      rows.let = [](Object& o, Args&, const Variant& v) { Self(o).Resize(v.ToLong(), Self(o).cols_); };
      Member& cols = t.Add("Cols");
      cols.get = [](Object& o, Args&) { return Variant(Self(o).cols_); };
      cols.let = [](Object& o, Args&, const Variant& v) { Self(o).Resize(Self(o).rows(), v.ToLong()); };
      Member& cell = t.Add("TextMatrix");
      cell.get = [](Object& o, Args& a) {
        MemoryGrid& g = Self(o);
        return Variant(g.cells_[detail::Index(a[0], 0, g.rows())][detail::Index(a[1], 0, g.cols_)]);
      };
      cell.let = [](Object& o, Args& a, const Variant& v) {
        MemoryGrid& g = Self(o);
        g.cells_[detail::Index(a[0], 0, g.rows())][detail::Index(a[1], 0, g.cols_)] = v.ToString();
      };
      return t;
    }();
    return &table;
  }

 private:
  static MemoryGrid& Self(Object& o) { return static_cast<MemoryGrid&>(o); }
  int32_t cols_ = 0;
  std::vector<std::vector<std::string>> cells_;
};

// One panel of a status bar.
class MemoryPanel : public Dispatchable<MemoryPanel> {
 public:
  static void Describe(ClassBuilder<MemoryPanel>& b) {
    b.name("Panel");
    b.setting("Text", &MemoryPanel::text);
    b.get("Text", [](MemoryPanel& p, Args&) { return Variant(p.text); });
  }
  std::string text;
};

// A status bar with a fixed number of panels, numbered from 1.
class MemoryStatusBar : public Dispatchable<MemoryStatusBar> {
 public:
  explicit MemoryStatusBar(int32_t panels) {
    for (int32_t i = 0; i < panels; ++i) panels_.push_back(std::make_shared<MemoryPanel>());
  }
  static void Describe(ClassBuilder<MemoryStatusBar>& b) {
    b.name("StatusBar");
    b.get("Panels", [](MemoryStatusBar& s, Args& a) {
      return Variant(s.panels_[detail::Index(a[0], 1, s.count())]);
    });
  }
  int32_t count() const { return static_cast<int32_t>(panels_.size()); }
  // Panel `index` (1-based).
  const std::string& text(int32_t index) const { return panels_.at(index - 1)->text; }
  void set_text(int32_t index, std::string t) { panels_.at(index - 1)->text = std::move(t); }

 private:
  std::vector<std::shared_ptr<MemoryPanel>> panels_;
};

}  // namespace erp::ui
