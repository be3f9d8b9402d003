// ErrMsg: the numbered messages and the dialog words of the system, in
// English or Simplified Chinese by the object's language key.
#pragma once

#include "text_catalog.h"

namespace tessaly {

class ErrMsg : public TextCatalog<ErrMsg> {
 public:
  // A new ErrMsg answers in English until told otherwise.
  ErrMsg() : TextCatalog(std::string(kEnglishKey)) {}
  static void Describe(erp::ClassBuilder<ErrMsg>& b);
};

}  // namespace tessaly
