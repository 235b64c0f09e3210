// Stock diagnostics whose texts name more than the front end passes: the declarations,
// types and values the texts name, found from what the stock report carries (its
// arguments, its location and the source text there) and streamed after the stock
// arguments at the indexes the texts give them.
#include "frontend/DiagnosticRewrite.h"

#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/CharInfo.h"
#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Sema/Lookup.h"
#include "clang/Sema/Sema.h"
#include "llvm/ADT/APInt.h"

namespace tarvex::rewriting {

namespace {

/// The source text of the diagnostic's first range, or of the buffer at `loc` up to
/// `length` characters.
llvm::StringRef textOfRange(const Rewrite &r, unsigned index) {
  if (!r.info.hasSourceManager() || index >= r.info.getNumRanges())
    return {};
  const clang::SourceManager &sm = r.info.getSourceManager();
  clang::Sema *sema = r.sema();
  if (!sema)
    return {};
  clang::CharSourceRange range = r.info.getRange(index);
  range = clang::Lexer::makeFileCharRange(range, sm, sema->getLangOpts());
  if (range.isInvalid())
    return {};
  bool invalid = false;
  llvm::StringRef text = clang::Lexer::getSourceText(range, sm, sema->getLangOpts(), &invalid);
  return invalid ? llvm::StringRef() : text;
}

/// The buffer of the file at `loc` and the offset of `loc` in it.
std::optional<std::pair<llvm::StringRef, unsigned>> bufferAt(const Rewrite &r, clang::SourceLocation loc) {
  if (!r.info.hasSourceManager() || loc.isInvalid())
    return std::nullopt;
  const clang::SourceManager &sm = r.info.getSourceManager();
  auto [file, offset] = sm.getDecomposedLoc(sm.getFileLoc(loc));
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(file, &invalid);
  if (invalid || offset > buffer.size())
    return std::nullopt;
  return std::make_pair(buffer, offset);
}

/// The identifier that ends right before `end` in `text`, skipping blanks.
llvm::StringRef identifierBefore(llvm::StringRef text, size_t end) {
  while (end > 0 && clang::isWhitespace(text[end - 1]))
    --end;
  size_t start = end;
  while (start > 0 && clang::isAsciiIdentifierContinue(text[start - 1]))
    --start;
  if (start == end || !clang::isAsciiIdentifierStart(text[start]))
    return {};
  return text.slice(start, end);
}

/// The name of the function whose parameter list encloses `loc`: the identifier before
/// the unmatched '(' to the left of it.
const clang::IdentifierInfo *enclosingFunctionName(const Rewrite &r, clang::SourceLocation loc) {
  auto at = bufferAt(r, loc);
  clang::Sema *sema = r.sema();
  if (!at || !sema)
    return nullptr;
  llvm::StringRef text = at->first;
  int depth = 0;
  for (size_t i = at->second; i-- > 0;) {
    char c = text[i];
    if (c == ')' || c == ']' || c == '}')
      ++depth;
    else if (c == '(' || c == '[' || c == '{') {
      if (depth == 0) {
        if (c != '(')
          return nullptr;
        llvm::StringRef name = identifierBefore(text, i);
        return name.empty() ? nullptr : &sema->getPreprocessor().getIdentifierTable().get(name);
      }
      --depth;
    } else if (c == ';') {
      return nullptr;
    }
  }
  return nullptr;
}

/// The declaration whose name stands at `loc`, as ordinary lookup from the current scope
/// and the enclosing contexts finds it.
const clang::NamedDecl *declaredAt(const Rewrite &r, clang::SourceLocation loc) {
  clang::Sema *sema = r.sema();
  if (!sema || loc.isInvalid() || !r.info.hasSourceManager())
    return nullptr;
  const clang::SourceManager &sm = r.info.getSourceManager();
  clang::SourceLocation spelling = sm.getSpellingLoc(loc);
  unsigned length = clang::Lexer::MeasureTokenLength(spelling, sm, sema->getLangOpts());
  bool invalid = false;
  const char *start = sm.getCharacterData(spelling, &invalid);
  if (invalid || length == 0 || !clang::isAsciiIdentifierStart(*start))
    return nullptr;
  clang::IdentifierInfo &name = sema->getPreprocessor().getIdentifierTable().get(llvm::StringRef(start, length));
  auto matches = [&](const clang::NamedDecl *found) -> const clang::NamedDecl * {
    for (const clang::Decl *redecl : found->redecls())
      if (redecl->getLocation() == loc)
        return llvm::dyn_cast<clang::NamedDecl>(redecl);
    return nullptr;
  };
  if (clang::Scope *scope = sema->getCurScope()) {
    clang::LookupResult result(*sema, clang::DeclarationName(&name), loc, clang::Sema::LookupOrdinaryName);
    result.suppressDiagnostics();
    if (sema->LookupName(result, scope))
      for (const clang::NamedDecl *found : result)
        if (const clang::NamedDecl *decl = matches(found))
          return decl;
  }
  for (const clang::DeclContext *dc = sema->CurContext; dc; dc = dc->getParent()) {
    if (dc->isFunctionOrMethod())
      continue;
    for (const clang::NamedDecl *found : dc->lookup(clang::DeclarationName(&name)))
      if (const clang::NamedDecl *decl = matches(found))
        return decl;
  }
  return nullptr;
}

/// The value of an integer constant written as literals, parentheses and the operators
/// + - * / % ~ (the size expressions that are worth naming); nothing for others.
class ConstantText {
public:
  explicit ConstantText(llvm::StringRef text) : text_(text) {}
  std::optional<llvm::APInt> value() {
    std::optional<llvm::APInt> v = additive();
    skipBlanks();
    return pos_ == text_.size() ? v : std::nullopt;
  }

private:
  void skipBlanks() {
    while (pos_ < text_.size() && clang::isWhitespace(text_[pos_]))
      ++pos_;
  }
  bool take(llvm::StringRef op) {
    skipBlanks();
    if (!text_.substr(pos_).starts_with(op))
      return false;
    pos_ += op.size();
    return true;
  }
  std::optional<llvm::APInt> primary() {
    skipBlanks();
    if (++depth_ > 64)
      return std::nullopt;
    std::optional<llvm::APInt> result;
    if (take("(")) {
      result = additive();
      if (!take(")"))
        result.reset();
    } else if (take("-")) {
      if ((result = primary()))
        result->negate();
    } else if (take("+")) {
      result = primary();
    } else if (take("~")) {
      if ((result = primary()))
        result->flipAllBits();
    } else {
      size_t end = pos_;
      while (end < text_.size() && clang::isAsciiIdentifierContinue(text_[end]))
        ++end;
      llvm::StringRef literal = text_.slice(pos_, end).rtrim("uUlL");
      unsigned long long n = 0;
      if (!literal.empty() && !literal.getAsInteger(0, n)) {
        result = llvm::APInt(64, n);
        pos_ = end;
      }
    }
    --depth_;
    return result;
  }
  std::optional<llvm::APInt> multiplicative() {
    std::optional<llvm::APInt> left = primary();
    while (left) {
      if (take("*")) {
        std::optional<llvm::APInt> right = primary();
        left = right ? std::optional<llvm::APInt>(*left * *right) : std::nullopt;
      } else if (take("/") || take("%")) {
        bool divide = text_[pos_ - 1] == '/';
        std::optional<llvm::APInt> right = primary();
        if (!right || right->isZero())
          return std::nullopt;
        left = divide ? left->sdiv(*right) : left->srem(*right);
      } else {
        break;
      }
    }
    return left;
  }
  std::optional<llvm::APInt> additive() {
    std::optional<llvm::APInt> left = multiplicative();
    while (left) {
      if (take("+")) {
        std::optional<llvm::APInt> right = multiplicative();
        left = right ? std::optional<llvm::APInt>(*left + *right) : std::nullopt;
      } else if (take("-")) {
        std::optional<llvm::APInt> right = multiplicative();
        left = right ? std::optional<llvm::APInt>(*left - *right) : std::nullopt;
      } else {
        break;
      }
    }
    return left;
  }

