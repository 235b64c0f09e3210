// Single operators, casts, calls and statements: pointer subtraction and relational
// comparison (947, 946), casts between pointers to unrelated object types (9087, 9287),
// constant operations that yield zero (778, 941), shifts with unparenthesized or oddly
// formed operands (504), allocation sizes computed as the length of a string plus one
// (432), calls without a prototype (746), `continue` statements (9254) and null
// statements that share their line (9138).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

// The canonical type lets a typedef of a pointer count. The expression must have a type, as null
// is not tested here.
bool isPointer(const clang::Expr *e) { return e->getType().getCanonicalType()->isPointerType(); }

/// A pointer's pointee when it is an object type (not void, a function or a reference).
clang::QualType objectPointee(clang::QualType type) {
  // A null type stands for "no object pointee", and callers must test for it before using the
  // result.
  const auto *pointer = type.getCanonicalType()->getAs<clang::PointerType>();
  if (!pointer)
    return {};
  clang::QualType pointee = pointer->getPointeeType();
  if (pointee->isVoidType() || pointee->isFunctionType() || pointee->isReferenceType())
    return {};
  return pointee;
}

bool isZeroConstant(const clang::Expr *e, clang::ASTContext &context) {
  // A dependent expression has no value yet and counts as not zero, as does one that is not
  // constant.
  if (isDependent(e))
    return false;
  std::optional<llvm::APSInt> value = integerConstant(e, context);
  return value && *value == 0;
}

/// The nearest static_assert declaration among the declarations being walked.
bool findEnclosingStaticAssert(const LintASTAnalyzer &analyzer) {
  // The whole path is searched, so an enclosing static_assert counts at any depth.
  return std::any_of(analyzer.declarationPath.begin(), analyzer.declarationPath.end(),
                     [](const clang::Decl *d) { return llvm::isa<clang::StaticAssertDecl>(d); });
}

// Used both for shift operands and for constants that yield zero. The bitwise operators are left
// out; checkZeroConstantOperation adds them for itself.
bool isArithmeticOrShiftOperator(clang::BinaryOperatorKind op) {
  switch (op) {
  case clang::BO_Mul:
  case clang::BO_Div:
  case clang::BO_Rem:
  case clang::BO_Add:
  case clang::BO_Sub:
  case clang::BO_Shl:
  case clang::BO_Shr:
    return true;
  default:
    return false;
  }
}

// Searches the operand tree, through parentheses and casts, for an operator that is odd in a shift
// count. For `x << (a + -b)` the `+` is passed over, `a` yields nothing and the `-` gives true; `x
// << (n & 7)` gives false.
bool isUnusualShiftOperand(const clang::Expr *e) {
  while (e) {
    e = e->IgnoreParenCasts();
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      clang::UnaryOperatorKind op = unary->getOpcode();
      if (op == clang::UO_Minus || op == clang::UO_Not || op == clang::UO_LNot)
        return true;
      // Other unary operators, such as `*` or `++`, are looked through to their operand.
      e = unary->getSubExpr();
      continue;
    }
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      clang::BinaryOperatorKind op = binary->getOpcode();
      if (op == clang::BO_Xor || op == clang::BO_Or || op == clang::BO_LAnd || op == clang::BO_LOr)
        return true;
      // The left side is searched by recursion and the right side by the next turn of the loop, so
      // both subtrees are covered.
      if (isUnusualShiftOperand(binary->getLHS()))
        return true;
      e = binary->getRHS();
      continue;
    }
    return false;
  }
  return false;
}

bool hasFunctionKind(LintASTAnalyzer &analyzer, const clang::CallExpr *call, int32_t kind) {
  // A call without a direct callee, or whose callee has no recorded semantics, is of no kind.
  const clang::FunctionDecl *callee = directCalleeOf(call);
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  return semantics && semantics->functionKind == kind;
}

