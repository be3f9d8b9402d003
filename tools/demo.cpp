// erp demo: the main job on a fresh SQLite database, driven through the
// libraries by ProgID as the desktop client drives them.
//   erp demo [--db <connection string>] [--keep]
// The fresh database lives in an erp-demo-<pid> folder of the temporary
// directory, removed at the end unless --keep asks to keep it; a database
// that --db (or ERP_DB) names is the user's and stays.
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "commands.h"
#include "connection_arg.h"
#include "demo_steps.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "init.h"

namespace erp::tools {

namespace {
void ShowCatalog(const std::string&, std::ostream& out) {
  out << "== The catalog: one message and one caption in both languages\n";
  ObjectPtr msg = CreateObject("Tessaly.ErrMsg");
  ObjectPtr cap = CreateObject("Tessaly.CPartF");
  for (const char* lang : {"Unicode", "GB2312"}) {
    msg->Let("Language", Variant(lang));
    cap->Let("Language", Variant(lang));
    out << lang << "\tMsg10000016\t" << msg->Get("Msg10000016").ToString() << "\tStatusApproved\t"
        << cap->Get("StatusApproved").ToString() << '\n';
  }
}

// Removes the folder of a fresh database when the demo ends, however it ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~ScratchFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path dir_;
};

}  // namespace

int DemoCommand(const std::vector<std::string>& args) {
  std::optional<std::string> db_option;
  bool keep = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) db_option = args[++i];
    else if (args[i] == "--keep") keep = true;
    else return WrongUsage("demo");
  }
  std::string db = ConnectionString(db_option).value_or("");
  if (db_option && db.empty()) {
    std::cerr << "erp demo: --db names no database (an empty connection string)\n";
    return 2;
  }
  // What the first line calls the database: a connection string read from
  // standard input or the environment may hold a password, so it is not shown.
  std::string shown = db_option && *db_option != "-" ? db : db_option ? "the database named on standard input"
                                                                      : "the database ERP_DB names";
  std::filesystem::path fresh;
  if (db.empty()) {
    fresh = std::filesystem::temp_directory_path() / ("erp-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(fresh);
    db = shown = "Provider=SQLite;Data Source=" + (fresh / "demo.db").string() + ";Create=True";
  }
  ScratchFolder scratch(keep ? std::filesystem::path() : fresh);
  try {
    std::cout << "== erp init on " << shown << '\n';
    dbinit::Options options;
    options.admin_password = kDemoAdminPassword;
    auto report = dbinit::InitDatabase(db, options);
    std::cout << report.lines.size() << " steps (" << report.changes << " changes)\n";
    ShowCatalog(db, std::cout);
    for (const auto& step : DemoSteps()) step(db, std::cout);
    if (!fresh.empty())
      std::cout << (keep ? "== kept " + fresh.string() : "== removed " + fresh.string() + " (--keep keeps it)") << '\n';
    return 0;
  } catch (const RuntimeError& e) {
    std::cout.flush();
    std::cerr << "erp demo: error " << e.number() << ": " << e.description() << '\n';
    return 1;
  }
}

}  // namespace erp::tools
