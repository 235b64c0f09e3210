#include "frontend/DiagnosticRewriter.h"
#include "frontend/DiagnosticRewrite.h"

#include "contexts/LintContextManager.h"
#include "core/DeclarationKeying.h"
#include "diag/LintDiagnosticConsumer.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTDiagnostic.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Type.h"
#include "clang/Basic/DiagnosticAST.h"
#include "clang/Basic/DiagnosticLex.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Basic/DiagnosticSema.h"
#include "clang/Basic/CharInfo.h"
#include "clang/Basic/IdentifierTable.h"
#include "clang/Basic/PartialDiagnostic.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Sema/Sema.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

#include <optional>

namespace tarvex {

namespace rewriting {


enum NotePolicy : uint8_t { KeepNotes, DropNotes, HoldNotes };

using Completer = void (*)(Rewrite &);

// Completers of the rows (DiagnosticRewrites.def).
void renumber(Rewrite &r);
void invalidOperands(Rewrite &r);
void complementOperand(Rewrite &r);
void followStaticMain(Rewrite &r);
void followInlineMain(Rewrite &r);
void followConstexprMain(Rewrite &r);
void followDeletedMain(Rewrite &r);
void followMainReturnType(Rewrite &r);
void standardMainReturnType(Rewrite &r);
void followClassInstantiation(Rewrite &r);
void followFunctionInstantiation(Rewrite &r);
void definedWithoutParenthesis(Rewrite &r);
void literalTooLarge(Rewrite &r);
void operatorOverflow(Rewrite &r);
void ignoredTrigraph(Rewrite &r);
void nestedComment(Rewrite &r);
void holdHeaderGuard(Rewrite &r);
void holdUntilDefined(Rewrite &r);
void macroNameNotIdentifier(Rewrite &r);
void missingWhitespace(Rewrite &r);
void followMissingWhitespace(Rewrite &r);
void headerGuardNote(Rewrite &r);
void walkedShiftOverflow(Rewrite &r);
void nonVirtualMarked(Rewrite &r);
void hiddenVirtual(Rewrite &r);
void abstractFinalClass(Rewrite &r);
void fallOffFunction(Rewrite &r);
void returnedTemporary(Rewrite &r);
void tentativeArray(Rewrite &r);
void unknownLinkage(Rewrite &r);
void compoundAssignLike(Rewrite &r);
void constantOverflow(Rewrite &r);
void usedMarkedUnused(Rewrite &r);
void trimmedHeaderName(Rewrite &r);

/// The mangler's own errors for expressions it cannot encode, known by their text (they
/// are custom diagnostics), with the class of the expression (null: the error's first
/// argument names it).
struct MangleFailure {
  const char *text;
  const char *expressionClass;
};
const MangleFailure kMangleFailures[] = {
    {"cannot yet mangle expression type %0", nullptr},
    {"?: operator with omitted middle operand cannot be mangled", "BinaryConditionalOperator"},
    {"cannot yet mangle vec_step expression", "UnaryExprOrTypeTraitExpr"},
    {"cannot yet mangle __builtin_omp_required_simd_align expression", "UnaryExprOrTypeTraitExpr"},
    {"cannot yet mangle __datasizeof expression", "UnaryExprOrTypeTraitExpr"},
    {"cannot yet mangle __builtin_vectorelements expression", "UnaryExprOrTypeTraitExpr"},
    {"cannot yet mangle __builtin_ptrauth_type_discriminator expression", "UnaryExprOrTypeTraitExpr"},
};
void cannotMangle(Rewrite &r, const MangleFailure &failure);

struct RewriteRow {
  unsigned stock;
  unsigned as;
  Completer complete;
  NotePolicy notes;
};

const RewriteRow kRewriteRows[] = {
#define TRVX_REWRITE(Stock, As, Complete, Notes) {clang::diag::Stock, diag::As, Complete, Notes},
#include "frontend/DiagnosticRewrites.def"
};

const llvm::DenseMap<unsigned, const RewriteRow *> &rowsByStockId() {
  static const llvm::DenseMap<unsigned, const RewriteRow *> rows = [] {
    llvm::DenseMap<unsigned, const RewriteRow *> m;
    for (const RewriteRow &row : kRewriteRows)
      m[row.stock] = &row;
    return m;
  }();
  return rows;
}

/// Hands what the side engine reports to the consumer's pipeline.
class PipelineClient final : public clang::DiagnosticConsumer {
public:
  explicit PipelineClient(LintDiagnosticConsumer &consumer) : consumer_(consumer) {}
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) override {
    consumer_.issue(level, info);
  }

private:
  LintDiagnosticConsumer &consumer_;
};

class Rewriter;
/// The rewriters of the thread's engines.
thread_local llvm::DenseMap<const clang::DiagnosticsEngine *, Rewriter *> rewritersByEngine;

class Rewriter final : public DiagnosticRewriter, public HeldDiagnostics {
public:
  Rewriter(LintDiagnosticConsumer &consumer, clang::CompilerInstance &ci)
      : consumer_(consumer), client_(consumer), ci_(ci), lang_(ci.getLangOpts()), engine_(&ci.getDiagnostics()),
        side_(ci.getDiagnostics().getDiagnosticIDs(), new clang::DiagnosticOptions(), &client_,
              /*ShouldOwnClient=*/false) {
    rewritersByEngine[engine_] = this;
    side_.setErrorLimit(0);
    side_.setFatalsAsError(true);
    for (const auto &[number, id] : numberedDiagnostics())
      if (id < clang::diag::DIAG_UPPER_LIMIT && defaultSeverityOf(id) == clang::diag::Severity::Ignored)
        side_.setSeverity(id, clang::diag::Severity::Warning, clang::SourceLocation());
  }

