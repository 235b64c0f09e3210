// The commentary table: message number to long explanation, read-only data generated
// from the files under commentary/ (gen_commentary.py).
#include "diag/catalogue/Catalogue.h"

#include <algorithm>
#include <iterator>

namespace tarvex {
namespace {

struct Commentary {
  unsigned number;
  const char *text;
};

constexpr Commentary kCommentaries[] = {
#define TRVX_COMMENTARY(Number, Text) {Number, Text},
#include "diag/catalogue/MessageCommentary.inc"
#undef TRVX_COMMENTARY
};

constexpr bool sortedByNumber() {
  for (size_t i = 1; i < std::size(kCommentaries); ++i)
    if (kCommentaries[i - 1].number >= kCommentaries[i].number)
      return false;
  return true;
}
static_assert(sortedByNumber(), "the commentary table must be in ascending number order");

} // namespace

std::string getMessageCommentary(unsigned number) {
  const Commentary *it = std::lower_bound(
      std::begin(kCommentaries), std::end(kCommentaries), number,
      [](const Commentary &c, unsigned n) { return c.number < n; });
  if (it == std::end(kCommentaries) || it->number != number)
    return {};
  return it->text;
}

} // namespace tarvex
