// The process's lookup of declared text sizes (erp/data/text_sizes.h). Set
// while libraries load and read by every session's thread: an atomic, and
// constant-initialized, so that a library's start-up may set it before or
// after this library's own.
#include "erp/data/text_sizes.h"

#include <atomic>

namespace erp::data {
namespace {

constinit std::atomic<TextSizeLookup> lookup{nullptr};

}  // namespace

void SetTextSizeLookup(TextSizeLookup l) { lookup.store(l, std::memory_order_release); }

int32_t DeclaredTextSize(std::string_view table, std::string_view column) {
  TextSizeLookup l = lookup.load(std::memory_order_acquire);
  return l ? l(table, column) : 0;
}

}  // namespace erp::data
