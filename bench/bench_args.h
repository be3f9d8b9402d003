// The counts a benchmark program takes on its command line (rounds, sizes):
// a whole number of at least 1 each, or the program says how it is called
// and stops, so that a mistyped or unknown argument measures nothing
// rather than printing a time of no runs.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace erp::bench {

// argv[index] as a count, `fallback` when it is not given. `usage` names
// the arguments, e.g. "[rounds] [scale]".
inline int CountArg(int argc, char** argv, int index, int fallback, const char* usage) {
  if (argc <= index) return fallback;
  const char* text = argv[index];
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n < 1 || n > 1000000000) {
    std::fprintf(stderr, "usage: %s %s\n  (each a whole number of at least 1; \"%s\" is not)\n", argv[0], usage, text);
    std::exit(2);
  }
  return static_cast<int>(n);
}

}  // namespace erp::bench
