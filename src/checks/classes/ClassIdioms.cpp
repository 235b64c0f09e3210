// C++ class design and idioms: overriding functions that lack or mix 'virtual', 'override'
// and 'final' (1909, 1915, 9421, 9422), public bases without virtual functions (1790),
// 'struct' for a non-POD class (9437), insertions of a temporary where an emplace member
// could construct in place (3701), std::move of a forwarding reference (3403), move
// constructors taking an rvalue reference to const (3401), lambdas capturing 'this' under
// a capture default (3402, 3702), several copy or move assignment operators or
// constructors (1520, 1521) and static members reached through an object (1705).
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/LambdaCapture.h"
#include "clang/AST/Attr.h"

namespace tarvex {

namespace {

const clang::NamedDecl *named(const clang::NamedDecl *d) { return d; }

/// Methods judged for their specifiers: a non-static method of a class whose type and
/// bases are known.
bool inDependentContext(const clang::CXXMethodDecl *m) {
  if (m->isStatic())
    return false;
  const clang::CXXRecordDecl *c = m->getParent();
  return c->hasAnyDependentBases() || c->isDependentType();
}

bool isCpp11(const LintASTAnalyzer &analyzer) { return analyzer.astContext->getLangOpts().CPlusPlus11; }

/// A class that is plain old data: from C++11 trivially copyable, trivially default
/// constructible and standard-layout; before, the front end's own notion.
bool isPod(const LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (isCpp11(analyzer))
    return c->isTriviallyCopyable() && c->hasTrivialDefaultConstructor() && c->isStandardLayout();
  return c->isPOD();
}

/// Whether the class or one of its bases declares a virtual member function other than
/// a destructor; every class is examined once.
bool hasNonDestructorVirtualFunction(const clang::CXXRecordDecl *c,
                                    llvm::SmallPtrSetImpl<const clang::CXXRecordDecl *> &seen) {
  c = c ? c->getDefinition() : nullptr;
  if (!c || !seen.insert(c).second)
    return false;
  for (const clang::CXXMethodDecl *m : c->methods())
    if (!llvm::isa<clang::CXXDestructorDecl>(m) && m->isVirtual())
      return true;
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (hasNonDestructorVirtualFunction(base.getType()->getAsCXXRecordDecl(), seen))
      return true;
  return false;
}

/// The first member function template of the class named like an emplace member, once per
/// class for the unit.
const clang::FunctionTemplateDecl *emplaceMember(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  auto [entry, inserted] = analyzer.emplaceMembers.try_emplace(c, nullptr);
  if (inserted)
    for (const clang::Decl *member : c->decls())
      if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(member))
        if (const clang::IdentifierInfo *id = t->getIdentifier();
            id && (id->getName() == "emplace_back" || id->getName() == "emplace")) {
          entry->second = t;
          break;
        }
  return llvm::cast_or_null<clang::FunctionTemplateDecl>(entry->second);
}

bool isStdNamespace(const clang::NestedNameSpecifier *qualifier) {
  const clang::NamespaceDecl *ns = qualifier ? qualifier->getAsNamespace() : nullptr;
  return ns && ns->isStdNamespace();
}

/// Whether the template parameter `parameter` (canonical: a depth and an index) is one of
/// the function template whose function declares `d` (a parameter, or a local variable of
/// its body), or of an enclosing function template.
bool isFunctionTemplateParameter(const clang::TemplateTypeParmType *parameter, const clang::ValueDecl *d) {
  for (const clang::DeclContext *dc = d->getDeclContext(); dc; dc = dc->getParent()) {
    const auto *f = llvm::dyn_cast<clang::FunctionDecl>(dc);
    const clang::FunctionTemplateDecl *t = f ? f->getDescribedFunctionTemplate() : nullptr;
    if (!t)
      continue;
    const clang::TemplateParameterList *list = t->getTemplateParameters();
    if (list->getDepth() == parameter->getDepth() && parameter->getIndex() < list->size() &&
        llvm::isa<clang::TemplateTypeParmDecl>(list->getParam(parameter->getIndex())))
      return true;
  }
  return false;
}

} // namespace

void CheckVirtualAssumed(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (llvm::isa<clang::CXXDestructorDecl>(m) || m->isOutOfLine() || m->isVirtualAsWritten() ||
      inDependentContext(m))
    return;
  for (const clang::CXXMethodDecl *overridden : m->overridden_methods()) {
    analyzer.diagAtLocation(m->getLocation(), diag::virtual_assumed) << named(overridden);
    analyzer.diagAtLocation(overridden->getLocation(), diag::note_declared_at);
  }
}

