/*
 * Answers separate questions about statements, expressions and class layouts: whether a clause
 * ends in a jump, which simple statements a body holds, which variables a loop header sets and
 * tests, how a type can be fingerprinted. Most functions keep no state and can be called in any
 * order; a TypeSpellings table passed in saves printing the same type twice. Type text and type
 * digest call each other, so a nested type enters its outer type's text as a digest. Both loop
 * collectors name variables by canonical declaration, which lets their results be compared by
 * pointer. The current context's options decide whether return and goto end a clause.
 */
#include "ast/StatementServices.h"

#include "ast/ExpressionServices.h"
#include "contexts/LintContextManager.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/MD5.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>

namespace tarvex {

// Accepts the keywords and the integers 1 and 0, also under parentheses and casts, so (bool)1
// counts as true. Another integer, such as 2, matches neither value.
bool isLiteralBoolValue(const clang::Expr *e, bool value) {
  if (!e || e->isTypeDependent() || e->isValueDependent())
    return false;
  e = e->IgnoreParenCasts();
  if (const auto *b = llvm::dyn_cast<clang::CXXBoolLiteralExpr>(e))
    return b->getValue() == value;
  if (const auto *i = llvm::dyn_cast<clang::IntegerLiteral>(e))
    return i->getValue() == (value ? 1 : 0);
  return false;
}

// The type alone is not enough: in C a comparison or a logical operator has type int, so the
// operator is looked at as well. Only parentheses are removed, so a cast is judged by its own
// type.
bool isEffectivelyBooleanExpr(const clang::Expr *e) {
  if (!e)
    return false;
  e = e->IgnoreParens();
  if (isEffectivelyBooleanType(e->getType()))
    return true;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e))
    return binary->isComparisonOp() || binary->isLogicalOp();
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e))
    return unary->getOpcode() == clang::UO_LNot;
  // C++20 may turn a != b into a negated a == b; the front end wraps that in a node of its own,
  // which is not a BinaryOperator.
  if (const auto *rewritten = llvm::dyn_cast<clang::CXXRewrittenBinaryOperator>(e))
    return rewritten->isComparisonOp();
  return false;
}

// The front end links the labels of a switch from the last to the first, hence the sort into
// source order. Labels without a valid position cannot be placed and are left out. The sort covers
// the whole of `out`, including entries the caller had put there before.
void sortedSwitchCases(const clang::SwitchStmt *s, const clang::SourceManager &sm,
                       llvm::SmallVectorImpl<const clang::SwitchCase *> &out) {
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label;
       label = label->getNextSwitchCase())
    if (label->getKeywordLoc().isValid())
      out.push_back(label);
  std::stable_sort(out.begin(), out.end(), [&](const clang::SwitchCase *a, const clang::SwitchCase *b) {
    return sm.isBeforeInTranslationUnit(a->getKeywordLoc(), b->getKeywordLoc());
  });
}

namespace {

// Flattens a body into `out`. Blocks and if statements are replaced by what they contain, and
// their conditions are not listed. A statement that the mode does not open is added whole at the
// end.
void collectSimple(const clang::Stmt *s, const SimpleStatementMode &mode,
                   std::vector<const clang::Stmt *> &out) {
  if (!s)
    return;
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s)) {
    for (const clang::Stmt *child : block->body())
      collectSimple(child, mode, out);
    return;
  }
  if (const auto *branch = llvm::dyn_cast<clang::IfStmt>(s)) {
    collectSimple(branch->getThen(), mode, out);
    collectSimple(branch->getElse(), mode, out);
    return;
  }
  // Without this mode a loop counts as one statement. A range-based for is not among the kinds
  // opened here, so it is added whole in either case.
  if (mode.intoLoopBodies) {
    if (const auto *loop = llvm::dyn_cast<clang::WhileStmt>(s))
      return collectSimple(loop->getBody(), mode, out);
    if (const auto *loop = llvm::dyn_cast<clang::DoStmt>(s))
      return collectSimple(loop->getBody(), mode, out);
    if (const auto *loop = llvm::dyn_cast<clang::ForStmt>(s))
      return collectSimple(loop->getBody(), mode, out);
  }
  if (const auto *label = llvm::dyn_cast<clang::LabelStmt>(s)) {
    switch (mode.labels) {
    case SimpleStatementMode::LabelAsStatement:
      out.push_back(label);
      return;
    case SimpleStatementMode::LabelAndSubStatement:
      out.push_back(label);
      collectSimple(label->getSubStmt(), mode, out);
      return;
    // Stacked labels are passed over and the first other statement is added as it stands: for a:
    // b: x; the result is just x.
    case SimpleStatementMode::SkipLabels: {
      const clang::Stmt *inner = label->getSubStmt();
      while (const auto *nested = llvm::dyn_cast_or_null<clang::LabelStmt>(inner))
        inner = nested->getSubStmt();
      if (inner)
        out.push_back(inner);
      return;
    }
    }
  }
  // The body yields the labels and the statements between them; what hangs directly on a label
  // comes from the label list afterwards. So { case 1: a; b; } gives the case label, b and then a,
  // which is not source order.
  if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s); sw && mode.intoSwitchBodies) {
    collectSimple(sw->getBody(), mode, out);
    for (const clang::SwitchCase *label = sw->getSwitchCaseList(); label;
         label = label->getNextSwitchCase())
      collectSimple(label->getSubStmt(), mode, out);
    return;
  }
  out.push_back(s);
}

} // namespace