  ~Rewriter() override { rewritersByEngine.erase(engine_); }

  bool rewrite(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) override {
    if (info.hasSourceManager() && side_.hasSourceManager() == false)
      side_.setSourceManager(&info.getSourceManager());
    // Types and declarations print as the module's own engine prints them.
    if (!formatsNodes_ && ci_.hasASTContext()) {
      side_.SetArgToStringFn(&clang::FormatASTNodeDiagnosticArgument, &ci_.getASTContext());
      formatsNodes_ = true;
    }
    if (level != clang::DiagnosticsEngine::Note)
      noteBacktraceDepth();
    if (info.getID() >= diag::kEndSystemDiagnostics && rewriteMangleFailure(level, info))
      return true;
    const auto &rows = rowsByStockId();
    auto it = rows.find(info.getID());
    if (it == rows.end()) {
      if (level != clang::DiagnosticsEngine::Note) {
        notesAfter_ = KeepNotes;
        return false;
      }
      switch (notesAfter_) {
      case KeepNotes: return false;
      case DropNotes: return true;
      case HoldNotes: held_.push_back(copyOf(level, info)); return true;
      }
      return false;
    }
    const RewriteRow &row = *it->second;
    Rewrite r{*this, level, info, row.as};
    row.complete(r);
    if (r.held)
      held_.push_back(copyOf(level, info));
    if (level != clang::DiagnosticsEngine::Note)
      notesAfter_ = r.kept ? KeepNotes : r.held ? HoldNotes : row.notes;
    return true;
  }

  void handled(clang::DiagnosticsEngine::Level level, bool accepted) override {
    if (level != clang::DiagnosticsEngine::Note && !accepted && backtraceDepth_)
      restoreDepth_ = backtraceDepth_;
  }

  /// Clang prints an instantiation backtrace after every diagnostic its engine emitted and
  /// then records the depth, so that a later diagnostic at that depth gets none. The hook
  /// decides after the engine: for a diagnostic the hook dropped, clang's record of the
  /// depth goes back to what it was before, at the next diagnostic (clang sets it after
  /// the dropped one's backtrace).
  void noteBacktraceDepth() {
    if (!ci_.hasSema()) {
      backtraceDepth_.reset();
      return;
    }
    clang::Sema &sema = ci_.getSema();
    const size_t size = sema.CodeSynthesisContexts.size();
    if (restoreDepth_) {
      // Clang forgets a depth whose record is left: so does the restored one.
      sema.LastEmittedCodeSynthesisContextDepth = *restoreDepth_ <= size ? *restoreDepth_ : 0;
      restoreDepth_.reset();
    }
    const unsigned before = sema.LastEmittedCodeSynthesisContextDepth;
    if (size != 0 && size != before)
      backtraceDepth_ = before;
    else
      backtraceDepth_.reset();
  }

  /// A custom error of the front end's mangler: message 180 in its place.
  bool rewriteMangleFailure(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) {
    auto [known, first] = mangleFailureOf_.try_emplace(info.getID(), -1);
    if (first) {
      llvm::StringRef text = info.getDiags()->getDiagnosticIDs()->getDescription(info.getID());
      for (size_t i = 0; i < std::size(kMangleFailures); ++i)
        if (text == kMangleFailures[i].text)
          known->second = int(i);
    }
    if (known->second < 0)
      return false;
    Rewrite r{*this, level, info, diag::err_cannot_mangle_name};
    cannotMangle(r, kMangleFailures[known->second]);
    notesAfter_ = KeepNotes;
    return true;
  }

