// The usage texts: one line of synopsis and a few of description for each
// command, and the notes that hold for them all.
#include "usage.h"

#include <iostream>

#include "commands.h"

namespace erp::tools {
namespace {

// Both views must point at text that outlives the table; the string literals used below last for
// the whole run.
struct CommandUsage {
  std::string_view name;
  std::string_view text;
};

// The full usage prints the entries in this order. Names are matched exactly, including case, so a
// new command's entry needs the name just as callers pass it to UsageText.
const CommandUsage kUsages[] = {
    {"run",
     "  erp run FILE|-\n"
     "      Runs a script from FILE, or from standard input with -. Print output\n"
     "      goes to standard output; the error that stops a script goes to\n"
     "      standard error as \"line N: error <number>: <text>\" (exit status 1).\n"
     "      A script opens its own connections (ConnectionString, Connection.Open).\n"},
    {"init",
     "  erp init [--db CS] [--admin-password PW | --admin-password-stdin]\n"
     "      Creates the schema in the database, or adds what it lacks; rows are\n"
     "      kept. With a password it also writes the administrator \"admin\" with\n"
     "      every right (--admin-password-stdin reads the password from the next\n"
     "      line of standard input). Without one it writes no user, and says so\n"
     "      when the database has none.\n"},
    {"demo",
     "  erp demo [--db CS] [--keep]\n"
     "      Runs the main job through the libraries on a fresh SQLite file in an\n"
     "      erp-demo-<pid> folder of the temporary directory, removed at the end\n"
     "      unless --keep is given; or on the database CS names (kept).\n"},
};

constexpr std::string_view kConnectionNotes =
    "\n"
    "The connection string CS comes from --db CS, from --db - (the first line of\n"
    "standard input), or from the environment variable ERP_DB, in that order; the\n"
    "last two keep a password off the command line. Its forms:\n"
    "  Provider=SQLite;Data Source=<file>[;Create=True]\n"
    "  Provider=PostgreSQL;Host=<host>;Port=<port>;Database=<name>;User ID=<user>;Password=<pw>\n"
    "  Provider=PostgreSQL;Data Source=postgresql://<user>:<pw>@<host>:<port>/<name>\n";

constexpr std::string_view kOtherNotes =
    "\n"
    "With ERP_SQL_TRACE=<file> in the environment every statement the libraries\n"
    "run is appended to that file, one a line.\n"
    "\n"
    "The script language of `erp run` is described in README.md, section\n"
    "\"The script language\".\n";

}  // namespace

// Falls back to every entry when no name matches, so an unknown or empty command still gets a
// useful answer. "init" gives its own entry and both notes; "Init" matches nothing and gives the
// full list.
std::string UsageText(std::string_view command) {
  std::string text = "usage:\n";
  bool one = false;
  for (const CommandUsage& u : kUsages)
    if (u.name == command) {
      text += u.text;
      one = true;
    }
  if (!one) {
    for (const CommandUsage& u : kUsages) text += u.text;
    text +=
        "  erp help [COMMAND], erp --help, erp COMMAND --help\n"
        "      Shows this text, or the usage of one command.\n"
        "  erp --version\n"
        "      Shows the version.\n";
  }
  // Only "run" goes without the connection notes, as its scripts open their own connections and it
  // takes no --db. The full list keeps them, because init and demo are in it.
  if (command != "run") text += kConnectionNotes;
  text += kOtherNotes;
  return text;
}

// Writes to standard error, so standard output stays free of usage text. It only returns the
// status, 2, which differs from the 1 of a script stopped by an error; the caller has to pass it
// on.
int WrongUsage(const std::string& command) {
  std::cerr << UsageText(command);
  return 2;
}

}  // namespace erp::tools