std::vector<const clang::Stmt *> collectSimpleStatements(const clang::Stmt *s,
                                                         SimpleStatementMode mode) {
  std::vector<const clang::Stmt *> out;
  collectSimple(s, mode, out);
  return out;
}

// Gives a name only when the statement starts with the first token of a macro expansion and also
// ends inside a macro; otherwise the result is empty.
llvm::StringRef statementMacroName(const clang::Stmt *s, const clang::SourceManager &sm,
                                   const clang::LangOptions &lang) {
  if (!s)
    return {};
  clang::SourceLocation begin = s->getBeginLoc();
  clang::SourceLocation end = s->getEndLoc();
  if (begin.isInvalid() || !begin.isMacroID() || !end.isMacroID())
    return {};
  if (!sm.isAtStartOfImmediateMacroExpansion(begin))
    return {};
  return clang::Lexer::getImmediateMacroName(begin, sm, lang);
}

std::string firstTokenSpelling(const clang::Stmt *s, const clang::ASTContext &context) {
  if (!s)
    return {};
  const clang::SourceManager &sm = context.getSourceManager();
  clang::SourceLocation loc = s->getBeginLoc();
  if (loc.isInvalid())
    return {};
  // Moves to where the token's characters were written. With RET defined as return, the statement
  // RET 0; gives "return" and not "RET".
  if (loc.isMacroID())
    loc = sm.getSpellingLoc(loc);
  clang::Token token;
  // getRawToken answers true on failure.
  if (clang::Lexer::getRawToken(loc, token, sm, context.getLangOpts(), true))
    return {};
  bool invalid = false;
  std::string spelling = clang::Lexer::getSpelling(token, sm, context.getLangOpts(), &invalid);
  return invalid ? std::string() : spelling;
}

// Calls `callback` with each target type and the initializer that goes with it, and stops with
// true as soon as the callback answers true. False covers the rest: a null or different
// expression, pairs that were all declined, and unexpected shapes, which are also described to
// `unexpected` when it is given.
bool forEachParenInitializerPair(const clang::Expr *init,
                                 llvm::function_ref<bool(clang::QualType, const clang::Expr *)> callback,
                                 llvm::function_ref<void(llvm::StringRef)> unexpected) {
  const auto *list = llvm::dyn_cast_or_null<clang::CXXParenListInitExpr>(init);
  if (!list)
    return false;
  auto report = [&](llvm::StringRef what) {
    if (unexpected)
      unexpected(what);
    return false;
  };
  llvm::ArrayRef<clang::Expr *> inits = list->getInitExprs();
  if (list->getType().isNull() || inits.empty())
    return report("parenthesized aggregate initialization without type or initializers");
  clang::QualType type = list->getType().getCanonicalType();
  if (const auto *array = llvm::dyn_cast<clang::ArrayType>(type.getTypePtr())) {
    for (const clang::Expr *each : inits)
      if (callback(array->getElementType(), each))
        return true;
    return false;
  }
  const clang::RecordDecl *record = type->getAsRecordDecl();
  if (!record)
    return false;
  // A union initializes one member, so there is a single pair.
  if (record->isUnion())
    if (const clang::FieldDecl *field = list->getInitializedFieldInUnion())
      return callback(field->getType(), inits.front());
  record = record->getDefinition();
  if (!record)
    return report("parenthesized aggregate initialization of an incomplete class");
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(record); cxx && !cxx->isAggregate())
    return report("parenthesized initialization of a class that is not an aggregate");
  size_t i = 0;
  // Fields take the initializers in declaration order, and an unnamed bit-field takes none: for
  // int a; int : 3; long b; and (1, 2), the pairs are int with 1 and long with 2.
  for (const clang::FieldDecl *field : record->fields()) {
    if (field->isUnnamedBitField())
      continue;
    if (i >= inits.size())
      return report("parenthesized aggregate initialization with fewer initializers than fields");
    if (callback(field->getType(), inits[i++]))
      return true;
  }
  return false;
}

