// The usage texts of `erp` and of each of its commands.
#pragma once

#include <string>
#include <string_view>

namespace erp::tools {

// The usage of one command ("run", "init", "demo"), or of them all for an
// empty or unknown name, with the notes on connection strings, the
// statement trace and the script language.
std::string UsageText(std::string_view command = {});

}  // namespace erp::tools
