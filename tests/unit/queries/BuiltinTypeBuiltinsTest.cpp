// Unit cases of the builtin query functions that give builtin and target types, sizes and
// the types of declarations, on an x86-64 Linux target (32-bit int, 64-bit long).
#include "BuiltinFamilyTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

TEST(BuiltinTypeBuiltins, TypesWidthsAndSizes) {
  // The declarations are chosen for what cannot be measured: Fwd has no definition, later has a
  // return type never deduced for want of a body, and pick is never instantiated, so its parameter
  // keeps the type T.
  BuiltinSnippet s("struct Fwd; struct Two { int a; char c; };\nint x; auto later();\n"
                   "template <class T> T pick(T t) { return t; }\n",
                   "t.cpp", {"-std=c++17"});
  // A bit width must match an integer type exactly, so 24 and 0 give nothing. 4294967328 is 2^32 +
  // 32: cut to 32 bits it would pass for 32 and wrongly give int. Bits to chars rounds down, so 9
  // bits are 1 char, and negative amounts have no answer. 2^60 chars would be 2^63 bits, one more
  // than a signed 64-bit number holds, while one char fewer gives 2^63 - 8.
  expectCases(s, s.named("x"), {
      {"getIntType()", "int"},
      {"getBoolType()", "bool"},
      {"getChar16Type()", "char16_t"},
      {"getWideCharType()", "wchar_t"},
      {"getUnsignedInt128Type()", "unsigned __int128"},
      {"getVoidPtrType()", "void *"},
      {"getNullPtrType()", "std::nullptr_t"},
      {"getSizeType()", "unsigned long"},
      {"getSignedSizeType()", "long"},
      {"getPointerDiffType()", "long"},
      {"getUnsignedPointerDiffType()", "unsigned long"},
      {"getIntPtrType()", "long"},
      {"getUIntPtrType()", "unsigned long"},
      {"getIntMaxType()", "long"},
      {"getUIntMaxType()", "unsigned long"},
      {"getSignedIntTypeForBitwidth(32)", "int"},
      {"getUnsignedIntTypeForBitwidth(64)", "unsigned long"},
      {"getSignedIntTypeForBitwidth(128)", "__int128"},
      {"getSignedIntTypeForBitwidth(24)", "<None>"},
      {"getSignedIntTypeForBitwidth(0)", "<None>"},
      {"getSignedIntTypeForBitwidth(4294967328)", "<None>"},
      {"getTypeSizeInBits(getIntType())", "32"},
      {"getTypeSizeInChars(getIntType())", "4"},
      {"getTypeSizeInBits(getVoidType())", "<None>"},
      {"getTypeSizeInChars(getVoidType())", "<None>"},
      {"getTypeSizeInBits(getLongDoubleType())", "128"},
      {"getCharWidthInBits()", "8"},
      {"toCharUnitsFromBits(9)", "1"},
      {"toCharUnitsFromBits(0)", "0"},
      {"toCharUnitsFromBits(-1)", "<None>"},
      {"toBitsFromCharUnits(3)", "24"},
      {"toBitsFromCharUnits(-3)", "<None>"},
      // A product beyond 64 bits has no answer.
      {"toBitsFromCharUnits(1152921504606846976)", "<None>"},
      {"toBitsFromCharUnits(1152921504606846975)", "9223372036854775800"},
      {"getType()", "int"},
  });
  // The int takes 4 bytes and the char 1, and padding to the int's alignment brings the size to 8
  // bytes, or 64 bits.
  expectCases(s, s.named("Two"), {
      {"getTypeForDecl()", "Two"},
      {"getTypeSizeInBits(getTypeForDecl())", "64"},
      {"getTypeSizeInChars(getTypeForDecl())", "8"},
  });
  // An incomplete type has no layout, so the size is no value and not 0.
  expectCases(s, s.named("Fwd"), {{"getTypeSizeInBits(getTypeForDecl())", "<None>"}});
  // An undeduced return type and a template parameter cannot be measured.
  expectCases(s, s.named("later"), {
      {"getTypeSizeInBits(getFunctionReturnType(getType()))", "<None>"},
      {"getTypeSizeInChars(getFunctionReturnType(getType()))", "<None>"},
  });
  expectCases(s, s.node(R"m(parmVarDecl(hasName("t")))m"), {
      {"getTypeSizeInBits(getType())", "<None>"},
      {"isDependentType(getType())", "true"},
  });
  // Without an ASTContext only the types of declarations answer.
  expectCases(s, s.named("x"), {
      {"getIntType()", "<None>"},
      {"getCharWidthInBits()", "<None>"},
      {"toBitsFromCharUnits(3)", "<None>"},
      {"getTypeSizeInBits(getType())", "<None>"},
      {"getType()", "int"},
  }, false);
}

TEST(BuiltinTypeBuiltins, CUnitTypes) {
  BuiltinSnippet c("int x;\n", "t.c");
  // In C, char16_t, char32_t and wchar_t are not types of their own, so the integer types behind
  // them are printed.
  expectCases(c, c.named("x"), {
      {"getBoolType()", "_Bool"},
      {"getChar16Type()", "unsigned short"},
      {"getChar32Type()", "unsigned int"},
      {"getWideCharType()", "int"},
      {"getTypeSizeInBits(getType())", "32"},
  });
}

} // namespace
