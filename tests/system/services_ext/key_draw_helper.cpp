// A drawer of keys in a process of its own, for the concurrency test:
//   key_draw_helper <connection string> <series> <column> <count> <year> <month> <day>
// prints each key drawn on a line of its own (or "failed: <text>"); a year,
// month or day below 0 is left out of the call.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "erp/object.h"
#include "erp/registry.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s cs series column count year month day\n", argv[0]);
    return 2;
  }
  erp::ObjectPtr sys = erp::CreateObject("Kernwal.CSystem");
  sys->Let("Language", erp::Variant("Unicode"));
  sys->Let("ConnectionString", erp::Variant(argv[1]));
  const int count = std::atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    erp::Args a{erp::Variant(argv[2]), erp::Variant(argv[3]), erp::Variant("")};
    for (int k = 5; k <= 7; ++k) {
      const int v = std::atoi(argv[k]);
      if (v >= 0) a.values.push_back(erp::Variant(static_cast<int16_t>(v)));
      else break;
    }
    const float r = sys->Call("GetTableKeyID", a).ToSingle();
    if (r == 100) std::printf("%s\n", a.values[2].ToString().c_str());
    else std::printf("failed: %s\n", sys->Get("ErrDescription").ToString().c_str());
  }
  return 0;
}
