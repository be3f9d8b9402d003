// The dialogs' own input errors and refusals, worded by the catalog in the
// form's language: a number or date value that is none, and a parent
// expression that is no single search condition.
#pragma once

#include <initializer_list>
#include <string>

#include "erp/object.h"

namespace erp::quiran {

// The text of catalog member `member` in the language of `errmsg` (a new
// English catalog when null), with %1, %2 ... standing for `details` in
// order. A language key that selects no text (BIG5, an unknown key) gets
// the English text: an input error must never show as a blank line.
std::string CatalogMessage(const ObjectPtr& errmsg, const char* member, std::initializer_list<std::string> details);

// The refusal of a search condition (its English text from the data
// layer) in the catalog's words, the reason kept as the data layer gives
// it; any other text is returned as it is.
std::string ConditionRefusal(const ObjectPtr& errmsg, const std::string& refusal);

}  // namespace erp::quiran
