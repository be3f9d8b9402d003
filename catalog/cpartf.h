// CPartF: the screen, report and window captions and the about-box data,
// in English or Simplified Chinese by the object's language key.
#pragma once

#include "text_catalog.h"

namespace tessaly {

class CPartF : public TextCatalog<CPartF> {
 public:
  // A new CPartF has the empty key, so every caption is empty until its
  // Language is set.
  CPartF() : TextCatalog(std::string()) {}
  static void Describe(erp::ClassBuilder<CPartF>& b);
};

}  // namespace tessaly