void CheckVirtualOverridesWithoutOverride(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!isCpp11(analyzer) || !m->isFirstDecl() || !m->isVirtual() || inDependentContext(m))
    return;
  bool hasOverride = m->hasAttr<clang::OverrideAttr>();
  bool hasFinal = m->hasAttr<clang::FinalAttr>();
  if (hasOverride)
    return;
  for (const clang::CXXMethodDecl *overridden : m->overridden_methods()) {
    analyzer.diagAtLocation(m->getLocation(), diag::virtual_overrides_without_override)
        << named(m) << named(overridden);
    analyzer.diagAtLocation(overridden->getLocation(), diag::note_overridden_function);
    if (hasFinal)
      continue;
    analyzer.diagAtLocation(m->getLocation(), diag::virtual_overrides_without_override_or_final)
        << named(m) << named(overridden);
    analyzer.diagAtLocation(overridden->getLocation(), diag::note_overridden_function);
  }
}

void CheckVirtFuncWithoutExactlyOneVofSpecifier(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!isCpp11(analyzer) || !m->isFirstDecl() || !m->isVirtual() || !analyzer.instantiationStack.empty())
    return;
  int count = int(m->isVirtualAsWritten()) + int(m->hasAttr<clang::OverrideAttr>()) +
              int(m->hasAttr<clang::FinalAttr>());
  if (count != 1)
    analyzer.diagAtLocation(m->getLocation(), diag::virt_func_without_exactly_one_vof_specifier) << named(m);
}

void CheckPublicBaseWithoutVirtualFunctions(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || c->isInvalidDecl())
    return;
  for (const clang::CXXBaseSpecifier &base : c->bases()) {
    if (base.getAccessSpecifier() != clang::AS_public)
      continue;
    const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
    if (!b)
      continue;
    llvm::SmallPtrSet<const clang::CXXRecordDecl *, 8> seen;
    if (!hasNonDestructorVirtualFunction(b, seen))
      analyzer.diagAtLocation(base.getBeginLoc(), diag::public_base_has_no_virtual_functions_excluding_destructor)
          << named(b) << named(c);
  }
}

void CheckNonPodStructShouldBeClass(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || c->isInvalidDecl() || c->getTagKind() != clang::TagTypeKind::Struct ||
      c->isLambda() || isPod(analyzer, c))
    return;
  if (!analyzer.instantiationStack.empty()) {
    const clang::CXXRecordDecl *pattern = nullptr;
    if (const auto *spec = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(c))
      pattern = spec->getSpecializedTemplate()->getTemplatedDecl();
    else
      pattern = c->getTemplateInstantiationPattern();
    pattern = pattern ? pattern->getDefinition() : nullptr;
    if (!pattern || !isPod(analyzer, pattern))
      return;
    c = pattern;
  }
  analyzer.diagAtLocation(c->getLocation(), diag::non_pod_struct_should_be_class) << named(c);
  for (const clang::TagDecl *redeclaration : c->redecls())
    if (redeclaration != c && redeclaration->getTagKind() == clang::TagTypeKind::Struct)
      analyzer.diagAtLocation(redeclaration->getLocation(), diag::note_pod_struct_decl) << named(redeclaration);
}

void CheckPushBackCouldBeEmplaceBack(LintASTAnalyzer &analyzer, const clang::CXXMemberCallExpr *call) {
  const clang::CXXMethodDecl *method = call->getMethodDecl();
  if (!method || !method->getIdentifier() || method->getNumParams() != 1 || call->getNumArgs() < 1)
    return;
  clang::QualType parameter = method->getParamDecl(0)->getType();
  if (!parameter->isRValueReferenceType() &&
      !(parameter->isLValueReferenceType() && isConstQualifiedType(parameter->getPointeeType())))
    return;
  const auto *temporary = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(call->getArg(0)->IgnoreParens());
  if (!temporary)
    return;
  // Parentheses and no-op casts are passed, a conversion node is not, even one whose type
  // is its operand's: `std::string("abc")` is a functional cast that converts, not a
  // temporary built to be inserted.
  const clang::Expr *made = temporary->getSubExpr();
  for (;;) {
    if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(made))
      made = paren->getSubExpr();
    else if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(made); cast && cast->getCastKind() == clang::CK_NoOp)
      made = cast->getSubExpr();
    else
      break;
  }
  if (const auto *bind = llvm::dyn_cast<clang::CXXBindTemporaryExpr>(made))
    made = bind->getSubExpr();
  const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(made);
  if (!construct || !construct->getConstructor() || construct->getConstructor()->isCopyOrMoveConstructor())
    return;
  if ((llvm::isa<clang::CXXTemporaryObjectExpr>(construct) && construct->isListInitialization()) ||
      construct->isStdInitListInitialization())
    return;
  for (const clang::Expr *argument : construct->arguments())
    if (const auto *inner = llvm::dyn_cast<clang::CXXConstructExpr>(argument->IgnoreParens());
        inner && inner->isListInitialization())
      return;
  llvm::StringRef name = method->getIdentifier()->getName();
  if (name != "push" && name != "push_back" && name != "insert")
    return;
  const clang::FunctionTemplateDecl *emplace = emplaceMember(analyzer, method->getParent());
  if (!emplace)
    return;
  clang::SourceLocation at = call->getCallee()->getExprLoc();
  if (at.isInvalid())
    at = call->getBeginLoc();
  analyzer.diag(at, call, diag::push_back_could_be_emplace_back)
      << named(method) << named(construct->getConstructor()) << named(emplace)
      << (construct->isListInitialization() ? " without braces" : "");
}

