// The `erp` command as a separate process: `erp run` on standard input and
// on a file, driving the test deliverable ErpProbe by ProgID, its exit
// status and error line, and wrong usage.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

  // Runs erp with the arguments (already quoted), standard input from a file.
  Result Erp(const std::string& args, const std::string& input = "") {
    auto in = Write("stdin.txt", input);
    std::string cmd = std::string("'") + ERP_COMMAND + "' " + args + " <'" + in.string() + "' >'" +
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

}  // namespace
