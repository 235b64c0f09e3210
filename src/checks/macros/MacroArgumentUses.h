// How a function-like macro's replacement list uses an argument: which uses exclude one
// another (the two branches of an `if`/`else` or of a `?:`), which vanish because a
// nested macro drops the argument it is given, and which arguments are declaration
// fragments rather than expressions.
#pragma once

#include "clang/Lex/Token.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace clang {
class MacroInfo;
} // namespace clang

namespace tarvex {

/// For each token of a replacement list, the branches it stands in: pairs of a choice
/// (an `if` with its `else`, or a `?:`) and the arm taken (0 or 1).
using BranchPath = llvm::SmallVector<std::pair<uint32_t, uint8_t>, 2>;
std::vector<BranchPath> replacementBranches(llvm::ArrayRef<clang::Token> body);

/// Whether two tokens stand in different arms of one choice: at most one of them is
/// evaluated.
bool areExclusive(const BranchPath &a, const BranchPath &b);

/// Whether the token at `index` is part of an argument of a nested function-like macro
/// whose own replacement list never uses that argument or only turns it into a string
/// with '#', so that it is not evaluated; also when the macro that drops it encloses the
/// call of another that expands it.
bool isDroppedByNestedMacro(llvm::ArrayRef<clang::Token> body, size_t index,
                            llvm::function_ref<const clang::MacroInfo *(const clang::Token &)> functionLikeMacro);

/// Whether the token at `index` stands in an operand that is not evaluated: the operand
/// of `sizeof` or a parenthesized operand of `sizeof`, `_Alignof`, `typeof` or `decltype`.
bool isInUnevaluatedOperand(llvm::ArrayRef<clang::Token> body, size_t index);

/// Whether the argument is the start of a declaration (`T v = init`, `T *p =`): its
/// `=` initializes a new name and modifies nothing.
bool isDeclarationFragment(llvm::ArrayRef<clang::Token> argument);

} // namespace tarvex
