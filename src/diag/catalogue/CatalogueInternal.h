// Pieces of the catalogue that its own sources and tests share.
#pragma once

#include "llvm/ADT/ArrayRef.h"

namespace llvm {
class raw_ostream;
}

namespace tarvex::catalogue_detail {

/// One entry of the table that numbers clang's errors.
struct ClangErrorNumber {
  unsigned diagID;
  unsigned number;
};

/// Gives each listed diagnostic that has no number the type error, the number and its
/// stock text as current text. An entry whose diagnostic already carries another number
/// is reported on `err` as "CLANG MAPPING ERROR: ..."; after the whole table the run ends
/// with the internal-error report if any entry was reported. Entries are applied in
/// ascending order of ID.
void applyClangErrorNumbers(llvm::ArrayRef<ClangErrorNumber> table, llvm::raw_ostream &err);

/// The built-in table (ClangErrors.def), retired entries left out.
llvm::ArrayRef<ClangErrorNumber> builtinClangErrorNumbers();

/// Numbers of retired entries: no diagnostic carries them, and none may be given them.
llvm::ArrayRef<unsigned> retiredClangErrorNumbers();

/// The front-end diagnostic that issues the number of one of our records in its place
/// (FrontEndCarriers.def); 0 for a record that is issued itself.
unsigned frontEndCarrierOf(unsigned diagID);

} // namespace tarvex::catalogue_detail
