// The members of ErrMsg, built from its text table.
#include "errmsg.h"

namespace tessaly {
namespace {

constexpr CatalogText kErrMsgTexts[] = {
#include "errmsg_texts.inc"
};

}  // namespace

void ErrMsg::Describe(erp::ClassBuilder<ErrMsg>& b) {
  b.name("ErrMsg");
  DescribeTexts(b, kErrMsgTexts);
}

}  // namespace tessaly
