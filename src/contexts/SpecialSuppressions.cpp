/*
 * Turns special suppressions, which silence messages near a comment, around a macro use or inside
 * a function body, into source ranges that can be asked about a location. Records gather in a
 * table's pending list while the file is read, and once the syntax tree exists the table is
 * resolved a single time. Resolving gives each record a rough range, sorts the records, narrows
 * them in one walk of the tree, settles the "next" kinds from candidates the walk collected, and
 * builds two sorted indexes. Queries intersect those indexes. Until then, a token scan estimates
 * the reach of pending expression and declaration records.
 */
#include "contexts/SpecialSuppressions.h"

#include "contexts/LintContextManager.h"
#include "diag/InternalCondition.h"
#include "diag/LintDiagBuilder.h"
#include "diag/ParameterSuppressions.h"
#include "diag/WildcardMatch.h"
#include "diag/catalogue/Catalogue.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

#include <algorithm>

namespace tarvex {

// The names are indexed by the numeric kind, so their order must follow the values of the kinds; a
// value outside 0 to 7 gives "unknown".
const char *specialSuppressionKindName(int32_t kind) {
  static const char *const names[] = {"-function body", "+function body", "line",
                                      "next expr",      "enclosing expr", "next decl",
                                      "enclosing decl", "fallthrough"};
  return kind >= 0 && kind < 8 ? names[kind] : "unknown";
}

namespace {

bool hasPosition(const UniversalLocation &l) { return !l.isEmpty() && l.isValid(); }

/// Location order of records: records without a valid location first.
bool locatedBefore(const SpecialSuppression &a, const SpecialSuppression &b) {
  // Nothing sorts before a record without a position, so two such records compare equal and the
  // stable sort keeps them in the order they were filed.
  if (!hasPosition(b.location))
    return false;
  if (!hasPosition(a.location))
    return true;
  return a.location.isBefore(b.location);
}

/// An expression of the unit with its bounds, worked out once.
struct ExpressionBounds {
  const clang::Expr *expr;
  // As clang gives it, `end` is where the last token starts, not the character after it.
  clang::SourceLocation begin, end;
};

/// Gives enclosing, fall-through and function-body suppressions their ranges and
/// collects the expressions and node ranges from which the "next" kinds are resolved.
/// A plain recursive descent over declarations and statements in source order: parents
/// before children, implicit declarations and template instantiations left out.
class SuppressionResolver {
public:
  // A null `expressions` or `nodeRanges` means nobody needs those candidates, and the walk then
  // does not collect them.
  SuppressionResolver(std::vector<SpecialSuppression> &records, clang::ASTContext &context,
                      std::vector<ExpressionBounds> *expressions,
                      std::vector<clang::SourceRange> *nodeRanges)
      : records_(records), context_(context), sm_(context.getSourceManager()),
        expressions_(expressions), nodeRanges_(nodeRanges), locatedCount_(records.size()) {
    // Indexes are kept rather than pointers, because functionStep appends to the same vector
    // during the walk and may move its elements.
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].kind == FallThrough && hasPosition(records[i].location))
        fallThroughs_.push_back(i);
  }

  void run() { walkDecl(context_.getTranslationUnitDecl()); }

private:
  // Order in the translation unit, so that a location in an included header compares by the place
  // of its inclusion.
  bool before(clang::SourceLocation a, clang::SourceLocation b) const {
    return sm_.isBeforeInTranslationUnit(a, b);
  }

  // Only the locations change: the source manager is taken over from the old range, which must
  // therefore already have one.
  void setRange(SpecialSuppression &r, clang::SourceLocation b, clang::SourceLocation e) {
    r.rangeStart = UniversalLocation(b, &r.rangeStart.sourceManager());
    r.rangeEnd = UniversalLocation(e, &r.rangeEnd.sourceManager());
    r.resolved = true;
  }

  // Narrows each record of `kind` that lies inside `range`. Parents come before children in the
  // walk, so the innermost range wins: for a comment at 50 in a file starting at 0, ranges 10-90
  // and then 30-70 move the start from 0 to 10 to 30.
  void enclosingStep(clang::SourceRange range, int32_t kind) {
    clang::SourceLocation b = range.getBegin(), e = range.getEnd();
    if (b.isInvalid() || e.isInvalid())
      return;
    // The bisection relies on the order set by the sort, with unpositioned records first. Records
    // appended by functionStep have no location and would break that order, so the search stops at
    // `locatedCount_`.
    auto first = std::partition_point(records_.begin(), records_.begin() + long(locatedCount_),
                                      [&](const SpecialSuppression &r) {
                                        return !hasPosition(r.location) ||
                                               before(r.location.location(), b);
                                      });
    for (auto it = first; it != records_.begin() + long(locatedCount_); ++it) {
      SpecialSuppression &r = *it;
      bool positioned = hasPosition(r.location);
      clang::SourceLocation l = positioned ? r.location.location() : clang::SourceLocation();
      // The start must move strictly forward, so of two ranges with the same begin the one met
      // first, the outer, is kept. A comment standing exactly at the range's end is not enclosed
      // by it.
      if (positioned && r.kind == kind && l != e && !before(l, b) && !before(e, l) &&
          before(r.rangeStart.location(), b)) {
        setRange(r, b, e);
        continue;
      }
      // The records are sorted, so those after this one lie past the end of the range as well.
      if (positioned && before(e, l))
        break;
    }
  }

