// Reader of the schema tests' data files.
#include "test_data.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace erp::schema::test {

NameLists ReadNameLists(const std::string& fileName) {
  NameLists lists;
  std::ifstream in(std::string(ERP_SCHEMA_TEST_DATA) + "/" + fileName);
  // ASSERT_TRUE needs a void function, so an unopened file only records a failure and the result
  // is an empty list.
  EXPECT_TRUE(in) << "cannot open " << fileName;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << fileName << " line " << lineNo;
    // Without this, npos + 1 wraps to 0 and the whole line would be read as names.
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    std::vector<std::string> names;
    for (std::string w; words >> w;) names.push_back(w);
    // A table listed twice gives two entries, in file order.
    lists.emplace_back(line.substr(0, colon), std::move(names));
  }
  return lists;
}

}  // namespace erp::schema::test