  void release() override {
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held &h : held) {
      if (h.level == clang::DiagnosticsEngine::Note)
        side_.setLastDiagnosticIgnored(false);
      else if (h.level == clang::DiagnosticsEngine::Warning)
        side_.setSeverity(h.pd.getDiagID(), clang::diag::Severity::Warning, clang::SourceLocation());
      clang::DiagnosticBuilder builder = side_.Report(h.loc, h.pd.getDiagID());
      h.pd.Emit(builder);
    }
  }
  void drop() override { held_.clear(); }
  bool holding() const override { return !held_.empty(); }
  bool headerGuardReported(clang::SourceLocation guardLoc) const override {
    return guardsReported_.contains(guardLoc.getRawEncoding());
  }

  LintDiagnosticConsumer &consumer_;
  PipelineClient client_;
  clang::CompilerInstance &ci_;
  const clang::LangOptions &lang_;
  const clang::DiagnosticsEngine *engine_;
  clang::DiagnosticsEngine side_;
  clang::PartialDiagnostic::DiagStorageAllocator allocator_;
  bool formatsNodes_ = false;

  struct Held {
    clang::DiagnosticsEngine::Level level;
    clang::SourceLocation loc;
    clang::PartialDiagnostic pd;
  };
  std::vector<Held> held_;
  NotePolicy notesAfter_ = KeepNotes;
  /// Clang's recorded backtrace depth before the diagnostic being handled, when clang
  /// prints a backtrace after it; the one to restore at the next diagnostic.
  std::optional<unsigned> backtraceDepth_, restoreDepth_;

  /// A header guard warning waiting for its note.
  struct PendingGuard {
    const clang::IdentifierInfo *guard;
    clang::SourceLocation loc;
    llvm::SmallVector<clang::CharSourceRange, 1> ranges;
  };
  std::optional<PendingGuard> pendingGuard_;
  llvm::DenseSet<unsigned> guardsReported_;
  /// Per custom diagnostic of the front end, its row of kMangleFailures (-1: none).
  llvm::DenseMap<unsigned, int> mangleFailureOf_;
  /// Per declaration context, the function whose closing brace was found there last.
  llvm::DenseMap<const clang::DeclContext *, const clang::Decl *> closedCursor_;

private:
  Held copyOf(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) {
    return Held{level, info.getLocation(), clang::PartialDiagnostic(info, allocator_)};
  }
};

void Rewrite::keep() {
  if (kept)
    return;
  kept = true;
  self.consumer_.issue(level, info);
}

void Rewrite::hold() { held = true; }

clang::DiagnosticBuilder Rewrite::report(unsigned id, clang::SourceLocation loc) {
  // A note of ours follows what this rewrite issued or kept, never a message clang
  // ignored before.
  self.side_.setLastDiagnosticIgnored(false);
  return self.side_.Report(loc, id);
}

void Rewrite::reissue(unsigned id) {
  clang::PartialDiagnostic pd(info, self.allocator_);
  clang::DiagnosticBuilder builder = report(id);
  pd.Emit(builder);
}

clang::PartialDiagnostic Rewrite::partial() const { return clang::PartialDiagnostic(info, self.allocator_); }

clang::DiagnosticBuilder Rewrite::rebuild(unsigned id) {
  clang::DiagnosticBuilder builder = report(id);
  // Ranges and fix-its are kept apart from the arguments: adding them first leaves the
  // argument order to the caller.
  for (const clang::CharSourceRange &range : info.getRanges())
    builder << range;
  for (const clang::FixItHint &fix : info.getFixItHints())
    builder << fix;
  return builder;
}

clang::Sema *Rewrite::sema() const { return self.ci_.hasSema() ? &self.ci_.getSema() : nullptr; }

llvm::StringRef Rewrite::tokenText() const {
  if (!info.hasSourceManager() || info.getLocation().isInvalid())
    return {};
  const clang::SourceManager &sm = info.getSourceManager();
  clang::SourceLocation loc = sm.getSpellingLoc(info.getLocation());
  unsigned length = clang::Lexer::MeasureTokenLength(loc, sm, self.lang_);
  bool invalid = false;
  const char *start = sm.getCharacterData(loc, &invalid);
  return invalid ? llvm::StringRef() : llvm::StringRef(start, length);
}

