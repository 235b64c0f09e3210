// The builtin functions of the compiler families that -generate-builtin-function-list can
// name, as the installed front end defines them: each row a name and the type string in
// the front end's builtin encoding (return type first, a final "." for a variadic one).
#pragma once
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace tarvex {

struct BuiltinRecord {
  const char *name;
  const char *type;
};

/// The table of the family named by `arch` ("x86", "mips", "ppc", "s390", "ptx", "hex",
/// "libc"; exact and case-sensitive); empty for any other name.
llvm::ArrayRef<BuiltinRecord> builtinTable(llvm::StringRef arch);

} // namespace tarvex