/// `strlen(s + 1)`: the operand of the length's `+` or `<<` that is the constant 1.
bool reportSuspiciousDynamicAlloc(LintASTAnalyzer &analyzer, const clang::Expr *argument) {
  // `strlen(s + 1)` measures from the second character: for "abc" it gives 2, while a copy needs
  // strlen(s) + 1, which is 4 bytes.
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(argument));
  if (!binary || isDependent(binary) ||
      (binary->getOpcode() != clang::BO_Add && binary->getOpcode() != clang::BO_Shl))
    return false;
  auto isOne = [&](const clang::Expr *operand) {
    if (isDependent(operand))
      return false;
    std::optional<llvm::APSInt> value = integerConstant(operand->IgnoreParenCasts(), *analyzer.astContext);
    return value && !value->isNegative() && *value == 1;
  };
  // If the left operand is not 1, the right one becomes the candidate and the next test decides,
  // so `s + 1` and `1 + s` both match.
  const clang::Expr *one = isOne(binary->getLHS()) ? binary->getLHS() : binary->getRHS();
  if (!isOne(one))
    return false;
  analyzer.diag(binary->getOperatorLoc(), binary, diag::suspicious_dynamic_alloc) << analyzer.rangeOf(one);
  return true;
}

// The result says whether a report was made, which lets the caller stop at one. The argument must
// be the strlen call itself apart from parentheses and casts; `strlen(s + 1) + 1` does not match.
bool checkAllocationSizeCall(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const auto *call = llvm::dyn_cast<clang::CallExpr>(e->IgnoreParenCasts());
  if (!call || call->getNumArgs() != 1 || !hasFunctionKind(analyzer, call, FunctionKind_strlen))
    return false;
  return reportSuspiciousDynamicAlloc(analyzer, call->getArg(0));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
// The bound is tested first, so the character at `end` is never read.
bool isLineEnd(const char *p, const char *end) { return p >= end || *p == '\n' || *p == '\r'; }

/// Whether the rest of the line after a null statement's semicolon holds only blanks and
/// comments that end on the line (`nested`: comments nest).
bool onlyCommentsFollow(const char *p, const char *end, bool nested) {
  // The character right after the semicolon must be a blank or the end of the line, so a comment
  // that touches the semicolon, as in `;// x`, makes this false.
  if (!isLineEnd(p, end) && !isBlank(*p))
    return false;
  while (!isLineEnd(p, end)) {
    if (isBlank(*p)) {
      ++p;
      continue;
    }
    if (*p == '/' && p + 1 < end && p[1] == '/')
      return true;
    if (*p == '/' && p + 1 < end && p[1] == '*') {
      p += 2;
      int level = 0;
      for (;;) {
        if (isLineEnd(p, end))
          return true; // a comment running past the line ends the scan
        if (nested && *p == '/' && p + 1 < end && p[1] == '*') {
          ++level;
          p += 2;
        } else if (*p == '*' && p + 1 < end && p[1] == '/') {
          p += 2;
          if (level-- == 0)
            break;
        } else {
          ++p;
        }
      }
      continue;
    }
    // Anything else on the line is code.
    return false;
  }
  return true;
}

} // namespace

void CheckPointerSubtraction(LintASTAnalyzer &analyzer, const clang::BinaryOperator *b) {
  // Both sides must be pointers, so `p - 1` is not a pointer subtraction here.
  if (!isPointer(b->getLHS()) || !isPointer(b->getRHS()))
    return;
  if (b->getOpcode() == clang::BO_Sub)
    analyzer.diag(b->getOperatorLoc(), b, diag::pointer_subtraction);
  else if (b->isRelationalOp() && b->getOpcode() != clang::BO_Cmp)
    analyzer.diag(b->getOperatorLoc(), b, diag::relational_operator_with_pointers) << b->getOpcodeStr();
}