  // Leaves a fall-through record with the first node after its comment, or failing that with the
  // innermost node around it. For a comment at 50, range 10-90 is taken first, then 60-70 because
  // it ends earlier; 75-80 is then refused because it does not begin before 60.
  void fallThroughStep(clang::SourceRange range) {
    clang::SourceLocation b = range.getBegin(), e = range.getEnd();
    if (b.isInvalid() || e.isInvalid())
      return;
    for (size_t i : fallThroughs_) {
      SpecialSuppression &r = records_[i];
      clang::SourceLocation l = r.location.location();
      // The node ends before the comment and can neither hold nor follow it.
      if (before(e, l))
        continue;
      clang::SourceLocation s = r.rangeStart.location(), t = r.rangeEnd.location();
      // While the current or the offered range starts before the comment, the earlier end wins.
      // Once both start at or after it, only an earlier begin wins, so a child that begins with
      // its parent does not replace it.
      bool take = (before(s, l) || before(b, l)) ? before(e, t) : before(b, s);
      if (!take)
        continue;
      setRange(r, b, e);
      if (currentContext().flag(Flag::dbg_c) >= 2) {
        llvm::raw_ostream &os = threadErrs();
        os << "\n\n==============\n";
        r.rangeStart.dump();
        os << "\n";
        r.rangeEnd.dump();
        os << "\n==============\n\n";
      }
    }
    // Ranges are collected even when there is no fall-through record: they are the candidates for
    // the "next decl" records. The early return above keeps invalid ranges out of them.
    if (nodeRanges_)
      nodeRanges_->push_back(range);
  }

  // Besides offering the function's range, files one record for each function pattern that matches
  // the name of a function with a body. Several matches give several records, whose effects add up
  // in specialSuppressionCount.
  void functionStep(const clang::FunctionDecl *d) {
    LintContextManager &manager = currentLint().contextManager();
    // The context is selected before fallThroughStep runs, since that step reads a flag of the
    // current context.
    if (d->getLocation().isValid())
      manager.selectContextOfLocation(d->getLocation(), sm_);
    fallThroughStep(d->getSourceRange());
    enclosingStep(d->getSourceRange(), EnclosingDeclaration);
    if (!d->doesThisDeclarationHaveABody())
      return;
    clang::SourceLocation end = d->getSourceRange().getEnd();
    if (end.isValid())
      manager.selectContextOfLocation(end, sm_);
    // Operators, constructors and destructors have no plain identifier, and clang's getName() may
    // be called only on names that are one.
    if (!d->getDeclName().isIdentifier() || d->getName().empty())
      return;
    const ParameterPatterns &patterns = currentLint().globalContext().parameterPatterns;
    std::string name;
    auto addFrom = [&](const std::vector<ParameterSuppression> &list, int32_t kind) {
      for (const ParameterSuppression &p : list) {
        if (p.kind != ParameterPatternKind::Function)
          continue;
        // The qualified name is built at the first function pattern and then reused, so functions
        // cost nothing here when no such pattern was given.
        if (name.empty())
          name = d->getQualifiedNameAsString();
        if (wildcardMatch(name.c_str(), p.pattern.c_str(), true, false) != WildcardMatch)
          continue;
        // The record gets no location, only a range. `getOuterLocStart` includes a template header
        // in front of the function, so messages about the header are covered too.
        SpecialSuppression r;
        r.kind = kind;
        r.function = d;
        r.rangeStart = UniversalLocation(d->getOuterLocStart(), &sm_);
        r.rangeEnd = UniversalLocation(end, &sm_);
        r.messages = p.numbers;
        records_.push_back(std::move(r));
      }
    };
    addFrom(patterns.suppressing(), FunctionBodySuppress);
    addFrom(patterns.enabling(), FunctionBodyEnable);
  }

  // A null condition, such as the empty parts of `for (;;)`, is passed over.
  void conditionStep(const clang::Expr *condition) {
    if (condition)
      enclosingStep(condition->getSourceRange(), EnclosingExpression);
  }

