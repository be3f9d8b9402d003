// The script host against inputs that once ran it out of stack: nesting
// past the parser's limit is a syntax error on its line; long chains of
// operators and members run and are freed without deep recursion; bytes
// that cannot be shown are escaped in the message. A fuzz run of mutated
// scripts, each in a child process, asserts that every one ends with exit 0,
// or exit 1 and a "line N: error" message, and never with a signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "script/interpreter.h"

using erp::script::Describe;
using erp::script::Interpreter;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Sum(const std::string& term, const std::string& op, int n) {
  std::string out = term;
  for (int i = 1; i < n; ++i) out += op + term;
  return out;
}

// The report as `erp run` prints it ("" when the script ran), and the output.
std::pair<std::string, std::string> RunText(const std::string& script) {
  std::ostringstream out;
  Interpreter interpreter(out);
  auto failure = interpreter.Run(script);
  return {failure ? Describe(*failure) : "", out.str()};
}

TEST(ScriptLimits, NestingAndLongChains) {
  const std::string deep = "line 1: error 1002: Syntax error: expression nested more than 200 levels deep";
  struct Case {
    std::string name, script, report, out;  // report: the start of the message, "" for none
  } cases[] = {
      {"8000 parentheses", "x = " + Repeat("(", 8000) + "1" + Repeat(")", 8000), deep, ""},
      {"7000 nested calls", "x = " + Repeat("CStr(", 7000) + "1" + Repeat(")", 7000), deep, ""},
      {"50000 signs", "x = " + Repeat("-", 50000) + "1", deep, ""},
      {"50000 Not", "x = " + Repeat("Not ", 50000) + "True", deep, ""},
      {"nesting on line 3", "Print 1\nPrint 2\nx = " + Repeat("(", 300) + "1" + Repeat(")", 300),
       "line 3: error 1002: Syntax error: expression nested", ""},
      {"nesting within the limit", "Print " + Repeat("(", 150) + "-1" + Repeat(")", 150), "", "-1\n"},
      {"50000 terms", "Print " + Sum("1", "+", 50000), "", "50000\n"},
      {"50000 texts", "Print Len(" + Sum("\"ab\"", " & ", 50000) + ")", "", "100000\n"},
      // each '&' appends to one text: a million terms take as long as a
      // million additions, not a copy of the text so far each
      {"1000000 texts", "Print Len(" + Sum("\"ab\"", "&", 1000000) + ")", "", "2000000\n"},
      {"texts among Null and other operators",
       "Print Null & Null & \"a\" & 1 + 2 & Null, TypeName(Null & Null & Null), \"x\" & 1 = \"x1\" & \"\" And True", "",
       "a3\tNull\tTrue\n"},
      {"50000 comparisons", "Print 1 > 2 Or " + Sum("1 < 2", " And ", 50000), "", "True\n"},
      {"long expression, then a syntax error", "x = " + Sum("1", "+", 50000) + " +",
       "line 1: error 1002: Syntax error: expected an expression", ""},
      {"25000 members", "Set c = New Collection\nc.Add c\nPrint c" + Repeat(".Item(1)", 25000) + ".Count", "",
       "1\n"},
      {"200000 collections, each holding the one before, freed",
       "Set a = New Collection\n" + Repeat("Set b = New Collection\nb.Add a\nSet a = b\n", 200000) +
           "Print a.Count\nSet a = New Collection\nSet b = a\nPrint a.Count",
       "", "1\n0\n"},
      {"25000 members on a number", "Set c = New Collection\nx = c" + Repeat(".Count", 25000),
       "line 2: error 424", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [report, out] = RunText(c.script);
    EXPECT_EQ(report.substr(0, c.report.size()), c.report) << report.substr(0, 200);
    if (c.report.empty()) { EXPECT_EQ(report, ""); }
    EXPECT_EQ(out, c.out);
  }
}

TEST(ScriptLimits, UnprintableBytesAreEscapedInMessages) {
  struct Case {
    std::string script, report;
  } cases[] = {
      {"x = \x01", "line 1: error 1002: Syntax error: unexpected character '\\x01'"},
      {std::string("Print 1\0\n", 9), "line 1: error 1002: Syntax error: unexpected character '\\x00'"},
      {"x = 1 \x1b[2J", "line 1: error 1002: Syntax error: unexpected character '\\x1B'"},
      {"Call CreateObject(\"a\xff\nb\")", ""},
      {"x = \"caf\xc3\xa9\" \x7f", "line 1: error 1002: Syntax error: unexpected character '\\x7F'"},
  };
  for (const Case& c : cases) {
    auto [report, out] = RunText(c.script);
    if (!c.report.empty()) { EXPECT_EQ(report, c.report); }
    for (unsigned char ch : report) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << report;
  }
}

// Scripts from small valid ones: bytes changed, pieces cut, and tokens
// repeated up to thousands of times (the inputs that nest deep).
std::string Mutate(std::mt19937& rng, const std::string& seed) {
  static const char* const kPieces[] = {"(", ")", "CStr(", "-", "+", "Not ", ".Count", ".Item(1)", "+1", "\"", "#",
                                        "&", ",", "\n", "Set ", " = ", "New Collection", "x", "1", "And ", "'", " ",
                                        "Print ", "c.Add c", "#2024/01/05#", "\x01", "\xff", "\0"};
  std::string s = seed;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int k = 0; k < edits; ++k) {
    const size_t at = s.empty() ? 0 : pick(s.size() + 1);
    switch (pick(5)) {
      case 0: s.insert(at, 1, static_cast<char>(pick(256))); break;
      case 1:
        if (!s.empty() && at < s.size()) s.erase(at, 1 + pick(8));
        break;
      case 2: {
        std::string piece = kPieces[pick(std::size(kPieces))];
        if (piece.empty()) piece.assign(1, '\0');
        s.insert(at, piece);
        break;
      }
      default: {
        std::string piece = kPieces[pick(std::size(kPieces))];
        if (piece.empty()) piece.assign(1, '\0');
        const int times = pick(3) == 0 ? 20000 + static_cast<int>(pick(40000)) : 1 + static_cast<int>(pick(300));
        s.insert(at, Repeat(piece, times));
        break;
      }
    }
  }
  return s;
}

