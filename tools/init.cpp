// erp init: creates the schema in a database, or completes an existing one.
//   erp init --db <connection string> [--admin-password <pw> | --admin-password-stdin]
#include <iostream>

#include "commands.h"
#include "erp/error.h"
#include "init.h"

namespace erp::tools {

int InitCommand(const std::vector<std::string>& args) {
  std::string db;
  dbinit::Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) {
      db = args[++i];
    } else if (args[i] == "--admin-password" && i + 1 < args.size()) {
      options.admin_password = args[++i];
    } else if (args[i] == "--admin-password-stdin") {
      std::string pw;
      std::getline(std::cin, pw);
      options.admin_password = pw;
    } else {
      std::cerr << "usage: erp init --db <connection string> [--admin-password <pw> | --admin-password-stdin]\n";
      return 2;
    }
  }
  if (db.empty()) {
    std::cerr << "erp init: --db <connection string> is required\n";
    return 2;
  }
  try {
    dbinit::Report report = dbinit::InitDatabase(db, options);
    for (auto& line : report.lines) std::cout << line << '\n';
    return 0;
  } catch (const RuntimeError& e) {
    std::cerr << "erp init: error " << e.number() << ": " << e.description() << '\n';
    return 1;
  }
}

}  // namespace erp::tools
