// erp run: reads a script from a file or standard input and runs it, Print
// output on standard output, the error that stopped it on standard error.
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "script/interpreter.h"

namespace erp::tools {

int RunCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return WrongUsage("run");
  std::stringstream text;
  if (args[0] == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
      std::cerr << "erp run: cannot read " << args[0] << '\n';
      return 2;
    }
    text << in.rdbuf();
  }
  script::Interpreter interpreter(std::cout);
  auto failure = interpreter.Run(text.str());
  std::cout.flush();
  if (failure) {
    std::cerr << script::Describe(*failure) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace erp::tools