  // Offers ranges of declarations and descends into them. Variables, functions, templates, fields
  // and enumerators return from their own branch; tags and namespaces go on to the loop over their
  // members at the end.
  void walkDecl(clang::Decl *d) {
    if (!d || d->isImplicit())
      return;
    // Instantiations share the source text of their template, which is walked by itself; only
    // specialisations written out in the source have text of their own.
    if (const auto *spec = llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(d))
      if (!spec->isExplicitSpecialization())
        return;
    if (auto *var = llvm::dyn_cast<clang::VarDecl>(d)) {
      if (var->getTemplateSpecializationKind() == clang::TSK_ImplicitInstantiation)
        return;
      // A variable counts for the "next" and fall-through kinds but not as an enclosing
      // declaration.
      fallThroughStep(var->getSourceRange());
      if (var->hasInit())
        walkStmt(var->getInit(), /*parentIsExpression=*/false);
      return;
    }
    if (auto *function = llvm::dyn_cast<clang::FunctionDecl>(d)) {
      if (function->isTemplateInstantiation())
        return;
      functionStep(function);
      for (clang::ParmVarDecl *param : function->parameters())
        walkDecl(param);
      // Initialisers the compiler adds for bases and members have no text of their own, so only
      // the written ones are walked.
      if (auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(function))
        for (const clang::CXXCtorInitializer *init : ctor->inits())
          if (init->isWritten())
            walkStmt(init->getInit(), false);
      if (function->doesThisDeclarationHaveABody())
        walkStmt(function->getBody(), false);
      return;
    }
    if (auto *tmpl = llvm::dyn_cast<clang::TemplateDecl>(d)) {
      walkDecl(tmpl->getTemplatedDecl());
      return;
    }
    if (auto *field = llvm::dyn_cast<clang::FieldDecl>(d)) {
      // The field's own range is not offered; only its width and its initialiser are walked.
      if (field->isBitField())
        walkStmt(field->getBitWidth(), false);
      if (field->hasInClassInitializer())
        walkStmt(field->getInClassInitializer(), false);
      return;
    }
    if (auto *enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(d)) {
      // An enumerator without a value passes null, which walkStmt accepts.
      walkStmt(enumerator->getInitExpr(), false);
      return;
    }
    if (auto *tag = llvm::dyn_cast<clang::TagDecl>(d)) {
      fallThroughStep(tag->getSourceRange());
      enclosingStep(tag->getSourceRange(), EnclosingDeclaration);
    } else if (llvm::isa<clang::NamespaceDecl>(d)) {
      enclosingStep(d->getSourceRange(), EnclosingDeclaration);
    }
    // The translation unit and linkage blocks also get here: they offer no range themselves, but
    // their members are walked.
    if (auto *dc = llvm::dyn_cast<clang::DeclContext>(d))
      for (clang::Decl *child : dc->decls())
        walkDecl(child);
  }

  // `parentIsExpression` tells a whole expression from a part of one. In `f(a + b);` the call is
  // offered as enclosing and fall-through range, while `a + b` is only collected as a candidate
  // for "next expr".
  void walkStmt(clang::Stmt *s, bool parentIsExpression) {
    if (!s)
      return;
    // The syntactic form holds the list as it was written, without the elements that semantic
    // analysis fills in or reorders.
    if (auto *list = llvm::dyn_cast<clang::InitListExpr>(s))
      if (clang::InitListExpr *syntactic = list->getSyntacticForm())
        s = syntactic;
    clang::SourceRange range = s->getSourceRange();
    bool validRange = range.getBegin().isValid() && range.getEnd().isValid();
    auto *expr = llvm::dyn_cast<clang::Expr>(s);
    // A block counts as an enclosing declaration, so a comment inside nested braces reaches only
    // the innermost block.
    if (llvm::isa<clang::CompoundStmt>(s))
      enclosingStep(range, EnclosingDeclaration);
    if (expr) {
      if (expressions_ && validRange)
        expressions_->push_back({expr, expr->getBeginLoc(), expr->getEndLoc()});
      if (!parentIsExpression) {
        enclosingStep(range, EnclosingExpression);
        fallThroughStep(range);
      }
    } else {
      fallThroughStep(range);
    }
    if (auto *w = llvm::dyn_cast<clang::WhileStmt>(s))
      conditionStep(w->getCond());
    else if (auto *d = llvm::dyn_cast<clang::DoStmt>(s))
      conditionStep(d->getCond());
    else if (auto *i = llvm::dyn_cast<clang::IfStmt>(s))
      conditionStep(i->getCond());
    else if (auto *f = llvm::dyn_cast<clang::ForStmt>(s)) {
      // A declaration in the init part is no expression and gives null here; it is walked with the
      // children below.
      conditionStep(llvm::dyn_cast_or_null<clang::Expr>(f->getInit()));
      conditionStep(f->getInc());
      conditionStep(f->getCond());
    }
    // The variables are walked as declarations, which reaches their initialisers; returning here
    // keeps those from being visited again as children.
    if (auto *declStmt = llvm::dyn_cast<clang::DeclStmt>(s)) {
      for (clang::Decl *d : declStmt->decls())
        walkDecl(d);
      return;
    }
    for (clang::Stmt *child : s->children())
      walkStmt(child, expr != nullptr);
  }