namespace {

/// The canonical type `canonical` as the front end prints it without a unit's language
/// options; the printing policy is made once, not for each type.
std::string canonicalSpelling(clang::QualType canonical) {
  static const clang::PrintingPolicy policy{clang::LangOptions()};
  return canonical.getAsString(policy);
}

/// The spelling of `type`'s canonical type, through `spellings` when given.
std::string qualifiedSpelling(clang::QualType type, TypeSpellings *spellings) {
  const clang::QualType canonical = type.getCanonicalType();
  return spellings ? spellings->of(canonical) : canonicalSpelling(canonical);
}

// Number 0 gets no comma in front, so the first entry starts the list. Number 1 with name b and
// value int gives ",1:b[int]".
void appendNumbered(std::string &text, unsigned number, llvm::StringRef name, llvm::StringRef value) {
  if (number)
    text += ',';
  text += std::to_string(number);
  text += ':';
  text += name;
  text += '[';
  text += value;
  text += ']';
}

const char *accessName(clang::AccessSpecifier access) {
  switch (access) {
  case clang::AS_public: return "public";
  case clang::AS_protected: return "protected";
  case clang::AS_private: return "private";
  case clang::AS_none: break;
  }
  return "none";
}

} // namespace

// The key includes the qualifiers, so int and const int have separate entries. It is a pointer
// into one ASTContext, so a table must not be shared between contexts.
const std::string &TypeSpellings::of(clang::QualType canonical) {
  auto [it, fresh] = byType_.try_emplace(canonical.getAsOpaquePtr());
  if (fresh)
    it->second = canonicalSpelling(canonical);
  return it->second;
}

// Spells a definition as text that changes with its members' names, types and order: struct P {
// int x; int y; } gives "S{0:x[int],1:y[int]}". There is no text for a null tag, a type without a
// definition or an interface.
std::optional<std::string> typeSignatureText(const clang::TagDecl *tag, TypeSpellings *spellings) {
  if (!tag)
    return std::nullopt;
  const clang::TagDecl *def = tag->getDefinition();
  if (!def || def->isInterface())
    return std::nullopt;
  std::string text;
  // For enum E : int { A = 3, B } the text is "E(int){0:A[3],1:B[4]}".
  if (const auto *en = llvm::dyn_cast<clang::EnumDecl>(def)) {
    text += "E(";
    text += en->getIntegerType().isNull() ? std::string("int") : en->getIntegerType().getAsString();
    text += "){";
    unsigned n = 0;
    for (const clang::EnumConstantDecl *e : en->enumerators()) {
      appendNumbered(text, n++, e->getName(), llvm::toString(e->getInitVal(), 10, true));
    }
    text += '}';
    return text;
  }
  text += def->isUnion() ? 'U' : def->isClass() ? 'C' : 'S';
  text += '{';
  const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(def);
  if (!cxx) {
    unsigned n = 0;
    for (const clang::FieldDecl *field : llvm::cast<clang::RecordDecl>(def)->fields())
      appendNumbered(text, n++, field->getName(), qualifiedSpelling(field->getType(), spellings));
    text += '}';
    return text;
  }
  unsigned n = 0;
  for (const clang::Decl *member : cxx->decls()) {
    // The front end declares some implicit members only when they are needed, so including them
    // would make the text depend on how the class is used.
    if (member->isImplicit())
      continue;
    // An access label shows the number of the member after it without using it up: a private int y
    // following member 0 gives ",1:private,1:y[int]".
    if (const auto *access = llvm::dyn_cast<clang::AccessSpecDecl>(member)) {
      if (n)
        text += ',';
      text += std::to_string(n);
      text += ':';
      text += accessName(access->getAccess());
      continue;
    }
    if (const auto *nested = llvm::dyn_cast<clang::TagDecl>(member)) {
      // The digest stands in for the nested type's text, so a change inside it changes the outer
      // text too. A nested type that is only declared adds nothing.
      if (std::optional<TypeSignatureDigest> digest = typeSignature(nested, spellings)) {
        text += '#';
        text += llvm::toHex(*digest, true);
      }
      continue;
    }
    if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(member)) {
      // Constructors and operators have no plain identifier, which getName() requires, so the name
      // is built with getNameAsString().
      appendNumbered(text, n++, value->getNameAsString(), qualifiedSpelling(value->getType(), spellings));
    }
  }
  text += '}';
  return text;
}