void renumber(Rewrite &r) { r.reissue(r.as); }

void trimmedHeaderName(Rewrite &r) {
  if (r.info.getNumArgs() != 1 || r.info.getArgKind(0) != clang::DiagnosticsEngine::ak_std_string)
    return renumber(r);
  r.rebuild(r.as) << llvm::StringRef(r.info.getArgStdStr(0)).trim(" \t\n\v\f\r");
}

/// The text of the diagnostic's line before its location.
llvm::StringRef lineBefore(const Rewrite &r) {
  if (!r.info.hasSourceManager() || !r.info.getLocation().isFileID())
    return {};
  const clang::SourceManager &sm = r.info.getSourceManager();
  std::pair<clang::FileID, unsigned> d = sm.getDecomposedLoc(r.info.getLocation());
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(d.first, &invalid);
  if (invalid || d.second > buffer.size())
    return {};
  llvm::StringRef before = buffer.take_front(d.second);
  size_t start = before.find_last_of('\n');
  return start == llvm::StringRef::npos ? before : before.drop_front(start + 1);
}

/// A name that is not an identifier after #ifdef, #ifndef, #elifdef, #elifndef or
/// `defined`: our warning in place of clang's error.
void macroNameNotIdentifier(Rewrite &r) {
  llvm::StringRef line = lineBefore(r).rtrim(" \t");
  line.consume_back("(");
  line = line.rtrim(" \t");
  bool other = line.ends_with("defined");
  llvm::StringRef directive = line.ltrim(" \t");
  if (directive.consume_front("#")) {
    directive = directive.ltrim(" \t");
    other = other || directive == "ifdef" || directive == "ifndef" || directive == "elifdef" ||
            directive == "elifndef";
  }
  if (!other)
    return r.keep();
  r.report(diag::nonstandard_defined_usage) << "macro name is not an identifier";
}

/// The macro name written right before the replacement list that starts at the location.
const clang::IdentifierInfo *macroNameBefore(Rewrite &r) {
  llvm::StringRef line = lineBefore(r);
  size_t end = line.size();
  size_t start = end;
  while (start > 0 && clang::isAsciiIdentifierContinue(line[start - 1]))
    --start;
  if (start == end || !r.self.ci_.hasPreprocessor())
    return nullptr;
  return r.self.ci_.getPreprocessor().getIdentifierInfo(line.slice(start, end));
}

/// No blank between a macro's name and its replacement list: the message names the macro.
void missingWhitespace(Rewrite &r) {
  const clang::IdentifierInfo *name = macroNameBefore(r);
  if (!name)
    return r.keep();
  r.report(r.as) << name;
}
void followMissingWhitespace(Rewrite &r) {
  r.keep();
  if (const clang::IdentifierInfo *name = macroNameBefore(r))
    r.report(diag::warn_missing_whitespace_after_macro_name) << name;
}

bool isVectorLike(clang::QualType t) {
  const clang::Type *c = t.getCanonicalType().getTypePtr();
  return c->isVectorType() || c->isSizelessVectorType() || c->isMatrixType();
}

/// The generic invalid-operands error of `+`, `-`, the shifts and the bitwise operators
/// (plain and compound) says which operand and which operator is at fault. Vectors,
/// floating operands of a bitwise operator and every other operator keep the stock error.
void invalidOperands(Rewrite &r) {
  clang::QualType lhs = r.typeArgument(0), rhs = r.typeArgument(1);
  llvm::StringRef op = r.tokenText();
  if (lhs.isNull() || rhs.isNull() || isVectorLike(lhs) || isVectorLike(rhs) || r.info.getNumRanges() < 2)
    return r.keep();
  lhs = lhs.getCanonicalType();
  rhs = rhs.getCanonicalType();
  clang::CharSourceRange left = r.info.getRange(0), right = r.info.getRange(1);
  if (op == "+" || op == "+=") {
    unsigned id = !lhs->isAnyPointerType() && !rhs->isAnyPointerType() ? diag::addition_requires_pointers_or_scalars
                                                                        : diag::adding_to_pointers_needs_integers;
    r.report(id) << left << right;
    return;
  }
  if (op == "-" || op == "-=") {
    r.report(diag::subtraction_requires_pointers_or_scalars) << left << right;
    return;
  }
  if (op == "<<" || op == ">>" || op == "<<=" || op == ">>=") {
    bool leftBad = !lhs->hasIntegerRepresentation() && !lhs->isFixedPointType();
    bool rightBad = !rhs->hasIntegerRepresentation();
    if (!leftBad && !rightBad)
      return r.keep();
    if (leftBad)
      r.report(diag::shifted_value_must_be_integer) << left;
    if (rightBad)
      r.report(diag::shift_degree_must_be_integer) << right;
    return;
  }
  if (op == "&" || op == "^" || op == "|" || op == "&=" || op == "^=" || op == "|=") {
    if (lhs->hasFloatingRepresentation() || rhs->hasFloatingRepresentation())
      return r.keep();
    r.report(r.as) << left << right;
    return;
  }
  r.keep();
}

