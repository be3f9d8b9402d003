// Shared helpers of the catalog tests: creating the catalog objects by
// ProgID, reading a member by name, and the name lists kept as test data.
#pragma once

#include <string>
#include <vector>

#include "erp/object.h"

namespace catalog_test {

inline constexpr const char* kErrMsg = "Tessaly.ErrMsg";
inline constexpr const char* kCPartF = "Tessaly.CPartF";

erp::ObjectPtr Create(const std::string& progid, const char* language = nullptr);
std::string Text(erp::Object& o, const std::string& member);
void SetLanguage(erp::Object& o, const std::string& key);

// The lines of a data file beside the tests, without blank and '#' lines.
std::vector<std::string> DataLines(const std::string& file);
std::vector<std::string> ErrMsgMembers();
std::vector<std::string> CPartFMembers();

// The text members of a catalog object, as its member table lists them,
// without Language.
std::vector<std::string> TextMembers(erp::Object& o);

inline const std::vector<std::string> kContactMembers = {
    "SystemContactTel", "SystemContactMobile", "SystemContactEmail", "SystemContactWeb"};

}  // namespace catalog_test