// The digest is the MD5 of the type's text, so equal texts give equal digests and a type without
// text has none.
std::optional<TypeSignatureDigest> typeSignature(const clang::TagDecl *tag, TypeSpellings *spellings) {
  std::optional<std::string> text = typeSignatureText(tag, spellings);
  if (!text)
    return std::nullopt;
  llvm::MD5 md5;
  md5.update(*text);
  llvm::MD5::MD5Result result;
  md5.final(result);
  TypeSignatureDigest digest;
  std::copy(result.begin(), result.end(), digest.begin());
  if (currentContext().isOn(Flag::dbg_b))
    threadErrs() << llvm::toHex(digest, true) << ": " << *text << '\n';
  return digest;
}

// Tells whether `end`, the last statement of a switch clause, leaves the clause. Only the final
// statement counts: an if whose two branches both break gives false.
bool isTerminatingStatement(const clang::Stmt *end, const clang::SwitchCase *label) {
  if (!end)
    return false;
  // A clause can consist of its label alone, with the statement hanging on it. Stacked labels are
  // followed down, so case 1: case 2: break; is judged by the break.
  if (end == label) {
    while (const auto *inner = llvm::dyn_cast_or_null<clang::SwitchCase>(end))
      end = inner->getSubStmt();
    if (!end)
      return false;
  }
  // A throw that creates temporaries is wrapped in a cleanup node, which would hide it from the
  // test below.
  if (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(end))
    end = cleanups->getSubExpr();
  if (llvm::isa<clang::BreakStmt, clang::CXXThrowExpr>(end))
    return true;
  const MisraInterpretations &misra = currentContext().misra;
  if (llvm::isa<clang::ReturnStmt>(end))
    return misra.isOn(kReturnReplacesBreak);
  if (llvm::isa<clang::GotoStmt>(end))
    return misra.isOn(kGotoReplacesBreak);
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(end)) {
    if (block->body_empty())
      return false;
    const clang::Stmt *last = block->body_back();
    // The last statement of a block may hang on labels, so these are taken off first. The
    // recursion then handles nested blocks, where there is no clause label to compare with.
    while (last && llvm::isa<clang::SwitchCase, clang::LabelStmt>(last))
      last = llvm::isa<clang::SwitchCase>(last) ? llvm::cast<clang::SwitchCase>(last)->getSubStmt()
                                                 : llvm::cast<clang::LabelStmt>(last)->getSubStmt();
    return isTerminatingStatement(last, nullptr);
  }
  return false;
}

// A block is empty when it holds nothing but null statements, or break statements when allowed.
// Nested blocks are not opened, so { {} } is not empty.
bool isEmptyStatement(const clang::Stmt *s, bool allowBreak) {
  auto isEmpty = [allowBreak](const clang::Stmt *x) {
    return llvm::isa<clang::NullStmt>(x) || (allowBreak && llvm::isa<clang::BreakStmt>(x));
  };
  if (!s)
    return false;
  if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s)) {
    for (const clang::Stmt *child : block->body())
      if (!child || !isEmpty(child))
        return false;
    return true;
  }
  return isEmpty(s);
}