/// `~` of an operand without integer representation (OpenCL's vectors keep the stock
/// error).
void complementOperand(Rewrite &r) {
  clang::QualType type = r.typeArgument(0);
  if (type.isNull() || r.tokenText() != "~" || r.self.lang_.OpenCL)
    return r.keep();
  clang::DiagnosticBuilder b = r.report(r.as);
  b << type;
  if (r.info.getNumRanges() > 0)
    b << r.info.getRange(0);
}

void followMainDeclaration(Rewrite &r, const char *word) {
  r.keep();
  r.report(diag::warn_main_decl) << word;
}
void followStaticMain(Rewrite &r) { followMainDeclaration(r, "static"); }
void followInlineMain(Rewrite &r) { followMainDeclaration(r, "inline"); }
void followConstexprMain(Rewrite &r) { followMainDeclaration(r, "constexpr"); }
void followDeletedMain(Rewrite &r) { followMainDeclaration(r, "deleted"); }
void followMainReturnType(Rewrite &r) {
  r.keep();
  r.report(diag::warn_main_return_type);
}
/// Clang's GNU dialect makes the return type an extension; the GNU extensions are the
/// user's only under -cgnu, elsewhere it is the error of standard C (clang's note that
/// proposes "int" goes with the extension).
void standardMainReturnType(Rewrite &r) {
  if (currentContext().compiler.compilerCode == 2)
    return r.keep();
  r.report(r.as);
  r.report(diag::warn_main_return_type);
}

void followInstantiation(Rewrite &r, const char *kind) {
  r.keep();
  if (r.info.getNumArgs() == 0 || r.info.getArgKind(0) != clang::DiagnosticsEngine::ak_nameddecl)
    return;
  const auto *entity = reinterpret_cast<const clang::NamedDecl *>(r.info.getRawArg(0));
  if (entity)
    r.report(diag::in_instantiation_of) << kind << entity;
}
void followClassInstantiation(Rewrite &r) { followInstantiation(r, "class template"); }
void followFunctionInstantiation(Rewrite &r) { followInstantiation(r, "function template"); }

/// `defined (` without its `)`: our warning in place of the stock error and its note.
void definedWithoutParenthesis(Rewrite &r) {
  if (r.info.getNumArgs() == 0 || r.info.getArgKind(0) != clang::DiagnosticsEngine::ak_c_string ||
      llvm::StringRef(reinterpret_cast<const char *>(r.info.getRawArg(0))) != "'defined'")
    return r.keep();
  r.report(r.as) << "missing right parenthesis";
}

