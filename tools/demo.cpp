// erp demo: the main job on a fresh SQLite database, driven through the
// libraries by ProgID as the desktop client drives them.
//   erp demo [--db <connection string>]
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "commands.h"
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
}  // namespace

int DemoCommand(const std::vector<std::string>& args) {
  std::string db;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
    else {
      std::cerr << "usage: erp demo [--db <connection string>]\n";
      return 2;
    }
  }
  if (db.empty()) {
    auto dir = std::filesystem::temp_directory_path() / ("erp-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    db = "Provider=SQLite;Data Source=" + (dir / "demo.db").string() + ";Create=True";
  }
  try {
    std::cout << "== erp init on " << db << '\n';
    dbinit::Options options;
    options.admin_password = kDemoAdminPassword;
    auto report = dbinit::InitDatabase(db, options);
    std::cout << report.lines.size() << " steps (" << report.changes << " changes)\n";
    ShowCatalog(db, std::cout);
    for (const auto& step : DemoSteps()) step(db, std::cout);
    return 0;
  } catch (const RuntimeError& e) {
    std::cerr << "erp demo: error " << e.number() << ": " << e.description() << '\n';
    return 1;
  }
}

}  // namespace erp::tools
