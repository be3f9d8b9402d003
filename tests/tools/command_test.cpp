// The `erp` command as a separate process: `erp run` on standard input and
// on a file, driving the test deliverable ErpProbe by ProgID, its exit
// status and error line, wrong usage, help and version, the connection
// string from an option, standard input or the environment, init without an
// administrator, and the demo's scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ErpCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("erp_command_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    auto p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs erp with the arguments (already quoted), standard input from a
  // file, and the environment settings given ("NAME='value' ...").
  Result Erp(const std::string& args, const std::string& input = "", const std::string& env = "") {
    auto in = Write("stdin.txt", input);
    std::string cmd = env + (env.empty() ? "" : " ") + "'" + ERP_COMMAND + "' " + args + " <'" + in.string() + "' >'" +
                      (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
    int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(dir_ / "out.txt");
    r.err = ReadAll(dir_ / "err.txt");
    return r;
  }

  std::filesystem::path dir_;
};

const char* const kReadScript =
    "' reads a row into two collections, as the desktop client does\n"
    "Set x = CreateObject(\"ErpProbe.Widget\")\n"
    "x.Language = \"GB2312\"\n"
    "Set names = New Collection\n"
    "Set values = New Collection\n"
    "r = x.Read(\"USD\", names, values)\n"
    "Print r, x.ErrNumber, names.Count\n"
    "Print values\n"
    "a = 1\n"
    "b = 2\n"
    "Call x.Swap(a, b)\n"
    "Print a, b\n";
const char* const kReadOutput = "100\t0\t3\nUSD\n7.25\nNull\n2\t1\n";

TEST_F(ErpCommand, RunsAScriptFromStandardInput) {
  Result r = Erp("run -", kReadScript);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kReadOutput);
  EXPECT_EQ(r.err, "");
}

TEST_F(ErpCommand, RunsAScriptFile) {
  auto file = Write("read.erp", kReadScript);
  Result r = Erp("run '" + file.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kReadOutput);
}

TEST_F(ErpCommand, AnErrorStopsWithItsLineAndStatusOne) {
  Result r = Erp("run -",
                 "Set x = CreateObject(\"ErpProbe.Widget\")\n"
                 "Print \"before\"\n"
                 "x.NoSuchMember 1\n"
                 "Print \"after\"\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "line 3: error 438: Object doesn't support this property or method\n");

  r = Erp("run -", "Print 1\nPrint (2\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "line 2: error 1002: Syntax error: expected ')', found end of line\n");

  r = Erp("run -", "Set x = CreateObject(\"NoSuchDeliverable.Thing\")\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "line 1: error 429: ActiveX component can't create object\n");
}

TEST_F(ErpCommand, WrongUsageExitsWithTwo) {
  for (const char* args : {"", "run", "run a b", "nosuch", "run '/nonexistent/script.erp'"}) {
    Result r = Erp(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err, "") << args;
  }
}

TEST_F(ErpCommand, HelpAndVersionExitWithZero) {
  for (const char* args : {"--help", "-h", "help", "help init", "run --help", "init --help", "demo --help",
                           "init --db x --help", "demo -h"}) {
    Result r = Erp(args);
    EXPECT_EQ(r.status, 0) << args << r.err;
    EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << args << r.out;
    EXPECT_EQ(r.err, "") << args;
    EXPECT_NE(r.out.find("README.md"), std::string::npos) << args;
    EXPECT_NE(r.out.find("ERP_SQL_TRACE"), std::string::npos) << args;
  }
  // The whole usage names every command, the connection strings' forms and
  // where they come from.
  Result all = Erp("--help");
  for (const char* text : {"erp run FILE|-", "erp init", "erp demo", "--version", "Provider=SQLite;Data Source=",
                           "Provider=PostgreSQL;Host=", "postgresql://", "ERP_DB", "--db -", "\"The script language\""})
    EXPECT_NE(all.out.find(text), std::string::npos) << text;
  // A command's own usage leaves the others out.
  Result init = Erp("init --help");
  EXPECT_EQ(init.out.find("erp demo"), std::string::npos);
  EXPECT_NE(init.out.find("ERP_DB"), std::string::npos);

  Result v = Erp("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.out.size() > 6 && v.out.rfind("erp ", 0) == 0 && v.out.back() == '\n' &&
              std::isdigit(static_cast<unsigned char>(v.out[4])))
      << v.out;
}

// The connection string from --db, from --db - (standard input, before the
// password), and from ERP_DB; the option wins over the environment.
TEST_F(ErpCommand, InitTakesTheConnectionStringFromOptionStandardInputOrEnvironment) {
  auto cs = [&](const char* file) { return "Provider=SQLite;Data Source=" + (dir_ / file).string() + ";Create=True"; };
  auto exists = [&](const char* file) { return std::filesystem::exists(dir_ / file); };
  const std::string no_user = "the database has no user, so nobody can sign on";

  Result r = Erp("init --db '" + cs("a.db") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("a.db"));
  EXPECT_NE(r.out.find(no_user), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("erp init --db - --admin-password-stdin"), std::string::npos) << r.out;

  r = Erp("init --db - --admin-password-stdin", cs("b.db") + "\nsecret\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("b.db"));
  EXPECT_NE(r.out.find("created the administrator admin"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(no_user), std::string::npos) << r.out;
  // Again without a password: the database has its administrator, so no word of it.
  r = Erp("init", "", "ERP_DB='" + cs("b.db") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("database is complete: nothing to do"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(no_user), std::string::npos) << r.out;

  r = Erp("init --db '" + cs("c.db") + "'", "", "ERP_DB='" + cs("d.db") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists("c.db"));
  EXPECT_FALSE(exists("d.db"));

  for (const char* env : {"", "ERP_DB="}) {
    r = Erp("init", "", env);
    EXPECT_EQ(r.status, 2) << env;
    EXPECT_NE(r.err.find("ERP_DB"), std::string::npos) << r.err;
  }
  r = Erp("init --db -", "");
  EXPECT_EQ(r.status, 2);
}

// The demo's fresh database goes with its folder unless --keep is given; a
// database named by --db stays.
TEST_F(ErpCommand, DemoRemovesItsScratchFolderUnlessKept) {
  auto tmp = dir_ / "tmp";
  std::filesystem::create_directories(tmp);
  const std::string env = "TMPDIR='" + tmp.string() + "'";
  auto folders = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp)) n += e.path().filename().string().rfind("erp-demo-", 0) == 0;
    return n;
  };
  Result r = Erp("demo", "", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folders(), 0);
  EXPECT_NE(r.out.find("== removed "), std::string::npos);

  r = Erp("demo --keep", "", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folders(), 1);

  auto named = dir_ / "named.db";
  r = Erp("demo --db -", "Provider=SQLite;Data Source=" + named.string() + ";Create=True\n", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_EQ(r.out.find(named.string()), std::string::npos) << "a connection string from standard input is not shown";
  EXPECT_EQ(folders(), 1);

  EXPECT_EQ(Erp("demo --nope").status, 2);
  EXPECT_EQ(Erp("demo --db -", "", env).status, 2);  // nothing on standard input: no fresh file instead
  EXPECT_EQ(folders(), 1);
}

}  // namespace