/// The literal as written (radix prefix and digits, without suffix) and the number of
/// bits its value needs.
void literalTooLarge(Rewrite &r) {
  llvm::StringRef text = r.tokenText();
  unsigned radix = 10;
  llvm::StringRef prefix, digits = text;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    radix = 16, prefix = text.take_front(2), digits = text.drop_front(2);
  else if (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B'))
    radix = 2, prefix = text.take_front(2), digits = text.drop_front(2);
  else if (text.size() > 1 && text[0] == '0')
    radix = 8, prefix = text.take_front(1), digits = text.drop_front(1);
  std::string clean;
  size_t n = 0;
  for (; n < digits.size(); ++n) {
    char c = digits[n];
    if (c == '\'')
      continue;
    if (!clang::isHexDigit(c) || (radix != 16 && !clang::isDigit(c)))
      break;
    clean += c;
  }
  digits = digits.take_front(n);
  if (clean.empty())
    return r.keep();
  llvm::APInt value(unsigned(clean.size() * 4 + 4), clean, uint8_t(radix));
  r.report(r.as) << (prefix.str() + digits.str()) << value.getActiveBits();
}

/// Clang's overflow warning in a condition names no operator: the token at its place.
void operatorOverflow(Rewrite &r) {
  clang::DiagnosticBuilder b = r.report(r.as);
  b << r.tokenText().str();
  for (unsigned i = 0; i < r.info.getNumRanges(); ++i)
    b << r.info.getRange(i);
}

/// A shift overflow that carries the operator (our texts' first argument) comes from the
/// syntax-tree walk and goes on; the front end's own report lacks it and goes.
void walkedShiftOverflow(Rewrite &r) {
  unsigned complete = r.info.getID() == clang::diag::warn_shift_result_gt_typewidth ? 5 : 3;
  if (r.info.getNumArgs() >= complete)
    r.keep();
}

/// Kept unless what was marked unused is a type.
void usedMarkedUnused(Rewrite &r) {
  if (r.info.getNumArgs() > 0 && r.info.getArgKind(0) == clang::DiagnosticsEngine::ak_nameddecl)
    if (llvm::isa<clang::TypeDecl>(reinterpret_cast<const clang::NamedDecl *>(r.info.getRawArg(0))))
      return;
  r.keep();
}

/// The ignored trigraph's third character.
void ignoredTrigraph(Rewrite &r) {
  llvm::StringRef text;
  if (r.info.hasSourceManager() && r.info.getLocation().isValid()) {
    const clang::SourceManager &sm = r.info.getSourceManager();
    bool invalid = false;
    const char *at = sm.getCharacterData(sm.getSpellingLoc(r.info.getLocation()), &invalid);
    if (!invalid && at[0] == '?' && at[1] == '?' && at[2])
      text = llvm::StringRef(at + 2, 1);
  }
  r.report(r.as) << text.str();
}

/// With nested comments on, an inner "/*" opens a level.
void nestedComment(Rewrite &r) {
  if (currentContext().isOn(Flag::nc))
    return r.reissue(r.as);
  r.keep();
}

void holdUntilDefined(Rewrite &r) { r.hold(); }

void holdHeaderGuard(Rewrite &r) {
  if (r.info.getNumArgs() == 0 || r.info.getArgKind(0) != clang::DiagnosticsEngine::ak_identifierinfo)
    return r.keep();
  Rewriter::PendingGuard g{reinterpret_cast<const clang::IdentifierInfo *>(r.info.getRawArg(0)),
                           r.info.getLocation(),
                           {}};
  for (unsigned i = 0; i < r.info.getNumRanges(); ++i)
    g.ranges.push_back(r.info.getRange(i));
  r.self.pendingGuard_ = std::move(g);
}

/// Clang's note names the macro defined after the guard: the guard messages come first.
void headerGuardNote(Rewrite &r) {
  std::optional<Rewriter::PendingGuard> g = std::move(r.self.pendingGuard_);
  r.self.pendingGuard_.reset();
  if (!g || r.info.getNumArgs() == 0 || r.info.getArgKind(0) != clang::DiagnosticsEngine::ak_identifierinfo)
    return r.keep();
  std::string defined = reinterpret_cast<const clang::IdentifierInfo *>(r.info.getRawArg(0))->getName().str();
  r.self.guardsReported_.insert(g->loc.getRawEncoding());
  {
    clang::DiagnosticBuilder b = r.report(r.as, g->loc);
    b << g->guard << defined;
    for (const clang::CharSourceRange &range : g->ranges)
      b << range;
  }
  {
    clang::DiagnosticBuilder b = r.report(diag::warn_header_guard, g->loc);
    b << g->guard << defined;
    for (const clang::CharSourceRange &range : g->ranges)
      b << range;
  }
  r.keep();
}

/// The member that carries the virt-specifier written at the diagnostic's location, in
/// the class being defined or instantiated.
const clang::NamedDecl *memberMarkedAt(const clang::Sema &sema, clang::SourceLocation loc) {
  const auto *record = llvm::dyn_cast_or_null<clang::CXXRecordDecl>(sema.CurContext);
  if (!record)
    return nullptr;
  const clang::NamedDecl *found = nullptr;
  for (const clang::Decl *member : record->decls()) {
    const clang::Decl *d = member;
    if (const auto *t = llvm::dyn_cast<clang::TemplateDecl>(member))
      d = t->getTemplatedDecl();
    if (!d || !d->hasAttrs())
      continue;
    const auto *overrideAttr = d->getAttr<clang::OverrideAttr>();
    const auto *finalAttr = d->getAttr<clang::FinalAttr>();
    if ((overrideAttr && overrideAttr->getLocation() == loc) || (finalAttr && finalAttr->getLocation() == loc))
      found = llvm::cast<clang::NamedDecl>(d);
  }
  return found;
}

/// `override`, `final` or `sealed` on what is no virtual member function: the message
/// names the declaration, then the word.
void nonVirtualMarked(Rewrite &r) {
  clang::Sema *sema = r.sema();
  std::optional<std::string> word = r.stringArgument(0);
  const clang::NamedDecl *marked = sema && word ? memberMarkedAt(*sema, r.info.getLocation()) : nullptr;
  if (!marked)
    return r.keep();
  r.rebuild(r.as) << marked << *word;
}

/// The overloaded-virtual warning adds the first function it hides.
void hiddenVirtual(Rewrite &r) {
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(r.declArgument(0));
  clang::Sema *sema = r.sema();
  if (!method || !sema || r.info.getNumArgs() != 2)
    return r.keep();
  llvm::SmallVector<clang::CXXMethodDecl *, 8> hidden;
  sema->FindHiddenVirtualMethods(const_cast<clang::CXXMethodDecl *>(method), hidden);
  if (hidden.empty())
    return r.keep();
  r.reissueWith(r.as, static_cast<const clang::NamedDecl *>(hidden.front()));
}

/// An abstract class marked final or sealed: the class whose definition is completed,
/// named at its own location.
void abstractFinalClass(Rewrite &r) {
  clang::Sema *sema = r.sema();
  for (const clang::DeclContext *dc = sema ? sema->CurContext : nullptr; dc; dc = dc->getParent())
    if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(dc))
      if (record->getLocation() == r.info.getLocation())
        return r.reissueWith(r.as, static_cast<const clang::NamedDecl *>(record));
  r.keep();
}

