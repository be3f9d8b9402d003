// The dialogs' catalog messages (messages.h).
#include "forms/messages.h"

#include <vector>

#include "erp/registry.h"

namespace erp::quiran {
namespace {

// Words a message by fetching a catalog text and filling its numbered places. The form's catalog
// is asked first, and a newly created one stands in when that gives no text. A refusal is
// recognised by its English opening, and the rest of it becomes the detail of the same message in
// the form's language.
constexpr const char* kNotOneCondition = "MsgNotOneCondition";

std::string English(const char* member) { return CreateObject("Tessaly.ErrMsg")->Get(member).ToString(); }

// %1 .. %9 replaced in one pass, so that a detail holding "%2" stays as
// the user wrote it.
std::string Fill(const std::string& text, const std::vector<std::string>& details) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // '1' becomes index 0. With one detail, "%2" gives n = 1, fails the size test and stays in
      // the text.
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      if (n < details.size()) {
        out += details[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::string CatalogMessage(const ObjectPtr& errmsg, const char* member, std::initializer_list<std::string> details) {
  std::string text = errmsg ? errmsg->Get(member).ToString() : std::string();
  if (text.empty()) text = English(member);
  return Fill(text, details);
}

std::string ConditionRefusal(const ObjectPtr& errmsg, const std::string& refusal) {
  const std::string english = English(kNotOneCondition);
  const std::string prefix = english.substr(0, english.find("%1"));
  // An empty prefix would match every text, so it counts as no match.
  if (prefix.empty() || refusal.compare(0, prefix.size(), prefix) != 0) return refusal;
  return CatalogMessage(errmsg, kNotOneCondition, {refusal.substr(prefix.size())});
}

}  // namespace erp::quiran