void CheckStdMoveAppliedToForwardingReference(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = llvm::dyn_cast_or_null<clang::UnresolvedLookupExpr>(call->getCallee());
  if (!callee || !isStdNamespace(callee->getQualifier()) || callee->getName().getAsString() != "move" ||
      call->getNumArgs() != 1)
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(call->getArg(0));
  if (!ref)
    return;
  const clang::ValueDecl *d = ref->getDecl();
  clang::QualType declared = d->getType();
  const auto *rvalue = declared->getAs<clang::RValueReferenceType>();
  if (!rvalue)
    return;
  clang::QualType referenced = rvalue->getPointeeType();
  if (referenced.hasLocalQualifiers() || referenced.getCanonicalType().hasLocalQualifiers())
    return;
  // A forwarding reference: the template parameter is one of a function template's own.
  const auto *parameter = referenced->getAs<clang::TemplateTypeParmType>();
  if (!parameter || !isFunctionTemplateParameter(parameter, d))
    return;
  analyzer.diag(call->getExprLoc(), call, diag::std_move_applied_to_forwarding_reference)
      << declared << referenced.getAsString();
  analyzer.diagAtLocation(d->getLocation(), diag::note_declared_at);
}

void CheckMoveConstructorReferenceToConstRvalue(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  if (!c->isMoveConstructor() || c->isImplicit() || c->getCanonicalDecl()->isDeleted())
    return;
  clang::QualType referenced = c->getParamDecl(0)->getType()->getPointeeType();
  if (!referenced.isNull() && isConstQualifiedType(referenced))
    analyzer.diagAtLocation(c->getLocation(), diag::move_constructor_reference_to_const_rvalue) << named(c);
}

void CheckLambdaCaptureDefaultByValueThis(LintASTAnalyzer &analyzer, const clang::LambdaExpr *lambda) {
  // Only 'this' captured implicitly under a capture default is reported: a capture of
  // 'this' written out says what it means, and a lambda without a capture default
  // cannot capture it unseen.
  clang::LambdaCaptureDefault captureDefault = lambda->getCaptureDefault();
  if (captureDefault == clang::LCD_None)
    return;
  for (const clang::LambdaCapture &capture : lambda->captures()) {
    if (!capture.capturesThis() || capture.isExplicit())
      continue;
    analyzer.diag(lambda->getExprLoc(), lambda,
                  captureDefault == clang::LCD_ByRef ? diag::lambda_capture_default_by_ref_this
                                                     : diag::lambda_capture_default_by_value_this);
    analyzer.diagAtLocation(capture.getLocation(), diag::captured_here);
    return;
  }
}

void CheckMultipleAssignmentOperators(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition())
    return;
  const clang::CXXMethodDecl *firstCopy = nullptr, *firstMove = nullptr;
  bool copyReported = false, moveReported = false;
  for (const clang::CXXMethodDecl *m : c->methods()) {
    if (m->isImplicit() || m->getOverloadedOperator() != clang::OO_Equal)
      continue;
    bool copy = m->isCopyAssignmentOperator();
    if (!copy && !m->isMoveAssignmentOperator())
      continue;
    const clang::CXXMethodDecl *&first = copy ? firstCopy : firstMove;
    bool &reported = copy ? copyReported : moveReported;
    if (!first) {
      first = m;
    } else if (!reported) {
      reported = true;
      analyzer.diagAtLocation(m->getLocation(), diag::multiple_assignment_operators)
          << (copy ? "copy" : "move") << named(c);
      analyzer.diagAtLocation(first->getLocation(), diag::note_other_declaration_is_here);
    }
  }
}

void CheckMultipleCopyOrMoveConstructors(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition())
    return;
  bool seenCopy = false, seenMove = false;
  for (const clang::CXXConstructorDecl *ctor : c->ctors()) {
    if (ctor->isImplicit())
      continue;
    bool copy = ctor->isCopyConstructor();
    if (!copy && !ctor->isMoveConstructor())
      continue;
    bool &seen = copy ? seenCopy : seenMove;
    if (seen)
      analyzer.diagAtLocation(ctor->getLocation(), diag::multiple_copy_or_move_constructors)
          << (copy ? "copy" : "move") << named(c);
    seen = true;
  }
}

void CheckStaticMemberMemberExpr(LintASTAnalyzer &analyzer, const clang::MemberExpr *e) {
  const clang::ValueDecl *member = e->getMemberDecl();
  if (!member || member->isCXXInstanceMember())
    return;
  // The class of the instance: behind the pointer of an arrow access.
  clang::QualType objectType = e->getBase()->getType();
  if (e->isArrow() && objectType->isPointerType())
    objectType = objectType->getPointeeType();
  analyzer.diag(e->getMemberLoc(), e, diag::static_member_member_expr)
      << named(member) << (e->isArrow() ? "->" : ".") << objectType;
}

} // namespace tarvex