/// The function whose body closes at the diagnostic's location. An instantiation is
/// finished inside its own context; an ordinary definition once its context was left, so
/// it is searched among the declarations of the enclosing context, from where the last
/// search there ended (bodies close in the order of their declarations).
const clang::FunctionDecl *functionClosedAt(Rewrite &r) {
  clang::Sema *sema = r.sema();
  if (!sema || !sema->CurContext)
    return nullptr;
  clang::SourceLocation loc = r.info.getLocation();
  auto closesHere = [&](const clang::Decl *d) -> const clang::FunctionDecl * {
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
      d = t->getTemplatedDecl();
    const auto *fd = llvm::dyn_cast_or_null<clang::FunctionDecl>(d);
    if (!fd || !fd->doesThisDeclarationHaveABody())
      return nullptr;
    const clang::Stmt *body = fd->getBody();
    return body && body->getEndLoc() == loc ? fd : nullptr;
  };
  const clang::DeclContext *dc = sema->CurContext;
  if (const clang::FunctionDecl *fd = closesHere(llvm::dyn_cast<clang::Decl>(dc)))
    return fd;
  const clang::Decl *&cursor = r.self.closedCursor_[dc];
  const clang::Decl *first = *dc->decls_begin();
  for (const clang::Decl *d = cursor ? cursor : first; d; d = d->getNextDeclInContext())
    if (const clang::FunctionDecl *fd = closesHere(d))
      return cursor = d, fd;
  for (const clang::Decl *d = first; d && d != cursor; d = d->getNextDeclInContext())
    if (const clang::FunctionDecl *fd = closesHere(d))
      return cursor = d, fd;
  return nullptr;
}

/// A non-void function whose end can be reached: the message names it.
void fallOffFunction(Rewrite &r) {
  const clang::FunctionDecl *fd = functionClosedAt(r);
  if (!fd || r.info.getNumArgs() != 0)
    return r.keep();
  r.reissueWith(r.as, static_cast<const clang::NamedDecl *>(fd));
}

/// A temporary returned by reference or address: the function whose return it is (a
/// lambda's call operator inside a lambda).
void returnedTemporary(Rewrite &r) {
  clang::Sema *sema = r.sema();
  const clang::FunctionDecl *fd = sema ? sema->getCurFunctionDecl(/*AllowLambda=*/true) : nullptr;
  if (!fd)
    return r.keep();
  r.rebuild(r.as) << static_cast<const clang::NamedDecl *>(fd);
}