  std::vector<SpecialSuppression> &records_;
  clang::ASTContext &context_;
  const clang::SourceManager &sm_;
  std::vector<ExpressionBounds> *expressions_;
  std::vector<clang::SourceRange> *nodeRanges_;
  size_t locatedCount_; // records present when the walk began, in location order
  std::vector<size_t> fallThroughs_; // the located fall-through records among them
};

/// The file-wide (or end-of-file) starting range of a record before the walk.
void initialRange(SpecialSuppression &r) {
  const clang::SourceManager &sm = r.rangeStart.sourceManager();
  if (r.kind == LineSuppression) {
    clang::SourceLocation x = r.rangeStart.location();
    clang::FileID file = sm.getFileID(x);
    unsigned line = sm.getPresumedLineNumber(x);
    // The range goes from column 1 of the line to column 1 of the next, for example from 12:1 to
    // 13:1.
    r.rangeStart = UniversalLocation(sm.translateLineCol(file, line, 1), &sm);
    r.rangeEnd = UniversalLocation(sm.translateLineCol(file, line + 1, 1), &sm);
  } else {
    clang::SourceLocation x = r.location.location();
    // The file bounds below need a location in a file, so one inside a macro expansion is replaced
    // by the place where the macro was expanded.
    while (x.isMacroID())
      x = sm.getExpansionLoc(x);
    clang::FileID file = sm.getFileID(x);
    bool valid = file.isValid();
    r.rangeStart = UniversalLocation(valid ? sm.getLocForStartOfFile(file) : clang::SourceLocation(), &sm);
    r.rangeEnd = UniversalLocation(valid ? sm.getLocForEndOfFile(file) : clang::SourceLocation(), &sm);
    // These kinds start as an empty range at the end of the file: a node found later can only
    // begin earlier, and a record that finds none covers no code before that point. The enclosing
    // kinds start with the whole file and are narrowed.
    if (r.kind == NextExpression || r.kind == NextDeclaration || r.kind == FallThrough)
      r.rangeStart = r.rangeEnd;
  }
  if (!r.rangeStart.isValid()) {
    reportInternalCondition(TRVX_CONDITION_CODE, r.location); // a suppression outside a file
    r.rangeStart = r.rangeEnd = r.location;
  }
}

} // namespace

// Files a pending record at `at` for each suppressing pattern of the four macro kinds that matches
// `name`. Ranges are left to the resolving step, since the code around the macro need not be
// parsed yet.
void fileMacroSpecialSuppressions(const clang::SourceManager &sm, llvm::StringRef name,
                                  clang::SourceLocation at) {
  const ParameterPatterns &patterns = currentLint().globalContext().parameterPatterns;
  // Most runs name no macro's expression or declaration: no record to match.
  if (!patterns.hasKind(ParameterPatternKind::MacroNextExpr) &&
      !patterns.hasKind(ParameterPatternKind::MacroEnclosingExpr) &&
      !patterns.hasKind(ParameterPatternKind::MacroNextDecl) &&
      !patterns.hasKind(ParameterPatternKind::MacroEnclosingDecl))
    return;
  const std::vector<ParameterSuppression> &list = patterns.suppressing();
  std::string text;
  for (const ParameterSuppression &p : list) {
    int32_t kind;
    switch (p.kind) {
    case ParameterPatternKind::MacroNextExpr: kind = NextExpression; break;
    case ParameterPatternKind::MacroEnclosingExpr: kind = EnclosingExpression; break;
    case ParameterPatternKind::MacroNextDecl: kind = NextDeclaration; break;
    case ParameterPatternKind::MacroEnclosingDecl: kind = EnclosingDeclaration; break;
    default: continue;
    }
    // The name is copied at the first pattern of a fitting kind, because the matcher needs a
    // null-terminated string.
    if (text.empty())
      text = name.str();
    if (wildcardMatch(text.c_str(), p.pattern.c_str(), true, false) != WildcardMatch)
      continue;
    SpecialSuppression r;
    r.kind = kind;
    r.messages = p.numbers;
    // The range is set too, although it is provisional: initialRange takes the source manager from
    // `rangeStart`.
    r.location = r.rangeStart = r.rangeEnd = UniversalLocation(at, &sm);
    currentLint().contextManager().specialSuppressionsForFile(sm).pending.push_back(std::move(r));
  }
}

