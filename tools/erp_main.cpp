// The `erp` command: dispatches to its subcommands by name.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

struct Subcommand {
  std::string_view name;
  std::string_view usage;
  int (*run)(const std::vector<std::string>& args);
};

const Subcommand kSubcommands[] = {
    {"run", "erp run FILE|-      run a script (from standard input with -)", erp::tools::RunCommand},
    {"init", "erp init [options]  create the schema in a database", erp::tools::InitCommand},
    {"demo", "erp demo [options]  run the main job on a fresh SQLite file", erp::tools::DemoCommand},
};

int Usage() {
  std::cerr << "usage:\n";
  for (const Subcommand& c : kSubcommands) std::cerr << "  " << c.usage << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string_view name = argv[1];
  for (const Subcommand& c : kSubcommands) {
    if (c.name != name) continue;
    try {
      return c.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "erp " << name << ": " << e.what() << '\n';
      return 1;
    }
  }
  std::cerr << "erp: unknown command '" << name << "'\n";
  return Usage();
}