bool hasCommentAt(clang::SourceRange range, const clang::CompilerInstance &instance) {
  bool invalid = false;
  llvm::StringRef text = clang::Lexer::getSourceText(
      clang::CharSourceRange::getTokenRange(range), instance.getSourceManager(),
      instance.getLangOpts(), &invalid);
  // When the text cannot be read, a comment cannot be ruled out, so the answer is true.
  if (invalid || text.empty())
    return true;
  return text.contains("//") || (text.contains("/*") && text.contains("*/"));
}

namespace {

// Redeclarations share one canonical declaration, so a variable is listed once, at the place where
// it was first met.
void addVariable(llvm::SmallVector<const clang::VarDecl *, 4> &out, const clang::VarDecl *var) {
  var = var->getCanonicalDecl();
  if (!llvm::is_contained(out, var))
    out.push_back(var);
}

// Follows comma operators and assignments, compound ones included: i = 0, j += 1 gives i and then
// j. A target that is not a plain variable, such as a[0], adds nothing itself.
void collectAssignedVariables(const clang::Expr *e, llvm::SmallVector<const clang::VarDecl *, 4> &out) {
  const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e->IgnoreParens());
  if (!op)
    return;
  if (op->getOpcode() == clang::BO_Comma) {
    collectAssignedVariables(op->getLHS(), out);
    collectAssignedVariables(op->getRHS(), out);
  } else if (op->isAssignmentOp()) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(op->getLHS()));
    if (const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr)
      addVariable(out, var);
    collectAssignedVariables(op->getRHS(), out);
  }
}

bool isPointerExpression(const clang::Expr *e) {
  return !e->getType().isNull() && e->getType().getCanonicalType()->isPointerType();
}

bool isNullPointerConstantExpr(const clang::Expr *e, clang::ASTContext &context) {
  if (e->isTypeDependent() || e->isValueDependent() || e->containsErrors())
    return false;
  return e->isNullPointerConstant(context, clang::Expr::NPC_ValueDependentIsNotNull) != clang::Expr::NPCK_NotNull;
}

// Walks a loop condition and passes down what each position says about a variable standing there.
// note() merges the findings for each variable, and take() turns them into marks in order of first
// appearance.
class ConditionVariableCollector {
public:
  explicit ConditionVariableCollector(clang::ASTContext &context) : context_(context) {}

  /// `bound` is the bound an expression standing here puts on its variable; `truth` that
  /// it stands as a truth value or is compared with a null pointer constant.
  void collect(const clang::Expr *e, LoopBound bound, bool truth) {
    if (!e)
      return;
    e = ignoreParenImpCasts(e);
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      if (const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
        note(var->getCanonicalDecl(), bound, truth && isPointerExpression(ref));
      return;
    }
    if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      const clang::Expr *left = op->getLHS(), *right = op->getRHS();
      switch (op->getOpcode()) {
      case clang::BO_LT:
      case clang::BO_LE:
        // In i < n the left side is bounded above and the right side below.
        collect(left, LoopBound::Above, false);
        collect(right, LoopBound::Below, false);
        return;
      case clang::BO_GT:
      case clang::BO_GE:
      case clang::BO_Cmp:
        collect(left, LoopBound::Below, false);
        collect(right, LoopBound::Above, false);
        return;
      case clang::BO_EQ:
      case clang::BO_NE:
        // Comparing with a null pointer constant tests the other side, so p != nullptr marks p as
        // null-tested. Equality itself sets no bound.
        collect(left, LoopBound::None, isNullPointerConstantExpr(right, context_));
        collect(right, LoopBound::None, isNullPointerConstantExpr(left, context_));
        return;
      case clang::BO_LAnd:
      case clang::BO_LOr:
        collect(left, LoopBound::None, true);
        collect(right, LoopBound::None, true);
        return;
      case clang::BO_Comma:
        // Only the right operand gives the comma expression its value, so the bound and the truth
        // meaning pass to it alone.
        collect(left, LoopBound::None, false);
        collect(right, bound, truth);
        return;
      case clang::BO_Add:
        // A sum is bounded as each of its terms; a difference as its left operand and
        // the other way round as its right.
        collect(left, bound, false);
        collect(right, bound, false);
        return;
      case clang::BO_Sub:
        // In n - i > 0 the difference is bounded below, so n is bounded below and i above.
        collect(left, bound, false);
        collect(right, swapped(bound), false);
        return;
      default:
        // Other operators do not carry a bound through: in i * 2 < n the variable i is still
        // listed, but without one.
        collect(left, LoopBound::None, false);
        collect(right, LoopBound::None, false);
        return;
      }
    }
    if (const auto *op = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      // Negation turns the bound round: -i < 0 bounds i below. Of the other unary operators only !
      // treats its operand as a truth value, so *p lists p without marking it null-tested.
      if (op->getOpcode() == clang::UO_Minus)
        collect(op->getSubExpr(), swapped(bound), false);
      else
        collect(op->getSubExpr(), LoopBound::None, op->getOpcode() == clang::UO_LNot);
      return;
    }
    if (const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(e)) {
      collect(cast->getSubExpr(), bound, truth);
      return;
    }
    for (const clang::Stmt *child : e->children())
      collect(llvm::dyn_cast_or_null<clang::Expr>(child), LoopBound::None, false);
  }

  llvm::MapVector<const clang::VarDecl *, LoopConditionMark> take() {
    llvm::MapVector<const clang::VarDecl *, LoopConditionMark> out;
    for (auto &[var, seen] : seen_) {
      LoopConditionMark mark;
      // Bounds on both sides cancel out: lo < i && i < hi sets both bits for i, giving 3, and the
      // mark says None just as if no bound had been seen.
      mark.bound = seen.bounds == 1 ? LoopBound::Above : seen.bounds == 2 ? LoopBound::Below : LoopBound::None;
      mark.nullTested = seen.nullTested;
      out.insert({var, mark});
    }
    return out;
  }

