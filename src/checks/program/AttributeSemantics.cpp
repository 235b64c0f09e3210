// Function semantics derived from the attributes of function declarations under the flag
// ca: the format attribute gives the printf or scanf format argument (and whether the
// data come as a va_list), a function that cannot return gets the no-return semantic,
// nonnull marks arguments not null, pure and const make the function pure. The record is
// the one under the function's signature; with ca at exactly 1 a record under the plain
// name is first copied there.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/Attr.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex {

namespace {

/// The record under the signature, created on first use; in copying mode a record under
/// the plain name is copied there first.
class SignatureSemantics {
public:
  SignatureSemantics(SemanticsRegistry &registry, const clang::FunctionDecl &f, bool copying)
      : registry_(registry), keys_(SemanticsRegistry::buildSemanticsKeys(f)), copying_(copying) {}

  FunctionSemantics &record() {
    copyNameSemanticsToSignature();
    return registry_.getOrCreateSemantics(keys_.signature);
  }

private:
  void copyNameSemanticsToSignature() {
    if (!copying_ || registry_.hasSemanticsNamed(keys_.signature))
      return;
    if (const FunctionSemantics *named = registry_.findSemanticsNamed(keys_.name)) {
      FunctionSemantics copy = *named;
      registry_.getOrCreateSemantics(keys_.signature) = copy;
    }
  }

  SemanticsRegistry &registry_;
  SemanticsKeys keys_;
  bool copying_;
};

} // namespace

void recordFormatSemantics(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  int ca = currentContext().flag(Flag::ca);
  if (ca <= 0 || f->isInvalidDecl())
    return;
  const auto *format = f->getAttr<clang::FormatAttr>();
  const auto *nonNull = f->getAttr<clang::NonNullAttr>();
  bool noReturn = f->isNoReturn();
  bool pure = f->hasAttr<clang::PureAttr>() || f->hasAttr<clang::ConstAttr>();
  if (!format && !nonNull && !noReturn && !pure)
    return;
  SignatureSemantics semantics(currentLint().globalContext().semanticsRegistry, *f, ca == 1);
  bool instanceMember = llvm::isa<clang::CXXMethodDecl>(f) && llvm::cast<clang::CXXMethodDecl>(f)->isInstance();
  if (format && format->getType()) {
    int position = format->getFormatIdx();
    if (position != 0 && instanceMember)
      --position;
    llvm::StringRef archetype = format->getType()->getName();
    if (archetype == "printf") {
      FunctionSemantics &record = semantics.record();
      record.printfFormatArgument = position;
      record.formatVaList = format->getFirstArg() == 0;
    } else if (archetype == "scanf") {
      FunctionSemantics &record = semantics.record();
      record.scanfFormatArgument = position;
      record.formatVaList = format->getFirstArg() == 0;
    }
  }
  if (noReturn)
    semantics.record().r_no = true;
  if (nonNull) {
    for (unsigned i = 0; i < f->getNumParams(); ++i)
      if (nonNull->isNonNull(i))
        semantics.record().addArgumentFlags(int32_t(i + 1), ArgPointer);
  }
  if (pure)
    semantics.record().pure = true;
  // Calls met later look the function up again.
  analyzer.forgetSemanticsOf(f);
}

} // namespace tarvex
