// The members of CPartF, built from its caption table.
#include "cpartf.h"

namespace tessaly {
namespace {

constexpr CatalogText kCPartFTexts[] = {
#include "cpartf_texts.inc"
};

}  // namespace

void CPartF::Describe(erp::ClassBuilder<CPartF>& b) {
  b.name("CPartF");
  DescribeTexts(b, kCPartFTexts);
  // The company name also accepts a value, which nothing keeps: the name
  // stays the catalog's own text. The accessor joins the read member of the
  // same name, which keeps its place among the about-box members.
  b.let("SystemCommpanyName", [](CPartF&, const erp::Variant& v) { (void)v.ToString(); });
}

}  // namespace tessaly