void resolveSpecialSuppressionTable(SpecialSuppressionTable &table, clang::ASTContext &context) {
  // A second run would replace the resolved records with whatever was pending, so a table may be
  // resolved only once.
  TRVX_CHECK(!table.resolved);
  std::vector<SpecialSuppression> records = std::move(table.pending);
  table.pending.clear();
  bool needExpressions = false, needRanges = false;
  for (SpecialSuppression &r : records) {
    // Enclosing-expression records need the expressions as well, because those that find no
    // enclosing one fall back to the next expression below.
    needExpressions |= r.kind == NextExpression || r.kind == EnclosingExpression;
    needRanges |= r.kind == NextDeclaration;
    initialRange(r);
  }
  // The walk bisects the records by location, so they must be sorted before it starts.
  std::stable_sort(records.begin(), records.end(), locatedBefore);

  const clang::SourceManager &sm = context.getSourceManager();
  auto before = [&](clang::SourceLocation a, clang::SourceLocation b) {
    return sm.isBeforeInTranslationUnit(a, b);
  };
  std::vector<ExpressionBounds> expressions;
  std::vector<clang::SourceRange> nodeRanges;
  // The walk only serves the records: a unit without special suppressions skips it.
  if (!records.empty())
    SuppressionResolver(records, context, needExpressions ? &expressions : nullptr,
                        needRanges ? &nodeRanges : nullptr)
        .run();

  // No expression encloses the comment, so the record takes the following one instead.
  // `fromEnclosing` remembers this, because such a record wants the widest expression at that
  // place, not the narrowest.
  for (SpecialSuppression &r : records)
    if (r.kind == EnclosingExpression && !r.resolved) {
      r.kind = NextExpression;
      r.fromEnclosing = true;
    }

  // The "next" kinds take the first expression or node that begins after the comment.
  // The few records are sorted by location; each candidate is filed under the last
  // record it begins after, and a pass from the last record back hands the best on.
  std::vector<size_t> expressionQueries, declarationQueries;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind == NextExpression)
      expressionQueries.push_back(i);
    else if (records[i].kind == NextDeclaration)
      declarationQueries.push_back(i);
  }
  auto byLocation = [&](std::vector<size_t> &queries) {
    std::stable_sort(queries.begin(), queries.end(), [&](size_t a, size_t b) {
      return before(records[a].location.location(), records[b].location.location());
    });
  };
  // How many of the sorted records a candidate beginning at `begin` follows.
  auto followed = [&](const std::vector<size_t> &queries, clang::SourceLocation begin) {
    // With records at 10, 40 and 80, a candidate beginning at 50 follows two and is filed in slot
    // 1. One that begins exactly at a record's location does not follow that record.
    return size_t(std::partition_point(queries.begin(), queries.end(),
                                       [&](size_t q) {
                                         return before(records[q].location.location(), begin);
                                       }) -
                  queries.begin());
  };

  if (!declarationQueries.empty()) {
    byLocation(declarationQueries);
    // Earliest begin, then the widest, then the first met.
    auto better = [&](size_t i, size_t j) {
      clang::SourceRange a = nodeRanges[i], b = nodeRanges[j];
      if (before(a.getBegin(), b.getBegin()))
        return true;
      if (before(b.getBegin(), a.getBegin()))
        return false;
      if (before(b.getEnd(), a.getEnd()))
        return true;
      if (before(a.getEnd(), b.getEnd()))
        return false;
      return i < j;
    };
    // One past the last index stands for "no candidate yet".
    const size_t none = nodeRanges.size();
    std::vector<size_t> best(declarationQueries.size(), none);
    auto offer = [&](size_t &slot, size_t candidate) {
      if (candidate != none && (slot == none || better(candidate, slot)))
        slot = candidate;
    };
    // A count of 0 means that no record precedes the node, so it can serve none.
    for (size_t i = 0; i < nodeRanges.size(); ++i)
      if (size_t n = followed(declarationQueries, nodeRanges[i].getBegin()))
        offer(best[n - 1], i);
    // Going backwards, each slot also receives the best of the slots after it. With records at 10,
    // 40 and 80 and nodes at 50 and 90, the slots go from none, 50, 90 to 50, 50, 90.
    for (size_t q = declarationQueries.size(); q-- > 0;) {
      if (q + 1 < declarationQueries.size())
        offer(best[q], best[q + 1]);
      // Without a node after the comment, the record keeps its empty range at the end of the file.
      if (best[q] == none)
        continue;
      SpecialSuppression &r = records[declarationQueries[q]];
      r.rangeStart = UniversalLocation(nodeRanges[best[q]].getBegin(), &sm);
      r.rangeEnd = UniversalLocation(nodeRanges[best[q]].getEnd(), &sm);
      r.resolved = true;
    }
  }

  if (!expressionQueries.empty()) {
    byLocation(expressionQueries);
    // Among expressions of equal begin: the narrower first, then by address.
    auto narrower = [&](const ExpressionBounds &a, const ExpressionBounds &b) {
      if (before(a.end, b.end))
        return true;
      if (before(b.end, a.end))
        return false;
      return a.expr < b.expr;
    };
    // The first expression by begin, and the last of the same begin (for the records
    // that fell back from the enclosing expression).
    struct Best {
      // For `a + b;` after the comment, both `a` and `a + b` begin at the same place: `first`
      // becomes `a` and `last` becomes `a + b`. The pointers stay valid because `expressions` no
      // longer grows.
      const ExpressionBounds *first = nullptr, *last = nullptr;
    };
    // Joins two slots: the earlier begin replaces the other outright, and at an equal begin the
    // narrowest and the widest are chosen separately.
    auto merge = [&](Best &into, const Best &from) {
      if (!from.first)
        return;
      if (!into.first || before(from.first->begin, into.first->begin)) {
        into = from;
        return;
      }
      if (before(into.first->begin, from.first->begin))
        return;
      if (narrower(*from.first, *into.first))
        into.first = from.first;
      if (narrower(*into.last, *from.last))
        into.last = from.last;
    };
    std::vector<Best> best(expressionQueries.size());
    for (const ExpressionBounds &e : expressions)
      if (size_t n = followed(expressionQueries, e.begin))
        merge(best[n - 1], Best{&e, &e});
    for (size_t q = expressionQueries.size(); q-- > 0;) {
      if (q + 1 < expressionQueries.size())
        merge(best[q], best[q + 1]);
      if (!best[q].first)
        continue;
      SpecialSuppression &r = records[expressionQueries[q]];
      const ExpressionBounds &e = r.fromEnclosing ? *best[q].last : *best[q].first;
      r.rangeStart = UniversalLocation(e.begin, &sm);
      r.rangeEnd = UniversalLocation(e.end, &sm);
      r.resolved = true;
    }
  }

  if (currentContext().flag(Flag::dbg_c) > 0) {
    llvm::raw_ostream &os = threadErrs();
    for (const SpecialSuppression &r : records) {
      os << "special suppression (" << specialSuppressionKindName(r.kind) << ") from ";
      r.rangeStart.dump();
      os << " to ";
      r.rangeEnd.dump();
      os << "\n";
    }
  }

  table.suppressions = std::move(records);
  size_t n = table.suppressions.size();
  // Both vectors hold indexes into `suppressions`, one ordered by range start and one by range
  // end, so a query can bisect each. The order among equal keys does not matter, as the query
  // sorts the indexes again.
  table.byStart.resize(n);
  table.byEnd.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    table.byStart[i] = table.byEnd[i] = i;
  const std::vector<SpecialSuppression> &s = table.suppressions;
  std::sort(table.byStart.begin(), table.byStart.end(),
            [&](uint32_t a, uint32_t b) { return s[a].rangeStart.isBefore(s[b].rangeStart); });
  std::sort(table.byEnd.begin(), table.byEnd.end(),
            [&](uint32_t a, uint32_t b) { return s[a].rangeEnd.isBefore(s[b].rangeEnd); });
  table.resolved = true;
}

