// The find dialog's first paint, offscreen: from making the window over a
// form whose grid already holds its rows to the whole window drawn once,
// with 1k and with 100k rows. Prints the median of each and their ratio
// (target: 100k at most twice 1k, since only the visible rows are drawn).
#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "forms/std_find.h"
#include "windows/form_window.h"

namespace {

using namespace erp;
using Clock = std::chrono::steady_clock;

void FillGrid(quiran::StdFind& form, int rows) {
  const char* heads[] = {"PARTNO", "PARTNM", "CATEGORYNM", "TAXRATE", "ADDDT"};
  auto& cells = *form.grid.cells;
  cells.Resize(rows + 1, 5);
  for (int c = 0; c < 5; ++c) cells.set_text(0, c, heads[c]);
  for (int r = 1; r <= rows; ++r) {
    cells.set_text(r, 0, "P" + std::to_string(r));
    cells.set_text(r, 1, "Part number " + std::to_string(r));
    cells.set_text(r, 2, r % 2 ? "Frames" : "Wheels");
    cells.set_text(r, 3, std::to_string(r % 100) + ".5");
    cells.set_text(r, 4, "2024/03/01");
  }
  form.grid.col_widths = {3300, 4500, 4500, 1800, 1800};
}

double FirstPaintMs(int rows) {
  quiran::StdFind form;
  form.title = "Find";
  form.panel.InitOperators();
  FillGrid(form, rows);
  std::vector<double> ms;
  for (int i = 0; i < 15; ++i) {
    const auto t0 = Clock::now();
    auto w = quiran::windows::NewFindWindow(form, nullptr);
    w->show();
    QPixmap drawn = w->grab();
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    w->hide();
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  FirstPaintMs(1000);  // warm-up: fonts, styles
  const double small = FirstPaintMs(1000), large = FirstPaintMs(100000);
  std::printf("first paint  1k rows: %.2f ms\n", small);
  std::printf("first paint 100k rows: %.2f ms\n", large);
  std::printf("100k / 1k: %.2f (target <= 2)\n", large / small);
  return 0;
}