void CheckCastBetweenObjectPointers(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  const clang::Expr *operand = cast->getSubExpr();
  clang::QualType from = objectPointee(operand->getType());
  clang::QualType to = objectPointee(cast->getType());
  // Both pointees are canonical, so typedefs of one type compare equal, and a cast that only adds
  // or removes const or volatile on the pointee is not reported.
  if (from.isNull() || to.isNull() || from.getUnqualifiedType() == to.getUnqualifiedType())
    return;
  // Plain char is Char_S or Char_U depending on whether the target makes it signed, so both are
  // listed. Only the destination selects this message; a cast from `char *` to `int *` gets the
  // general one.
  bool toChar = to->isSpecificBuiltinType(clang::BuiltinType::Char_S) ||
                to->isSpecificBuiltinType(clang::BuiltinType::Char_U) ||
                to->isSpecificBuiltinType(clang::BuiltinType::SChar) ||
                to->isSpecificBuiltinType(clang::BuiltinType::UChar);
  analyzer.diag(cast->getExprLoc(), cast,
                toChar ? diag::cast_between_object_pointers_char : diag::cast_between_object_pointers)
      << operand->getType() << cast->getType();
}

namespace {

void checkZeroConstantOperation(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  clang::ASTContext &context = *analyzer.astContext;
  // Only an operator the messages name is evaluated.
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e);
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
  if (binary) {
    clang::BinaryOperatorKind op = binary->getOpcode();
    // The operator is tested before the evaluation below, so comparisons, assignments and commas
    // cost nothing.
    if (!isArithmeticOrShiftOperator(op) && op != clang::BO_And && op != clang::BO_Xor && op != clang::BO_Or)
      return;
  } else if (!unary || unary->getOpcode() != clang::UO_Minus) {
    return;
  }
  if (!isZeroConstant(e, context))
    return;
  if (binary) {
    // `4 * 0` is zero because of an operand and gets the first message, even inside a
    // static_assert. `1 / 2` and `3 - 3` have no zero operand and get the second, unless a
    // static_assert encloses them.
    if (isZeroConstant(binary->getLHS(), context) || isZeroConstant(binary->getRHS(), context))
      analyzer.diag(binary->getOperatorLoc(), binary, diag::const_expr_zero_operand_eval_zero)
          << binary->getOpcodeStr() << analyzer.rangeOf(binary);
    else if (!findEnclosingStaticAssert(analyzer))
      analyzer.diag(binary->getOperatorLoc(), binary, diag::const_expr_eval_zero)
          << "binary" << binary->getOpcodeStr() << analyzer.rangeOf(binary);
    return;
  }
  if (!findEnclosingStaticAssert(analyzer))
    analyzer.diag(unary->getOperatorLoc(), unary, diag::const_expr_eval_zero)
        << "unary" << "-" << analyzer.rangeOf(unary);
}

} // namespace

void CheckZeroConstantBinaryOperation(LintASTAnalyzer &analyzer, const clang::BinaryOperator *b) {
  checkZeroConstantOperation(analyzer, b);
}

void CheckZeroConstantUnaryOperation(LintASTAnalyzer &analyzer, const clang::UnaryOperator *u) {
  checkZeroConstantOperation(analyzer, u);
}

void CheckUnusualShiftOperation(LintASTAnalyzer &analyzer, const clang::BinaryOperator *b) {
  clang::BinaryOperatorKind op = b->getOpcode();
  if (b->isTypeDependent() ||
      (op != clang::BO_Shl && op != clang::BO_Shr && op != clang::BO_ShlAssign && op != clang::BO_ShrAssign))
    return;
  // Parentheses are kept on both sides, so finding a BinaryOperator directly below means that none
  // were written: `a + b << 2` is reported, `(a + b) << 2` is not. A chained `a << b << c` also
  // matches, by its left side.
  const clang::Expr *left = b->getLHS()->IgnoreImpCasts();
  const clang::Expr *right = b->getRHS()->IgnoreImpCasts();
  if (const auto *l = llvm::dyn_cast<clang::BinaryOperator>(left))
    if (isArithmeticOrShiftOperator(l->getOpcode()))
      analyzer.diag(l->getOperatorLoc(), b, diag::unusual_shift_operation)
          << "left side unparenthesized" << analyzer.rangeOf(l);
  if (const auto *r = llvm::dyn_cast<clang::BinaryOperator>(right)) {
    // The compound forms are excluded because assignment binds more loosely than arithmetic, so `a
    // <<= b + 1` cannot be misread.
    if ((op == clang::BO_Shl || op == clang::BO_Shr) && isArithmeticOrShiftOperator(r->getOpcode()))
      analyzer.diag(r->getOperatorLoc(), b, diag::unusual_shift_operation)
          << "right side unparenthesized" << analyzer.rangeOf(r);
  } else if (isUnusualShiftOperand(right)) {
    analyzer.diag(analyzer.beginOf(right), b, diag::unusual_shift_operation)
        << "unusually formed right argument" << analyzer.rangeOf(right);
  }
}