// Runs the script in a child as `erp run` does: exit 0, or the report on
// standard error and exit 1. The parent reads what the child wrote.
int RunInChild(const std::string& script, std::string& err) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return -1;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fd[0]);
    alarm(20);  // a hang is a failure too: it ends by SIGALRM
    std::ostringstream out;
    Interpreter interpreter(out);
    auto failure = interpreter.Run(script);
    int code = 0;
    if (failure) {
      std::string line = Describe(*failure) + "\n";
      ssize_t written = write(pipe_fd[1], line.data(), line.size());
      (void)written;
      code = 1;
    }
    _exit(code);
  }
  close(pipe_fd[1]);
  err.clear();
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ScriptLimits, MutatedScriptsEndWithAnExitCodeNeverASignal) {
  const std::string seeds[] = {
      "x = 1 + 2 * 3\nPrint x, \"a\" & x",
      "Set c = New Collection\nc.Add 1\nc.Add \"two\"\nPrint c.Count\nPrint c",
      "Print CStr(CLng(\"12\") + CDbl(\"1.5\")), Len(Trim(\"  ab \"))",
      "d = #2024/01/05#\nPrint d, IsNull(Null), IsEmpty(e), TypeName(d)",
      "If = 1\nPrint Not (1 = 2) And (3 <> 4) Or False",
      "Set o = CreateObject(\"No.Such\")\nPrint o.Name",
  };
  std::mt19937 rng(20240105);
  int exited = 0, failed_cleanly = 0;
  const int kScripts = 2000;
  for (int i = 0; i < kScripts; ++i) {
    const std::string script = Mutate(rng, seeds[static_cast<size_t>(i) % std::size(seeds)]);
    std::string err;
    const int status = RunInChild(script, err);
    ASSERT_TRUE(WIFEXITED(status)) << "script " << i << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << ": " << script.substr(0, 300);
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 1) << "script " << i << " exited " << code;
    if (code == 1) {
      ++failed_cleanly;
      EXPECT_EQ(err.rfind("line ", 0), 0u) << err;
      EXPECT_NE(err.find(": error "), std::string::npos) << err;
    } else {
      ++exited;
      EXPECT_EQ(err, "");
    }
  }
  EXPECT_GT(exited, 0);
  EXPECT_GT(failed_cleanly, 0);
}

}  // namespace
