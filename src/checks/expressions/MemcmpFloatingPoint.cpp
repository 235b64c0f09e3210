// memcmp over floating-point data compares object representations, which differ from
// value equality for signed zeros and NaNs: a call of memcmp (or of a function with its
// semantics) on two pointers to floating values (2499), or on two pointers to the same
// structure whose compared bytes reach its first floating-point field, nested
// structures included (2498, with notes at the field and at the compared structure).
// Each structure's lowest floating field offset is kept in its usage record as its
// fields are met; a member of structure type is declared after that structure is
// complete, so the nested value is final when the enclosing structure reads it.
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/RecordLayout.h"

#include <optional>

namespace tarvex {

namespace {
constexpr uint32_t kNoFloatingField = 0xFFFFFFFFu;
} // namespace

void RecordFieldOffset(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->getDeclContext()->isDependentContext() || field->isInvalidDecl())
    return;
  const clang::RecordDecl *record = field->getParent();
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(record))
    if (cxx->hasDefinition() && !cxx->isStandardLayout())
      return;
  clang::QualType type = field->getType();
  bool floating = type->isFloatingType();
  const clang::RecordType *nested = type.getCanonicalType()->getAs<clang::RecordType>();
  if (!floating && !nested)
    return;
  const auto *canonical = llvm::cast<clang::RecordDecl>(record->getCanonicalDecl());
  const clang::RecordDecl *definition = canonical->getDefinition();
  if (!definition || definition->isInvalidDecl())
    return;
  const clang::ASTRecordLayout &layout = analyzer.astContext->getASTRecordLayout(definition);
  unsigned index = field->getFieldIndex();
  if (index >= layout.getFieldCount())
    return;
  uint64_t offset = analyzer.astContext->toCharUnitsFromBits(layout.getFieldOffset(index)).getQuantity();
  uint32_t lowest = kNoFloatingField;
  const clang::FieldDecl *lowestField = field;
  if (floating) {
    lowest = static_cast<uint32_t>(offset);
  } else {
    const DeclUsageInfo &inner = usageInfo(nested->getDecl()->getCanonicalDecl());
    if (inner.lowestFieldOffset == kNoFloatingField)
      return;
    lowest = static_cast<uint32_t>(offset) + inner.lowestFieldOffset;
    lowestField = inner.lowestOffsetField;
  }
  DeclUsageInfo &info = usageInfo(canonical);
  if (lowest < info.lowestFieldOffset) {
    info.lowestFieldOffset = lowest;
    info.lowestOffsetField = lowestField;
  }
}

void CheckMemcmpFloatingPoint(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  if (call->getNumArgs() < 3 || call->containsErrors())
    return;
  const auto *callee = directCalleeOf(call);
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  if (!semantics || semantics->functionKind != FunctionKind_memcmp)
    return;
  const clang::Expr *first = call->getArg(0)->IgnoreParenCasts(), *second = call->getArg(1)->IgnoreParenCasts();
  if (first->isTypeDependent() || second->isTypeDependent())
    return;
  const auto *firstPointer = first->getType().getCanonicalType()->getAs<clang::PointerType>();
  const auto *secondPointer = second->getType().getCanonicalType()->getAs<clang::PointerType>();
  if (!firstPointer || !secondPointer)
    return;
  clang::QualType p0 = first->getType()->getPointeeType(), p1 = second->getType()->getPointeeType();
  if (p0.isNull() || p1.isNull())
    return;
  clang::CharSourceRange calleeRange = clang::CharSourceRange::getTokenRange(call->getCallee()->getSourceRange());
  if (p0->isFloatingType() && p1->isFloatingType()) {
    if (p0.getTypePtr() == p1.getTypePtr())
      analyzer.diag(call->getExprLoc(), call, diag::memcmp_floating_point) << p0.getUnqualifiedType() << calleeRange;
    else
      analyzer.diag(call->getExprLoc(), call, diag::memcmp_floating_point_different_types)
          << p0.getUnqualifiedType() << p1.getUnqualifiedType() << calleeRange;
    return;
  }
  clang::ASTContext &context = *analyzer.astContext;
  const clang::RecordType *record = p0.getCanonicalType()->getAs<clang::RecordType>();
  if (!record || !p1.getCanonicalType()->getAs<clang::RecordType>() ||
      !context.hasSameUnqualifiedType(p0, p1))
    return;
  const DeclUsageInfo &info = usageInfo(record->getDecl()->getCanonicalDecl());
  const clang::FieldDecl *field = info.lowestOffsetField;
  if (info.lowestFieldOffset == kNoFloatingField || !field)
    return;
  if (std::optional<llvm::APSInt> size = integerConstant(call->getArg(2), context))
    if (size->getExtValue() <= static_cast<int64_t>(info.lowestFieldOffset))
      return;
  analyzer.diag(call->getExprLoc(), call, diag::memcmp_floating_point_member)
      << field->getType() << static_cast<const clang::NamedDecl *>(field) << calleeRange;
  analyzer.diagAtLocation(field->getLocation(), diag::note_declared_at);
  const clang::RecordDecl *owner = field->getParent();
  if (context.hasSameUnqualifiedType(context.getRecordType(owner), p0))
    return;
  analyzer.diagAtLocation(record->getDecl()->getLocation(), diag::note_nested_within_compared)
      << p0.getCanonicalType();
}

} // namespace tarvex