void CheckSuspiciousDynamicAlloc(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (call->getNumArgs() == 0 || !directCalleeOf(call))
    return;
  const FunctionSemantics *semantics = analyzer.semanticsOf(directCalleeOf(call));
  if (!semantics)
    return;
  int32_t kind = semantics->functionKind;
  if (kind == FunctionKind_malloc) {
    checkAllocationSizeCall(analyzer, call->getArg(0));
    return;
  }
  // Either factor of calloc may hold the length. The second is examined only if the first gave no
  // report, so a call gets at most one. For realloc the size is the second argument.
  if (kind == FunctionKind_calloc && checkAllocationSizeCall(analyzer, call->getArg(0)))
    return;
  if ((kind == FunctionKind_calloc || kind == FunctionKind_realloc) && call->getNumArgs() >= 2)
    checkAllocationSizeCall(analyzer, call->getArg(1));
}

void CheckCallWithoutPrototype(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = directCalleeOf(call);
  // A function defined without a parameter list still counts as having a prototype when it
  // inherited one from an earlier declaration.
  if (!callee || callee->getBuiltinID() != 0 || callee->hasWrittenPrototype() || callee->hasInheritedPrototype())
    return;
  // Every function of C++ has a prototype, written or not.
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  analyzer.diag(call->getBeginLoc(), call, diag::call_without_prototype) << callee;
}

void CheckContinueStatement(LintASTAnalyzer &analyzer, const clang::ContinueStmt *s) {
  analyzer.diag(s->getContinueLoc(), s, diag::continue_statement);
}

void CheckNullStmtAccompanied(LintASTAnalyzer &analyzer, const clang::NullStmt *s) {
  clang::SourceLocation semicolon = s->getSemiLoc();
  // A macro expanding to nothing before the semicolon (`TRACE;`): before preprocessing
  // there is no null statement.
  if (semicolon.isInvalid() || !semicolon.isFileID() || s->hasLeadingEmptyMacro())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  bool invalid = false;
  std::pair<clang::FileID, unsigned> decomposed = sm.getDecomposedLoc(semicolon);
  llvm::StringRef buffer = sm.getBufferData(decomposed.first, &invalid);
  // The text is searched around this offset, so the character found there must really be the
  // semicolon.
  if (invalid || decomposed.second >= buffer.size() || buffer[decomposed.second] != ';')
    return;
  size_t offset = decomposed.second;
  // Outwards from the semicolon to the start of its line.
  bool accompanied = false;
  for (size_t i = offset; i > 0 && buffer[i - 1] != '\n' && buffer[i - 1] != '\r'; --i)
    if (!isBlank(buffer[i - 1])) {
      accompanied = true;
      break;
    }
  const char *end = buffer.end();
  // The text after the semicolon matters only when nothing stands before it. The nc flag decides
  // whether comments nest in that scan.
  if (!accompanied)
    accompanied = !onlyCommentsFollow(buffer.data() + offset + 1, end, currentContext().flag(Flag::nc) >= 1);
  if (accompanied)
    analyzer.diagAtLocation(semicolon, diag::null_stmt_accompanied);
}

} // namespace tarvex
