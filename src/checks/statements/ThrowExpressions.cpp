// What a throw expression throws and where: a throw outside a try block in a destructor
// (1546), a rethrow outside every handler (9156), a thrown NULL macro (1419), a type the
// innermost function does not declare (1549) and a thrown object not derived from
// std::exception (3902), and a thrown pointer (9154).
#include "checks/statements/ExceptionTypes.h"

#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/declarations/Initializers.h"
#include "diag/catalogue/Catalogue.h"
#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Lex/Lexer.h"

namespace tarvex {

namespace {

/// The canonical type without its top-level qualifiers.
clang::QualType stripped(clang::QualType t) { return t.getUnqualifiedType().getCanonicalType().getUnqualifiedType(); }

/// Whether `derived` has `base` as an unambiguous base reached by a public path.
bool isPublicUnambiguousBase(clang::QualType derivedType, clang::QualType baseType) {
  const clang::CXXRecordDecl *derived = derivedType->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *base = baseType->getAsCXXRecordDecl();
  // A class that is only declared has no list of bases to search, so it answers false, as a
  // non-class type does.
  if (!derived || !base || !derived->hasDefinition() || !base->hasDefinition())
    return false;
  // The search goes on past the first match so that a second base subobject is found, and the
  // paths are recorded because the access is read from one below.
  clang::CXXBasePaths paths(/*FindAmbiguities=*/true, /*RecordPaths=*/true, /*DetectVirtual=*/false);
  if (!derived->isDerivedFrom(base, paths))
    return false;
  // If D inherits A through both B and C, neither virtually, it holds two A subobjects and a
  // handler for A does not take it.
  if (paths.isAmbiguous(base->getASTContext().getCanonicalType(baseType.getUnqualifiedType())))
    return false;
  return paths.front().Access == clang::AS_public;
}

} // namespace

// Tries the matches in turn: catch-all, null pointer, same type, pointer conversion, public base.
// Arithmetic conversions are not among them, so a handler for long does not take a thrown int.
bool catchesExceptionType(clang::QualType handler, clang::QualType thrown) {
  // A null handler type matches even a null thrown type, so this test has to come before the next
  // one.
  if (handler.isNull())
    return true;
  if (thrown.isNull())
    return false;
  if (thrown->isSpecificBuiltinType(clang::BuiltinType::NullPtr)) {
    clang::QualType h = handler.getCanonicalType();
    if (h->isPointerType() || h->isMemberPointerType())
      return true;
  }
  // Qualifiers are removed again beneath a reference: const E & is first left as it is, then its
  // pointee const E becomes E.
  clang::QualType h = stripped(handler), t = stripped(thrown);
  if (h->isReferenceType())
    h = stripped(h->getPointeeType());
  if (t->isReferenceType())
    t = stripped(t->getPointeeType());
  if (h == t)
    return true;
  if (h->isPointerType() && t->isPointerType()) {
    clang::QualType thrownPointee = t->getPointeeType().getCanonicalType();
    // A thrown int * matches a const int * handler here. A thrown const int * does not match an
    // int * handler: const int differs from int, and the qualifier test below rejects it.
    if (thrownPointee == stripped(h->getPointeeType()))
      return true;
    clang::QualType handlerPointee = h->getPointeeType().getCanonicalType();
    // Function pointers do not convert to void *, hence the object type test. A thrown const char
    // * needs at least const void *.
    if (h->isVoidPointerType() && thrownPointee->isObjectType() &&
        handlerPointee.isAtLeastAsQualifiedAs(thrownPointee))
      return true;
    if (!handlerPointee.isAtLeastAsQualifiedAs(thrownPointee))
      return false;
    // The pointees replace the pointers, so that the base test below lets a Base * handler take a
    // thrown Derived *.
    h = handlerPointee;
    t = thrownPointee;
  }
  return isPublicUnambiguousBase(t, h);
}

void CheckDirectThrowInDestructor(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::CXXDestructorDecl *destructor = enclosingDestructorOutsideTry(analyzer, e);
  if (!destructor)
    return;
  analyzer.diag(e->getThrowLoc(), e, diag::direct_throw_in_destructor);
  analyzer.diag(destructor->getOuterLocStart(), destructor, diag::note_declared_at);
}

void CheckThrowWithoutArgumentOutsideCatch(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  if (e->getSubExpr() || isInsideCatchBlock(analyzer, e))
    return;
  analyzer.diag(e->getThrowLoc(), e, diag::throw_without_argument_outside_catch);
}

void CheckThrowNullMacro(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  if (!e->getSubExpr())
    return;
  const clang::Expr *operand = e->getSubExpr()->IgnoreParens();
  clang::SourceLocation begin = operand->getBeginLoc(), end = operand->getEndLoc();
  if (!begin.isMacroID() || !end.isMacroID())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  // The immediate macro is compared: NULL reached through another macro still counts, but a macro
  // of another name that expands straight to 0 does not.
  if (clang::Lexer::getImmediateMacroName(begin, sm, lang) != "NULL" ||
      clang::Lexer::getImmediateMacroName(end, sm, lang) != "NULL")
    return;
  analyzer.diag(begin, e, diag::throw_null_macro);
}

void CheckDirectThrowOfTypeNotDeclared(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  if (!operand || isDependent(operand) || isInsideTryBlock(analyzer, e))
    return;
  const clang::FunctionDecl *function = analyzer.currentFunction();
  if (!function)
    return;
  const auto *proto = function->getType()->getAs<clang::FunctionProtoType>();
  if (!proto)
    return;
  // Without a dynamic specification the function is checked only under the flag. Its list of types
  // is then empty, as it is for throw(), so the loop below finds no match and the throw is
  // reported.
  if (!clang::isDynamicExceptionSpec(proto->getExceptionSpecType()) &&
      !currentContext().isOn(Flag::et))
    return;
  if (function->getType()->isDependentType())
    return;
  clang::QualType thrown = operand->getType().getCanonicalType();
  // Each listed type is treated as a handler would be, so throw(Base) also permits a thrown
  // Derived if Base is a public, unambiguous base.
  for (clang::QualType listed : proto->exceptions())
    if (catchesExceptionType(stripped(listed), thrown))
      return;
  analyzer.diag(e->getThrowLoc(), e, diag::direct_throw_of_type_not_declared)
      << operand->getType() << static_cast<const clang::NamedDecl *>(function);
}

void CheckThrownObjectNotDerivedFromStdException(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  if (!operand || isDependent(operand))
    return;
  const clang::CXXRecordDecl *thrownClass = operand->getType()->getAsCXXRecordDecl();
  const clang::CXXRecordDecl *exception = analyzer.stdExceptionClass;
  // Access and ambiguity do not matter here, unlike in isPublicUnambiguousBase. An operand that is
  // not a class, such as an int, goes on to the message.
  if (thrownClass && exception && thrownClass->hasDefinition() && exception->hasDefinition() &&
      thrownClass->isDerivedFrom(exception->getDefinition()))
    return;
  analyzer.diag(e->getExprLoc(), e, diag::thrown_object_not_derived_from_std_exception)
      << operand->getType();
}

void CheckThrowPointer(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  if (!operand || e->isTypeDependent() || e->isValueDependent() || operand->isTypeDependent())
    return;
  // A string literal has already decayed to a pointer in the operand and is reported; nullptr has
  // its own type, which is not a pointer type, and is not.
  if (operand->getType()->isPointerType())
    analyzer.diag(e->getThrowLoc(), e, diag::throw_pointer);
}

} // namespace tarvex
