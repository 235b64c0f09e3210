// Each table is made, when Tarvex is built, from the front end's own definition files as
// installed: every entry of a target family's file (plain, bound to a target feature or to
// a header), for x86 without the part for 64-bit x86 only; of the generic builtins only
// those of the plain form, after Tarvex's own __lint_assert (no builtin of clang's).
#include "tools/BuiltinTables.h"

#include "llvm/ADT/StringSwitch.h"

namespace tarvex {

namespace {

#define TRVX_ROW(ID, TYPE) {#ID, TYPE},

const BuiltinRecord kX86[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE) TRVX_ROW(ID, TYPE)
#define TARGET_HEADER_BUILTIN(ID, TYPE, ATTRS, HEADER, LANG, FEATURE) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsX86.def"
};

const BuiltinRecord kMips[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsMips.def"
};

// The MMA builtins (CUSTOM_BUILTIN) keep the front end's own row: __builtin_ prefixed, "i.".
const BuiltinRecord kPpc[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsPPC.def"
};

const BuiltinRecord kSystemZ[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsSystemZ.def"
};

const BuiltinRecord kNvptx[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsNVPTX.def"
#undef TARGET_BUILTIN
};

const BuiltinRecord kHexagon[] = {
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE) TRVX_ROW(ID, TYPE)
#include "clang/Basic/BuiltinsHexagon.def"
#undef TARGET_BUILTIN
};

const BuiltinRecord kGeneric[] = {
    {"__lint_assert", "vb"},
#define BUILTIN(ID, TYPE, ATTRS) TRVX_ROW(ID, TYPE)
#define LIBBUILTIN(ID, TYPE, ATTRS, HEADER, LANGS)
#define LANGBUILTIN(ID, TYPE, ATTRS, LANGS)
#define ATOMIC_BUILTIN(ID, TYPE, ATTRS)
#define TARGET_BUILTIN(ID, TYPE, ATTRS, FEATURE)
#include "clang/Basic/Builtins.inc"
#undef BUILTIN
#undef LIBBUILTIN
#undef LANGBUILTIN
#undef ATOMIC_BUILTIN
#undef TARGET_BUILTIN
};

#undef TRVX_ROW

} // namespace

llvm::ArrayRef<BuiltinRecord> builtinTable(llvm::StringRef arch) {
  return llvm::StringSwitch<llvm::ArrayRef<BuiltinRecord>>(arch)
      .Case("x86", kX86)
      .Case("mips", kMips)
      .Case("ppc", kPpc)
      .Case("s390", kSystemZ)
      .Case("ptx", kNvptx)
      .Case("hex", kHexagon)
      .Case("libc", kGeneric)
      .Default({});
}

} // namespace tarvex
