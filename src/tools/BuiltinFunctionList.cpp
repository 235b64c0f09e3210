/*
 * Turns rows of encoded builtin signatures into C-like prototype text and writes them to one file.
 * The option's request is kept in process-wide state behind a mutex, while generation receives its
 * names as arguments. For each row of the chosen table, a cursor walks the type string: the
 * decoder consumes one type per call and leaves the cursor at the next, and the line builder joins
 * the results. All the text is built before the file lock is taken, so the lock covers only the
 * file work.
 */
#include "tools/BuiltinFunctionList.h"

#include "tools/BuiltinTables.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/TargetInfo.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdlib>
#include <mutex>

namespace tarvex {

namespace {

// Guards the three variables below, so that a reader gets the flag and both names from the same
// request.
std::mutex requestMutex;
bool requested = false;
std::string requestedArch, requestedFile;

/// Keeps the writes of modules analysed at the same time apart.
std::mutex listMutex;

// Reads a decimal count at the cursor and leaves the cursor on the first character after it, as
// decode needs to go on with the element type.
unsigned number(const char *&p) {
  char *end = nullptr;
  unsigned long n = std::strtoul(p, &end, 10);
  p = end;
  return unsigned(n);
}

clang::QualType integerType(const clang::ASTContext &c, int howLong, bool isSigned, bool isUnsigned) {
  switch (howLong) {
  case 0:
    return isUnsigned ? c.UnsignedIntTy : c.IntTy;
  case 1:
    return isUnsigned ? c.UnsignedLongTy : c.LongTy;
  case 2:
    return isUnsigned ? c.UnsignedLongLongTy : c.LongLongTy;
  default:
    return isUnsigned ? c.UnsignedInt128Ty : c.Int128Ty;
  }
}

// Expresses a target integer type as the number of L prefixes that would name it, so the result
// can be used directly as howLong; int and narrower types give 0.
int howLongOf(clang::TargetInfo::IntType type) {
  switch (type) {
  case clang::TargetInfo::SignedLong:
  case clang::TargetInfo::UnsignedLong:
    return 1;
  case clang::TargetInfo::SignedLongLong:
  case clang::TargetInfo::UnsignedLongLong:
    return 2;
  default:
    return 0;
  }
}

// Reads prefixes, then one type letter, then suffixes if allowed. The cursor moves even when the
// result is null, possibly past the terminator, so a caller must stop there and not read on.
clang::QualType decode(const clang::ASTContext &c, const char *&p, bool allowModifiers) {
  int howLong = 0;
  bool isSigned = false, isUnsigned = false;
  const clang::TargetInfo &target = c.getTargetInfo();
  // Prefix modifiers.
  for (bool done = false; !done;) {
    switch (*p) {
    case 'L': ++howLong; ++p; break;
    // Counts as an L only where long has 32 bits: "Ni" is long there, but int where long has 64.
    case 'N': if (target.getLongWidth() == 32) ++howLong; ++p; break;
    // W, Z and O set the length instead of adding to it, since they ask for a fixed width that
    // each target spells differently: "Wi" is long or long long, whichever the target uses for
    // int64.
    case 'W': howLong = howLongOf(target.getInt64Type()); ++p; break;
    case 'Z': howLong = howLongOf(target.getIntTypeByWidth(32, true)); ++p; break;
    case 'O': howLong = c.getLangOpts().OpenCL ? 1 : 2; ++p; break;
    case 'S': isSigned = true; ++p; break;
    case 'U': isUnsigned = true; ++p; break;
    case 'I': ++p; break; // an integer constant is required: no matter for the type
    default: done = true; break;
    }
  }
  clang::QualType type;
  switch (char letter = *p++) {
  case 'v': type = c.VoidTy; break;
  case 'h': type = c.HalfTy; break;
  case 'x': type = c.Float16Ty; break;
  case 'y': type = c.BFloat16Ty; break;
  case 'f': type = c.FloatTy; break;
  case 'd':
    // "Ld" gives long double and "LLd" the 128-bit float.
    type = howLong == 1 ? c.LongDoubleTy : howLong == 2 ? c.Float128Ty : c.DoubleTy;
    break;
  case 's': type = isUnsigned ? c.UnsignedShortTy : c.ShortTy; break;
  case 'i': type = integerType(c, howLong, isSigned, isUnsigned); break;
  case 'c':
    type = isSigned ? c.SignedCharTy : isUnsigned ? c.UnsignedCharTy : c.CharTy;
    break;
  case 'b': type = c.BoolTy; break;
  case 'z': type = c.getSizeType(); break;
  case 'w': type = c.getWideCharType(); break;
  case 'F': type = c.getCFConstantStringType(); break;
  case 'G': type = c.getObjCIdType(); break;
  case 'H': type = c.getObjCSelType(); break;
  case 'M': type = c.getObjCSuperType(); break;
  case 'a': type = c.getBuiltinVaListType(); break;
  case 'A':
    type = c.getBuiltinVaListType();
    if (type.isNull())
      return {};
    // An array va_list would decay when passed, so it becomes a pointer to its element; any other
    // kind is passed by reference.
    type = type->isArrayType() ? c.getArrayDecayedType(type) : c.getLValueReferenceType(type);
    break;
  case 'V': case 'E': case 'q': {
    unsigned elements = number(p);
    // Suffixes are refused for the element so that they apply to the whole vector: "V4f*" is a
    // pointer to a vector of four floats, not a vector of four pointers.
    clang::QualType element = decode(c, p, false);
    if (element.isNull())
      return {};
    type = letter == 'V'   ? c.getVectorType(element, elements, clang::VectorKind::Generic)
           : letter == 'E' ? c.getExtVectorType(element, elements)
                           : c.getScalableVectorType(element, elements);
    break;
  }
  case 'X': {
    clang::QualType element = decode(c, p, false);
    if (element.isNull())
      return {};
    type = c.getComplexType(element);
    break;
  }
  case 'Y': type = c.getPointerDiffType(); break;
  case 'P': type = c.getFILEType(); break;
  case 'J': type = isSigned ? c.getsigjmp_bufType() : c.getjmp_bufType(); break;
  case 'K': type = c.getucontext_tType(); break;
  case 'p': type = c.getProcessIDType(); break;
  default:
    return {};
  }
  // The context gives a null type for library types it has not seen declared, and the suffixes
  // below cannot build on one.
  if (type.isNull())
    return {};
  // Suffix modifiers.
  while (allowModifiers) {
    // Suffixes apply from left to right, each wrapping the type so far: "cC*" is a pointer to
    // const char, "c*C" a const pointer to char.
    char m = *p;
    if (m == '*' || m == '&') {
      ++p;
      // Digits after the star or ampersand name an address space, which qualifies the pointee and
      // so must be applied before the pointer or reference is made.
      if (*p >= '0' && *p <= '9')
        type = c.getAddrSpaceQualType(type, c.getLangASForBuiltinAddressSpace(number(p)));
      type = m == '*' ? c.getPointerType(type) : c.getLValueReferenceType(type);
    } else if (m == 'C') {
      ++p;
      type = type.withConst();
    } else if (m == 'D') {
      ++p;
      type = c.getVolatileType(type);
    } else if (m == 'R') {
      ++p;
      type = type.withRestrict();
    } else {
      break;
    }
  }
  return type;
}

} // namespace

void requestBuiltinFunctionList(const std::string &arch, const std::string &fileName) {
  std::lock_guard<std::mutex> lock(requestMutex);
  requested = true;
  requestedArch = arch;
  requestedFile = fileName;
}

bool builtinFunctionListRequest(std::string &arch, std::string &fileName) {
  std::lock_guard<std::mutex> lock(requestMutex);
  arch = requestedArch;
  fileName = requestedFile;
  return requested;
}

clang::QualType decodeBuiltinType(const clang::ASTContext &context, const char *&p) {
  return decode(context, p, true);
}

// Example: "vi." for a name f gives "void f(" from the first type, then " int", then ", ..." at
// the dot, ending as "void f( int, ...);".
std::string builtinPrototypeLine(const clang::ASTContext &context, const char *name, const char *type) {
  std::string line;
  const char *p = type;
  bool first = true;
  unsigned parameters = 0;
  while (*p) {
    // The dot is no type letter, so it must be caught before decoding. The comma is left out when
    // no parameter precedes it: "i." gives "int f(...);".
    if (*p == '.') {
      line += parameters == 0 ? "..." : ", ...";
      break;
    }
    clang::QualType t = decodeBuiltinType(context, p);
    if (t.isNull())
      return "";
    if (first) {
      line = t.getAsString() + " " + name + "(";
      first = false;
      continue;
    }
    line += parameters++ == 0 ? " " : ", ";
    line += t.getAsString();
  }
  return line + ");\n";
}

bool generateBuiltinFunctionList(const clang::ASTContext &context, const std::string &arch,
                                 const std::string &fileName, std::string &error) {
  llvm::ArrayRef<BuiltinRecord> table = builtinTable(arch);
  if (table.empty())
    return true;
  std::string text;
  for (const BuiltinRecord &row : table)
    text += builtinPrototypeLine(context, row.name, row.type);
  std::lock_guard<std::mutex> lock(listMutex);
  // A temporary beside the file, renamed over it once complete.
  llvm::SmallString<256> model(fileName);
  // Each percent sign is replaced by a random hex digit. Keeping the temporary in the target's
  // directory lets the rename stay within one file system.
  model += ".tmp%%%%%%";
  int fd = -1;
  llvm::SmallString<256> temporary;
  if (std::error_code ec = llvm::sys::fs::createUniqueFile(model, fd, temporary)) {
    error = ec.message();
    return false;
  }
  {
    llvm::raw_fd_ostream out(fd, /*shouldClose=*/true);
    out << text;
    // Closing flushes the buffer, so a late write failure, such as a full disk, shows in the check
    // that follows.
    out.close();
    if (out.has_error()) {
      error = out.error().message();
      // The stream's destructor ends the process on an error still pending, so it is cleared once
      // its message has been saved.
      out.clear_error();
      llvm::sys::fs::remove(temporary);
      return false;
    }
  }
  if (std::error_code ec = llvm::sys::fs::rename(temporary, fileName)) {
    error = ec.message();
    llvm::sys::fs::remove(temporary);
    return false;
  }
  return true;
}

} // namespace tarvex