// The records whose range includes `at`, both bounds counted, as ascending indexes. The result
// lives in a buffer of the thread and is overwritten by the next call there, so a caller must not
// keep the reference.
const std::vector<uint32_t> &activeSpecialSuppressions(const SpecialSuppressionTable &table,
                                                       const UniversalLocation &at) {
  thread_local std::vector<uint32_t> starts, ends, result;
  starts.clear();
  ends.clear();
  result.clear();
  const std::vector<SpecialSuppression> &s = table.suppressions;
  if (s.empty())
    return result;
  // With ranges A 10-40, B 20-30 and C 35-60 and a query at 32, this step takes A and B as
  // started, the next takes A and C as not yet ended, and the intersection leaves A.
  auto startEnd = std::partition_point(table.byStart.begin(), table.byStart.end(),
                                       [&](uint32_t i) { return !at.isBefore(s[i].rangeStart); });
  starts.assign(table.byStart.begin(), startEnd);
  auto endBegin = std::partition_point(table.byEnd.begin(), table.byEnd.end(),
                                       [&](uint32_t i) { return s[i].rangeEnd.isBefore(at); });
  ends.assign(endBegin, table.byEnd.end());
  // The intersection needs both lists in index order, whereas they come out ordered by location.
  std::sort(starts.begin(), starts.end());
  std::sort(ends.begin(), ends.end());
  std::set_intersection(starts.begin(), starts.end(), ends.begin(), ends.end(),
                        std::back_inserter(result));
  return result;
}

// Function-body records move the returned balance, down for a suppressing and up for an enabling
// one; the other kinds set `suppressed`. That flag is never cleared here, so the caller must
// initialise it.
int specialSuppressionCount(const SpecialSuppressionTable &table, unsigned number,
                            const UniversalLocation &at, bool &suppressed) {
  int count = 0;
  if (table.suppressions.empty())
    return count;
  for (uint32_t i : activeSpecialSuppressions(table, at)) {
    const SpecialSuppression &r = table.suppressions[i];
    if (!r.messages.contains(number))
      continue;
    switch (r.kind) {
    case FunctionBodySuppress:
      --count;
      break;
    case FunctionBodyEnable:
      ++count;
      break;
    case EnclosingExpression:
      // An enclosing-expression record that was not resolved may still have the file-wide starting
      // range, so it must not silence anything.
      if (!r.resolved)
        break;
      suppressed = true;
      break;
    case LineSuppression:
    case NextExpression:
    case NextDeclaration:
    case EnclosingDeclaration:
    case FallThrough:
      suppressed = true;
      break;
    default:
      reportInternalError(__FILE__, __LINE__);
    }
  }
  return count;
}

} // namespace tarvex

