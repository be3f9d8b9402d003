// erp init: creates the schema in a database, or completes an existing one.
//   erp init [--db <connection string>] [--admin-password <pw> | --admin-password-stdin]
// Without a password no user is written; a database that then has no user
// at all is one nobody can sign on to, and the command says so with the
// command that adds the administrator.
#include <iostream>
#include <memory>

#include "commands.h"
#include "connection_arg.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "init.h"

namespace erp::tools {
namespace {

bool HasAnyUser(const std::string& db) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db);
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(Variant("Select HDUSERID From USERALL"), Variant(cn), data::adOpenStatic, data::adLockReadOnly, -1);
  const bool any = !rs->EOF();
  rs->Close();
  cn->Close();
  return any;
}

}  // namespace

int InitCommand(const std::vector<std::string>& args) {
  std::optional<std::string> db_option;
  dbinit::Options options;
  bool password_from_stdin = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) {
      db_option = args[++i];
    } else if (args[i] == "--admin-password" && i + 1 < args.size()) {
      options.admin_password = args[++i];
    } else if (args[i] == "--admin-password-stdin") {
      password_from_stdin = true;
    } else {
      return WrongUsage("init");
    }
  }
  // The connection string first: with `--db -` it is the first line of
  // standard input and the password the next.
  std::optional<std::string> db = ConnectionString(db_option);
  if (!db || db->empty()) {
    std::cerr << "erp init: a connection string is required: --db <connection string>, --db - or ERP_DB\n";
    return 2;
  }
  if (password_from_stdin) {
    std::string pw;
    std::getline(std::cin, pw);
    if (!pw.empty() && pw.back() == '\r') pw.pop_back();
    options.admin_password = pw;
  }
  try {
    dbinit::Report report = dbinit::InitDatabase(*db, options);
    for (auto& line : report.lines) std::cout << line << '\n';
    if (!options.admin_password && !HasAnyUser(*db))
      std::cout << "the database has no user, so nobody can sign on; add the administrator with\n"
                   "  erp init --db - --admin-password-stdin\n"
                   "and the connection string and the password on the two lines of standard input\n";
    return 0;
  } catch (const RuntimeError& e) {
    std::cerr << "erp init: error " << e.number() << ": " << e.description() << '\n';
    return 1;
  }
}

}  // namespace erp::tools