/// A tentative definition of an array without size: the variable declared by the name
/// at the diagnostic's location (tentative definitions stand at file scope).
void tentativeArray(Rewrite &r) {
  clang::Sema *sema = r.sema();
  llvm::StringRef name = r.tokenText();
  if (!sema || name.empty() || !clang::isAsciiIdentifierStart(name[0]) || r.info.getNumArgs() != 0)
    return r.keep();
  clang::ASTContext &context = sema->getASTContext();
  for (const clang::NamedDecl *found : context.getTranslationUnitDecl()->lookup(&context.Idents.get(name)))
    for (const clang::Decl *redecl : found->redecls())
      if (redecl->getLocation() == r.info.getLocation())
        if (const auto *var = llvm::dyn_cast<clang::VarDecl>(redecl))
          return r.reissueWith(r.as, static_cast<const clang::NamedDecl *>(var));
  r.keep();
}

/// A linkage language the front end does not know: the language as written between the
/// quotes of its string literal.
void unknownLinkage(Rewrite &r) {
  llvm::StringRef text = r.tokenText();
  size_t open = text.find('"');
  if (open == llvm::StringRef::npos || !text.ends_with("\"") || text.size() < open + 2 || r.info.getNumArgs() != 0)
    return r.keep();
  r.reissueWith(r.as, text.slice(open + 1, text.size() - 1));
}

/// `=-` or `=+`: our text adds the compound assignment it may stand for.
void compoundAssignLike(Rewrite &r) {
  std::optional<std::string> op = r.stringArgument(0);
  if (!op || r.info.getNumArgs() != 1)
    return r.keep();
  r.reissueWith(r.as, *op + "=");
}

/// An overflow in a constant computation: the operator written at the diagnostic's
/// location, then the stock value and type.
void constantOverflow(Rewrite &r) {
  std::optional<std::string> value = r.stringArgument(0);
  clang::QualType type = r.typeArgument(1);
  llvm::StringRef op = r.tokenText();
  if (!value || type.isNull() || op.empty() || r.info.getNumArgs() != 2)
    return r.keep();
  r.rebuild(r.as) << op << *value << type;
}

/// An expression the mangler cannot encode: the declaration being keyed (for a function
/// template's specialization the function inside the template, for a type's key the
/// tag), then the expression's class. The Microsoft mangler and manglings outside the
/// key builder keep the front end's error.
void cannotMangle(Rewrite &r, const MangleFailure &failure) {
  const clang::NamedDecl *keyed = declarationBeingKeyed();
  if (const auto *function = llvm::dyn_cast_or_null<clang::FunctionDecl>(keyed))
    if (const clang::FunctionTemplateDecl *pattern = function->getPrimaryTemplate())
      keyed = pattern->getTemplatedDecl();
  std::optional<std::string> expressionClass =
      failure.expressionClass ? std::optional<std::string>(failure.expressionClass) : r.stringArgument(0);
  if (!keyed || !expressionClass || keyed->getASTContext().getTargetInfo().getCXXABI().isMicrosoft())
    return r.keep();
  // The error of a trait names no place: the declaration's stands in.
  clang::SourceLocation at = r.info.getLocation().isValid() ? r.info.getLocation() : keyed->getLocation();
  clang::DiagnosticBuilder b = r.report(r.as, at);
  b << keyed << *expressionClass;
  for (const clang::CharSourceRange &range : r.info.getRanges())
    b << range;
}

} // namespace rewriting

using rewriting::Rewriter;
using rewriting::rewritersByEngine;

void installDiagnosticRewriter(LintDiagnosticConsumer &consumer, clang::CompilerInstance &ci) {
  consumer.setRewriter(std::make_unique<Rewriter>(consumer, ci));
}

namespace {
/// Completers that issue nothing but the row's record or the stock diagnostic itself.
constexpr rewriting::Completer kSingleRecordCompleters[] = {
    rewriting::renumber,          rewriting::trimmedHeaderName,  rewriting::fallOffFunction,
    rewriting::returnedTemporary, rewriting::abstractFinalClass, rewriting::compoundAssignLike,
    rewriting::tentativeArray,
};
} // namespace

bool rewritesDiagnostic(unsigned diagID) { return rewriting::rowsByStockId().count(diagID) != 0; }

unsigned soleRewrittenRecord(unsigned diagID) {
  const auto &rows = rewriting::rowsByStockId();
  auto it = rows.find(diagID);
  if (it == rows.end())
    return 0;
  for (rewriting::Completer c : kSingleRecordCompleters)
    if (it->second->complete == c)
      return it->second->as;
  return 0;
}

HeldDiagnostics *heldDiagnosticsOf(const clang::DiagnosticsEngine &diags) {
  auto it = rewritersByEngine.find(&diags);
  return it == rewritersByEngine.end() ? nullptr : it->second;
}

} // namespace tarvex
