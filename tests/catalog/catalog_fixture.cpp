// Shared helpers of the catalog tests.
#include "catalog_fixture.h"

#include <fstream>
#include <stdexcept>

#include "erp/registry.h"

namespace catalog_test {

// A null language leaves the key the new object starts with, while "" is written like any other
// key, so a test can tell a key never set from one set to empty.
erp::ObjectPtr Create(const std::string& progid, const char* language) {
  erp::ObjectPtr o = erp::CreateObject(progid);
  if (language) SetLanguage(*o, language);
  return o;
}

std::string Text(erp::Object& o, const std::string& member) { return o.Get(member).ToString(); }

void SetLanguage(erp::Object& o, const std::string& key) { o.Let("Language", erp::Variant(key)); }

std::vector<std::string> DataLines(const std::string& file) {
  std::ifstream in(std::string(CATALOG_TEST_DATA) + "/" + file);
  // Failing here matters: an empty list would let a test that loops over the lines pass without
  // checking anything.
  if (!in) throw std::runtime_error("missing test data " + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::vector<std::string> ErrMsgMembers() { return DataLines("errmsg_members.txt"); }
std::vector<std::string> CPartFMembers() { return DataLines("cpartf_members.txt"); }

std::vector<std::string> TextMembers(erp::Object& o) {
  std::vector<std::string> names;
  // Names keep the order of the member table, so callers can compare the result with an ordered
  // list.
  for (const erp::Member& m : o.Members()->members())
    if (m.name != "Language") names.push_back(m.name);
  return names;
}

}  // namespace catalog_test
