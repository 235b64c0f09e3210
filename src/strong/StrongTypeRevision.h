// A count of the changes to the strong types that the options and typedefs make (new types,
// flags, parents, index types, the Boolean type), so that an answer computed from them can be
// kept until the next change. The dimensional types that expressions form on the way are no
// change: they follow from the others.
#pragma once

#include <cstdint>

namespace tarvex {

void noteStrongTypesChanged();
uint64_t strongTypesRevision();

} // namespace tarvex
