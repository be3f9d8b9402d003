// The `erp` command: dispatches to its subcommands by name, and answers
// --help, help and --version itself.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "usage.h"

namespace {

// Picks a handler by the first argument and passes it only what follows, so args[0] is the first
// word after the command name. The exit status is 0 for help and version, 2 for a missing or
// unknown command, 1 for an exception that gets this far, and otherwise whatever the handler
// returns.
struct Subcommand {
  std::string_view name;
  int (*run)(const std::vector<std::string>& args);
};

const Subcommand kSubcommands[] = {
    {"run", erp::tools::RunCommand},
    {"init", erp::tools::InitCommand},
    {"demo", erp::tools::DemoCommand},
};

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << erp::tools::UsageText();
    return 2;
  }
  std::string_view name = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (IsHelp(name) || name == "help") {
    std::cout << erp::tools::UsageText(args.empty() ? std::string_view() : std::string_view(args[0]));
    return 0;
  }
  if (name == "--version") {
    std::cout << "erp " << ERP_VERSION << '\n';
    return 0;
  }
  for (const Subcommand& c : kSubcommands) {
    if (c.name != name) continue;
    // A help flag in any position wins before the handler runs, so "init --db -h" prints help and
    // touches no database.
    for (const std::string& a : args)
      if (IsHelp(a)) {
        std::cout << erp::tools::UsageText(name);
        return 0;
      }
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "erp " << name << ": " << e.what() << '\n';
      return 1;
    }
  }
  std::cerr << "erp: unknown command '" << name << "'\n" << erp::tools::UsageText();
  return 2;
}