  llvm::StringRef text_;
  size_t pos_ = 0;
  int depth_ = 0;
};

const char *declarationKindWord(const clang::NamedDecl *decl) {
  if (llvm::isa<clang::CXXMethodDecl>(decl))
    return "member function";
  if (llvm::isa<clang::FunctionDecl>(decl) || llvm::isa<clang::FunctionTemplateDecl>(decl))
    return "function";
  if (llvm::isa<clang::FieldDecl>(decl))
    return "field";
  if (llvm::isa<clang::VarDecl>(decl))
    return "variable";
  if (llvm::isa<clang::EnumConstantDecl>(decl))
    return "enumerator";
  if (llvm::isa<clang::TypeDecl>(decl) || llvm::isa<clang::ClassTemplateDecl>(decl))
    return "type";
  if (llvm::isa<clang::NamespaceDecl>(decl))
    return "namespace";
  return "declaration";
}

/// The constructor whose delegation cycle the front end reported last in this thread.
thread_local const clang::CXXConstructorDecl *cycleConstructor = nullptr;

} // namespace

/// Two enumeration types compared: the stock report passes the kind of operation first;
/// our text names the two types.
void mixedEnumComparison(Rewrite &r) {
  clang::QualType left = r.typeArgument(1), right = r.typeArgument(2);
  if (left.isNull() || right.isNull())
    return r.keep();
  r.rebuild(r.as) << left << right;
}

/// A negative array dimension: its value, or the dimension as written where it is more
/// than literals and arithmetic.
void negativeArraySize(Rewrite &r) {
  llvm::StringRef written = textOfRange(r, 0);
  std::optional<llvm::APInt> value = ConstantText(written).value();
  if (!value && written.empty())
    return r.keep();
  r.reissueWith(r.as, value ? std::to_string(value->getSExtValue()) : written.str());
}

/// A member function called without an object: the function the call names.
void memberCallWithoutObject(Rewrite &r) {
  llvm::StringRef callee = textOfRange(r, 0);
  llvm::StringRef name = identifierBefore(callee, callee.size());
  clang::Sema *sema = r.sema();
  if (name.empty() || !sema)
    return r.keep();
  clang::IdentifierInfo &id = sema->getPreprocessor().getIdentifierTable().get(name);
  const clang::FunctionDecl *current = sema->getCurFunctionDecl();
  if (const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(current))
    for (const clang::NamedDecl *found : method->getParent()->lookup(clang::DeclarationName(&id)))
      if (llvm::isa<clang::CXXMethodDecl>(found->getUnderlyingDecl()) ||
          llvm::isa<clang::FunctionTemplateDecl>(found->getUnderlyingDecl()))
        return r.reissueWith(r.as, found);
  r.reissueWith(r.as, &id);
}

/// A parameter without a default argument after one with it: the function declared.
void defaultArgumentMissing(Rewrite &r) {
  const clang::IdentifierInfo *function = enclosingFunctionName(r, r.info.getLocation());
  if (!function || r.info.getNumArgs() != 1)
    return r.keep();
  r.reissueWith(r.as, function);
}

/// A default argument given again: the parameter (its name at the location) and the
/// function declared.
void defaultArgumentRepeated(Rewrite &r) {
  const clang::IdentifierInfo *function = enclosingFunctionName(r, r.info.getLocation());
  llvm::StringRef name = r.tokenText();
  clang::Sema *sema = r.sema();
  if (!function || !sema || r.info.getNumArgs() != 0)
    return r.keep();
  clang::DiagnosticBuilder b = r.rebuild(r.as);
  if (!name.empty() && clang::isAsciiIdentifierStart(name[0]) && !sema->getPreprocessor().getIdentifierTable().get(name).isKeyword(sema->getLangOpts()))
    b << &sema->getPreprocessor().getIdentifierTable().get(name);
  else
    b << "";
  b << function;
}

/// A member of an atomic structure accessed directly: the type of the object named
/// before the operator.
void atomicMemberAccess(Rewrite &r) {
  auto at = bufferAt(r, r.info.getLocation());
  clang::Sema *sema = r.sema();
  if (!at || !sema || r.info.getNumArgs() != 0)
    return r.keep();
  // The location is the member operator's, or the member's name after it.
  llvm::StringRef text = at->first;
  size_t p = at->second;
  if (p < text.size() && clang::isAsciiIdentifierContinue(text[p])) {
    while (p > 0 && clang::isAsciiIdentifierContinue(text[p - 1]))
      --p;
    while (p > 0 && clang::isWhitespace(text[p - 1]))
      --p;
    if (p >= 1 && text[p - 1] == '.')
      p -= 1;
    else if (p >= 2 && text.substr(p - 2, 2) == "->")
      p -= 2;
  }
  llvm::StringRef name = identifierBefore(text, p);
  if (name.empty())
    return r.keep();
  clang::IdentifierInfo &id = sema->getPreprocessor().getIdentifierTable().get(name);
  clang::LookupResult result(*sema, clang::DeclarationName(&id), r.info.getLocation(), clang::Sema::LookupOrdinaryName);
  result.suppressDiagnostics();
  if (!sema->getCurScope() || !sema->LookupName(result, sema->getCurScope()) || !result.isSingleResult())
    return r.keep();
  const auto *value = llvm::dyn_cast<clang::ValueDecl>(result.getFoundDecl());
  if (!value)
    return r.keep();
  clang::QualType type = value->getType().getNonReferenceType();
  if (const auto *pointer = type->getAs<clang::PointerType>())
    type = pointer->getPointeeType();
  r.rebuild(r.as) << type;
}

/// A global or static object that needs construction or destruction: the variable
/// declared at the location and its type.
void globalObjectNote(Rewrite &r) {
  const auto *var = llvm::dyn_cast_or_null<clang::VarDecl>(declaredAt(r, r.info.getLocation()));
  if (!var || r.info.getNumArgs() != 0)
    return r.keep();
  r.rebuild(r.as) << static_cast<const clang::NamedDecl *>(var) << var->getType();
}

/// A delegation cycle: remembered, so that its notes can name the constructors.
void delegatingCycle(Rewrite &r) {
  const clang::NamedDecl *decl = r.declArgument(0);
  cycleConstructor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(decl);
  r.keep();
}

/// A constructor of the cycle: the one declared at the note's location.
void delegatedConstructor(Rewrite &r) {
  if (!cycleConstructor || r.info.getNumArgs() != 0)
    return r.keep();
  for (const clang::CXXConstructorDecl *ctor : cycleConstructor->getParent()->ctors())
    for (const clang::Decl *redecl : ctor->redecls())
      if (redecl->getLocation() == r.info.getLocation())
        return void(r.rebuild(r.as) << static_cast<const clang::NamedDecl *>(ctor));
  r.keep();
}

/// An in-class initializer of a static floating member: the member, then the stock type.
void floatInClassInitializer(Rewrite &r) {
  const clang::NamedDecl *member = declaredAt(r, r.info.getLocation());
  clang::QualType type = r.typeArgument(0);
  if (!member || type.isNull())
    return r.keep();
  r.rebuild(r.as) << member << type;
}

/// A deprecated declaration used: what kind of declaration it is, after the stock
/// arguments.
void deprecatedUse(Rewrite &r) {
  const clang::NamedDecl *decl = r.declArgument(0);
  if (!decl)
    return r.keep();
  r.reissueWith(r.as, declarationKindWord(decl));
}

/// An #error or #warning directive: read as a directive first (its word stands at the
/// location; a deprecated word gets 586), then the front end's message.
void userDiagnosticDirective(Rewrite &r) {
  const llvm::StringRef word = r.info.getID() == clang::diag::err_pp_hash_error ? "error" : "warning";
  const DeprecationTable &deprecations = currentContext().deprecations;
  if (!deprecations.empty())
    if (const DeprecationEntry *e = deprecations.find(DeprecatedPreprocessorWord, word.str()))
      r.report(diag::deprecated_name) << "preprocessor directive" << word << e->commentary;
  r.keep();
}

} // namespace tarvex::rewriting