private:
  struct Seen {
    uint8_t bounds = 0; // bit 0 bounded above somewhere, bit 1 below
    bool nullTested = false;
  };
  static LoopBound swapped(LoopBound b) {
    return b == LoopBound::Above ? LoopBound::Below : b == LoopBound::Below ? LoopBound::Above : b;
  }
  void note(const clang::VarDecl *var, LoopBound bound, bool nullTested) {
    Seen &seen = seen_[var];
    if (bound == LoopBound::Above)
      seen.bounds |= 1;
    else if (bound == LoopBound::Below)
      seen.bounds |= 2;
    seen.nullTested |= nullTested;
  }

  clang::ASTContext &context_;
  llvm::MapVector<const clang::VarDecl *, Seen> seen_;
};

} // namespace

// Covers both forms of a for header, variables declared there and existing ones assigned there. A
// missing init gives an empty list.
llvm::SmallVector<const clang::VarDecl *, 4> collectForInitVariables(const clang::Stmt *init) {
  llvm::SmallVector<const clang::VarDecl *, 4> out;
  if (!init)
    return out;
  if (const auto *decls = llvm::dyn_cast<clang::DeclStmt>(init)) {
    for (const clang::Decl *d : decls->decls())
      if (const auto *var = llvm::dyn_cast<clang::VarDecl>(d))
        addVariable(out, var);
  } else if (const auto *e = llvm::dyn_cast<clang::Expr>(init)) {
    collectAssignedVariables(e, out);
  }
  return out;
}

llvm::MapVector<const clang::VarDecl *, LoopConditionMark>
collectLoopConditionVariables(const clang::Expr *condition, clang::ASTContext &context) {
  ConditionVariableCollector collector(context);
  // The whole condition stands as a truth value, so in for (; p;) the pointer p counts as
  // null-tested. A missing condition gives an empty result.
  collector.collect(condition, LoopBound::None, true);
  return collector.take();
}

// Visits `root` and everything below it, parents before children and siblings in order. The
// explicit work list keeps deep trees from using up the call stack, and null children are skipped.
void forEachStatementBelow(const clang::Stmt *root, llvm::function_ref<void(const clang::Stmt *)> visit) {
  llvm::SmallVector<const clang::Stmt *, 32> work{root};
  while (!work.empty()) {
    const clang::Stmt *s = work.pop_back_val();
    if (!s)
      continue;
    visit(s);
    size_t mark = work.size();
    for (const clang::Stmt *child : s->children())
      work.push_back(child);
    // The list is popped from its end, so the children just added are reversed to bring the first
    // one out first. Entries before `mark` wait their turn and must keep their order.
    std::reverse(work.begin() + mark, work.end());
  }
}

} // namespace tarvex