namespace tarvex {

namespace {

/// Raw tokens of one file from an offset on; enough of the language to find brackets,
/// semicolons and words.
class TokenReader {
public:
  // The offset is capped at the buffer size, so a position past the end reads as end of file.
  TokenReader(const clang::SourceManager &sm, clang::FileID file, unsigned offset)
      : sm_(sm), buffer_(sm.getBufferData(file)),
        lexer_(sm.getLocForStartOfFile(file), languageOptions(), buffer_.begin(),
               buffer_.begin() + std::min<size_t>(offset, buffer_.size()), buffer_.end()) {}

  /// The next token; false at the end of the file.
  bool next(clang::Token &token) {
    lexer_.LexFromRawLexer(token);
    return !token.is(clang::tok::eof);
  }
  unsigned begin(const clang::Token &token) const { return sm_.getFileOffset(token.getLocation()); }
  unsigned end(const clang::Token &token) const { return begin(token) + token.getLength(); }
  static bool isWord(const clang::Token &token, llvm::StringRef word) {
    // The raw lexer does not recognise keywords: `else` and `sizeof` arrive as raw identifiers and
    // are compared by spelling.
    return token.is(clang::tok::raw_identifier) && token.getRawIdentifier() == word;
  }

private:
  // Built once and the same for every file. Line comments are switched on so that the lexer skips
  // `//` text instead of returning its words as tokens.
  static const clang::LangOptions &languageOptions() {
    static const clang::LangOptions options = [] {
      clang::LangOptions o;
      o.CPlusPlus = true;
      o.LineComment = true;
      return o;
    }();
    return options;
  }
  const clang::SourceManager &sm_;
  // Must stay declared before `lexer_`, whose initialiser reads it.
  llvm::StringRef buffer_;
  clang::Lexer lexer_;
};

bool opens(const clang::Token &t) { return t.isOneOf(clang::tok::l_paren, clang::tok::l_square, clang::tok::l_brace); }
bool closes(const clang::Token &t) { return t.isOneOf(clang::tok::r_paren, clang::tok::r_square, clang::tok::r_brace); }

/// The end of the bracketed group that `open` starts.
unsigned groupEnd(TokenReader &reader, const clang::Token &open) {
  // Bracket kinds are counted together, not matched with each other: `(a[1])` goes 1, 2, 1, 0. If
  // the file ends first, the end of the last token is returned.
  int depth = 1;
  clang::Token t;
  unsigned end = reader.end(open);
  while (depth > 0 && reader.next(t)) {
    depth += opens(t) ? 1 : closes(t) ? -1 : 0;
    end = reader.end(t);
  }
  return end;
}

/// The shortest expression that begins with `first`: a prefix operator with its operand,
/// a parenthesised group, or one token.
unsigned operandEnd(TokenReader &reader, const clang::Token &first) {
  using namespace clang::tok;
  // `-*p + 1` ends after `p` and `!(a && b)` after the closing parenthesis, while `f(x)` ends
  // after `f`, as only one token is taken.
  clang::Token t = first;
  while (t.isOneOf(star, amp, minus, plus, exclaim, tilde, plusplus, minusminus) ||
         TokenReader::isWord(t, "sizeof")) {
    if (!reader.next(t))
      return reader.end(first);
  }
  return t.is(l_paren) ? groupEnd(reader, t) : reader.end(t);
}

/// The statement or declaration that begins with `first`: up to its ';' or the brace
/// that closes its body, an "else" part included.
unsigned statementEnd(TokenReader &reader, const clang::Token &first) {
  // In `if (x) { a(); } else b(); c();` the scan goes on past the brace because `else` follows,
  // and ends after `b();`. Semicolons inside the parentheses of a `for` are at depth 1 and end
  // nothing.
  clang::Token t = first;
  int depth = 0;
  unsigned end = reader.end(first);
  do {
    if (opens(t)) {
      ++depth;
    } else if (closes(t) && --depth < 0) {
      // This bracket closes a group opened before `first`, so the statement ends with the token in
      // front of it.
      return end;
    }
    end = reader.end(t);
    if (depth == 0 && t.isOneOf(clang::tok::semi, clang::tok::r_brace)) {
      clang::Token after;
      if (!reader.next(after) || !TokenReader::isWord(after, "else"))
        return end;
      t = after;
      end = reader.end(t);
    }
  } while (reader.next(t));
  return end;
}

/// Works out the provisional reach of an expression or declaration record.
void provisionalReach(SpecialSuppression &r, const clang::SourceManager &sm, ProvisionalScan &scan) {
  // Marked first, so that a record whose reach cannot be worked out is not tried again.
  // `provisionalFile` is set only once both bounds are known.
  r.provisionalDone = true;
  clang::SourceLocation at = r.location.location();
  if (at.isInvalid())
    return;
  at = sm.getExpansionLoc(at);
  auto [file, offset] = sm.getDecomposedLoc(at);
  bool invalid = false;
  sm.getBufferData(file, &invalid);
  if (invalid)
    return;
  clang::Token t;
  if (r.kind == NextExpression || r.kind == NextDeclaration) {
    // From the comment on: the raw lexer passes over the comment itself.
    TokenReader reader(sm, file, offset);
    if (!reader.next(t))
      return;
    r.provisionalBegin = reader.begin(t);
    r.provisionalEnd = r.kind == NextExpression ? operandEnd(reader, t) : statementEnd(reader, t);
    r.provisionalFile = file;
    return;
  }
  // The enclosing kinds: the open braces and the start of the current statement at the
  // comment, read on from where the last comment of the file left off.
  if (scan.file != file || offset < scan.offset) {
    // The saved scan can only be continued forwards in the same file; for another file or an
    // earlier comment it starts again from offset 0.
    scan = ProvisionalScan();
    scan.file = file;
  }
  {
    TokenReader prefix(sm, file, scan.offset);
    // The token at or past the comment ends the loop without moving `scan.offset`, so the next
    // scan reads it again and no brace is lost.
    while (prefix.next(t) && prefix.begin(t) < offset) {
      if (t.is(clang::tok::l_brace)) {
        scan.braces.push_back(prefix.begin(t));
        scan.statementStart = prefix.end(t);
      } else if (t.is(clang::tok::r_brace)) {
        scan.statementStart = prefix.end(t);
        // A closing brace without an open one leaves the stack as it is.
        if (!scan.braces.empty())
          scan.braces.pop_back();
      } else if (t.is(clang::tok::semi)) {
        scan.statementStart = prefix.end(t);
      }
      scan.offset = prefix.end(t);
    }
  }
  TokenReader reader(sm, file, offset);
  reader.next(t);
  const unsigned statementStart = scan.statementStart;
  const std::vector<unsigned> &braces = scan.braces;
  if (r.kind == EnclosingExpression) {
    // To the next ';' or brace.
    unsigned end = offset;
    do {
      end = reader.end(t);
    } while (!t.isOneOf(clang::tok::semi, clang::tok::l_brace, clang::tok::r_brace, clang::tok::eof) &&
             reader.next(t));
    r.provisionalBegin = statementStart;
    r.provisionalEnd = end;
  } else {
    // No brace is open at the comment, so the record gets no provisional reach.
    if (braces.empty())
      return;
    // To the brace that closes the innermost open one.
    int depth = 1;
    unsigned end = reader.end(t);
    // The token already read is examined before the next one, since it may itself be the closing
    // brace. Inner braces raise and lower the depth and so do not end the search.
    for (; !t.is(clang::tok::eof); reader.next(t)) {
      depth += t.is(clang::tok::l_brace) ? 1 : t.is(clang::tok::r_brace) ? -1 : 0;
      end = reader.end(t);
      if (depth == 0)
        break;
    }
    r.provisionalBegin = braces.back();
    r.provisionalEnd = end;
  }
  r.provisionalFile = file;
}

} // namespace

// Answers for records that have no syntax tree yet, so the reach is an estimate from tokens and
// may differ from the range found on resolving.
bool pendingSpecialSuppressionCovers(SpecialSuppressionTable &table, unsigned number,
                                     const clang::SourceManager &sm, clang::SourceLocation at) {
  if (at.isInvalid())
    return false;
  auto [file, offset] = sm.getDecomposedLoc(sm.getExpansionLoc(at));
  for (SpecialSuppression &r : table.pending) {
    // The comparison relies on the four expression and declaration kinds having consecutive
    // values. File offsets mean nothing across source managers, so records of another one are
    // skipped.
    if (r.kind < NextExpression || r.kind > EnclosingDeclaration || !r.messages.contains(number) ||
        r.location.isEmpty() || &r.location.sourceManager() != &sm)
      continue;
    // The reach is worked out at the first question and kept. The scan state belongs to the table,
    // so that enclosing records in file order share one pass over the text.
    if (!r.provisionalDone)
      provisionalReach(r, sm, table.provisionalScan);
    // The end is exclusive: a reach of 6 to 19 covers offsets 6 to 18.
    if (r.provisionalFile == file && r.provisionalBegin <= offset && offset < r.provisionalEnd)
      return true;
  }
  return false;
}

} // namespace tarvex
