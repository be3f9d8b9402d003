// Test data files of the schema tests: lines "TABLE: NAME NAME ..." as gathered
// from what the libraries name (expected_columns.txt, expected_keys.txt).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace erp::schema::test {

using NameLists = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Reads a data file of the test folder; '#' lines and blank lines are skipped.
// Fails the calling test (and returns what it read) on a malformed line.
NameLists ReadNameLists(const std::string& fileName);

}  // namespace erp::schema::test
