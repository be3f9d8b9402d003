// The subcommands of `erp`. Each takes the arguments after its own name and
// returns the process exit status (0 done, 1 failed, 2 wrong usage).
#pragma once

#include <string>
#include <vector>

namespace erp::tools {

// erp run FILE | -   runs a script from a file or standard input
int RunCommand(const std::vector<std::string>& args);
// erp init            creates the schema in a database
int InitCommand(const std::vector<std::string>& args);
// erp demo            the main job on a fresh SQLite file
int DemoCommand(const std::vector<std::string>& args);

// Prints a command's usage on standard error and returns 2, for wrong usage.
int WrongUsage(const std::string& command);

}  // namespace erp::tools
