// The syntax-tree walk of a module: the AST consumer, and the one recursive visitor of
// the program, which walks each translation unit once, selects the option context of
// every declaration and statement, keeps the state the checks share and calls every
// check slot of each node in the order of the check tables.
#include "ast/LintASTConsumer.h"

#include "ast/CheckRegistry.h"
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/ExternalRegistry.h"
#include "ast/GlobalData.h"
#include "ast/InitializerCycles.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementTraversal.h"
#include "ast/WalkExtensions.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/RunServices.h"
#include "diag/IssueDecision.h"
#include "core/ThreadState.h"
#include "contexts/LibraryRegions.h"
#include "contexts/QuietUnits.h"
#include "frontend/LintFrontendAction.h"
#include "frontend/SourceRewriting.h"
#include "hooks/LintHookManager.h"
#include "metrics/FunctionMetrics.h"
#include "metrics/MetricData.h"
#include "metrics/MetricLimits.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/CrossModuleMacros.h"
#include "ta/GlobalImp.h"

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"

#include <array>

namespace tarvex {

namespace {

/// What the walk keeps on its own stacks and counters for a statement while its subtree is
/// walked: most statements take part in none of it, and are told apart by one switch.
enum WalkRole : uint8_t {
  kLoopOrSwitch = 1 << 0, // while, do, for, switch: a loop-exit frame
  kWhileLoop = 1 << 1,    // a clash scope
  kForLoop = 1 << 2,      // the for-loop scope
  kCall = 1 << 3,         // the callee stack
  kLambda = 1 << 4,       // the lambda depth
  kAsm = 1 << 5,          // the asm statements on the path
  kSizeof = 1 << 6,       // the sizeof operators on the path
  kTypeid = 1 << 7,       // the typeid operators on the path
};

/// Declarations that stand on the instantiation stack while they are traversed (none in C,
/// which has no templates: the walk does not ask there).
bool isInstantiatedDeclaration(const clang::Decl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    return f->getTemplateInstantiationPattern() != nullptr;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    return v->getTemplateInstantiationPattern() != nullptr;
  if (llvm::isa<clang::ClassTemplateSpecializationDecl>(d))
    return true;
  if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(d))
    return r->getTemplateInstantiationPattern() != nullptr;
  return false;
}

/// The hook of each statement class's base class (the statement hook's for the classes
/// derived from the statement class directly); other hooks have none.
constexpr std::array<Hook, kHookCount> baseHooks() {
  std::array<Hook, kHookCount> base{};
  for (Hook &h : base)
    h = Hook::Count;
#define STMT(CLASS, BASE) base[static_cast<size_t>(Hook::CLASS)] = Hook::BASE;
#define ABSTRACT_STMT(S) S
#include "clang/AST/StmtNodes.inc"
  return base;
}
constexpr std::array<Hook, kHookCount> kBaseHooks = baseHooks();

/// The hook of each concrete statement class, by `Stmt::StmtClass` (`Hook::Count` for none).
constexpr size_t kStatementClassCount = clang::Stmt::lastStmtConstant + 1;
constexpr std::array<Hook, kStatementClassCount> statementClassHooks() {
  std::array<Hook, kStatementClassCount> hooks{};
  for (Hook &h : hooks)
    h = Hook::Count;
#define STMT(CLASS, BASE) hooks[clang::Stmt::CLASS##Class] = Hook::CLASS;
#define ABSTRACT_STMT(S)
#include "clang/AST/StmtNodes.inc"
  return hooks;
}
constexpr std::array<Hook, kStatementClassCount> kStatementClassHooks = statementClassHooks();

/// The walk roles of each statement class (a sizeof operator's are its kind's).
constexpr std::array<uint8_t, kStatementClassCount> walkRolesByClass() {
  std::array<uint8_t, kStatementClassCount> roles{};
  roles[clang::Stmt::WhileStmtClass] = kLoopOrSwitch | kWhileLoop;
  roles[clang::Stmt::ForStmtClass] = kLoopOrSwitch | kForLoop;
  roles[clang::Stmt::DoStmtClass] = kLoopOrSwitch;
  roles[clang::Stmt::SwitchStmtClass] = kLoopOrSwitch;
  roles[clang::Stmt::LambdaExprClass] = kLambda;
  roles[clang::Stmt::CXXTypeidExprClass] = kTypeid;
  for (size_t c = clang::Stmt::firstCallExprConstant; c <= clang::Stmt::lastCallExprConstant; ++c)
    roles[c] = kCall;
  for (size_t c = clang::Stmt::firstAsmStmtConstant; c <= clang::Stmt::lastAsmStmtConstant; ++c)
    roles[c] = kAsm;
  return roles;
}
constexpr std::array<uint8_t, kStatementClassCount> kWalkRolesByClass = walkRolesByClass();

/// The statement classes that take part in the loop-exit frames (`noteLoopExits`): a
/// `break`, a `goto` and a label; every other statement is passed over by its class alone.
constexpr std::array<bool, kStatementClassCount> loopExitClasses() {
  std::array<bool, kStatementClassCount> classes{};
  classes[clang::Stmt::BreakStmtClass] = true;
  classes[clang::Stmt::GotoStmtClass] = true;
  classes[clang::Stmt::LabelStmtClass] = true;
  return classes;
}
constexpr std::array<bool, kStatementClassCount> kLoopExitClasses = loopExitClasses();

uint8_t walkRolesOf(const clang::Stmt *s) {
  if (const auto *trait = llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(s))
    return trait->getKind() == clang::UETT_SizeOf ? kSizeof : 0;
  return kWalkRolesByClass[s->getStmtClass()];
}

class LintASTVisitor : public clang::RecursiveASTVisitor<LintASTVisitor> {
  using Base = clang::RecursiveASTVisitor<LintASTVisitor>;

public:
  LintASTVisitor(clang::CompilerInstance &instance, bool firstPass, bool wrapUpRun, bool keysNoted)
      : analyzer(instance), registry_(CheckRegistry::instance()),
        slots_(registry_.slots().data()), firstPass_(firstPass), wrapUpRun_(wrapUpRun),
        keysForWrapUp_(wrapUpRun || (firstPass && unitKeptForWrapUp())),
        notesKeys_(keysForWrapUp_ && !keysNoted),
        metricEntities_(metricEntitiesWanted(firstPass)),
        metricDecls_(keysForWrapUp_ || (firstPass && runConfig().unitCheck)),
        hooks_(hookManager()), contexts_(currentLint().contextManager()),
        hookEventsPossible_(firstPass && (hooks_.hasActions() || !noRegionTracesHooks(instance.getSourceManager()))),
        quietUnit_(firstPass && walkChecksShowNothingInUnit(instance.getSourceManager())),
        quietRows_(firstPass && !quietUnit_ ? quietLocatedRows(instance.getSourceManager()) : SlotMask()),
        cplusplus_(instance.getLangOpts().CPlusPlus) {}

  LintASTAnalyzer analyzer;

  /// Calls the enabled slots of hook H for `node`, in rank order. (Statements are visited
  /// by `visitStatement`.)
  template <Hook H> void dispatch(HookNodeT<H> node) {
    // Structured-binding declarations skip the variable hook altogether.
    if constexpr (H == Hook::VarDecl)
      if (llvm::isa<clang::DecompositionDecl>(node))
        return;
    const size_t h = static_cast<size_t>(H);
    if (auditSlots_) {
      for (uint32_t k = enabled_.start[h], end = enabled_.start[h + 1]; k < end; ++k)
        callAudited(enabled_.index[k], enabled_.functions[k], node);
      return;
    }
    const auto *const functions = enabled_.functions.data();
    for (uint32_t k = enabled_.start[h], end = enabled_.start[h + 1]; k < end; ++k)
      functions[k](analyzer, node);
  }

  /// Calls slot `index` (`function`) for `node` under the audit of the slots' message lists.
  void callAudited(uint32_t index, void (*function)(LintASTAnalyzer &, const void *), const void *node) {
    const CheckSlot &slot = slots_[index];
    const bool audited = slot.kind == SlotKind::Gated || slot.kind == SlotKind::Located;
    analyzer.auditedSlot = audited ? &slot : nullptr;
    function(analyzer, node);
    analyzer.auditedSlot = nullptr;
  }

  /// Calls the enabled slots of statement `s`: those of the statement hook, then those of
  /// each class from the statement's base classes down to its own, in rank order within
  /// each hook, from the one list of its class. An operand (`isOperandOnWalk`), the
  /// commonest node by far, leaves out the statement checks. Every statement class derives
  /// from the statement class alone, so one address serves the slots of every level.
  [[gnu::always_inline]] void visitStatement(clang::Stmt *s) {
    if (hookEventsWanted())
      raiseNodeHookEvent(nullptr, s);
    const ClassSlots *found = &enabled_.classSlots[s->getStmtClass()];
    if (found->byKind)
      found = &kindSlots(s);
    const ClassSlots &lists = *found;
    const SlotRange list = lists.hasStatementChecks && isOperandOnWalk(s) ? lists.operand : lists.all;
    const auto *const functions = enabled_.statementFunctions.data();
    if (librarySizeof_ && s != librarySizeof_) [[unlikely]] {
      visitRecordersOnly(list.begin, list.end, s);
      return;
    }
    if (auditSlots_) {
      for (uint32_t k = list.begin; k < list.end; ++k)
        callAudited(enabled_.statementSlotIndex[k], functions[k], s);
      return;
    }
    for (uint32_t k = list.begin; k < list.end; ++k)
      functions[k](analyzer, s);
  }

  /// The slots from `begin` to `end` of the statement lists that issue nothing, for `s` in the operand of `librarySizeof_`:
  /// the operand that a library macro's sizeof takes from one of its arguments is not
  /// evaluated, and the macro evaluates the argument elsewhere when it evaluates it at all
  /// (glibc's assert tests it in an if as well), but its names are still used.
  [[gnu::noinline]] void visitRecordersOnly(uint32_t begin, uint32_t end, clang::Stmt *s) {
    const auto *const functions = enabled_.statementFunctions.data();
    for (uint32_t k = begin; k < end; ++k)
      if (slots_[enabled_.statementSlotIndex[k]].messageCount == 0)
        functions[k](analyzer, s);
  }

  /// `visitStatement` for the traversal functions of the base class, which are many: the
  /// walk's own loop has it in line.
  [[gnu::noinline]] void visitStatementOutOfLine(clang::Stmt *s) { visitStatement(s); }

  /// Whether `s`, being visited, is an operand: the statement above it on the walk is an
  /// expression (the test the statement checks make first).
  bool isOperandOnWalk(const clang::Stmt *s) const {
    const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
    return path.size() >= 2 && path.back() == s && llvm::isa_and_nonnull<clang::Expr>(path[path.size() - 2]);
  }

  /// Selects the option context of `loc` and, when the context in force changed (another
  /// region, or its message state was edited), recomputes the enabled slots.
  void selectContext(clang::SourceLocation loc) {
    // Most nodes begin where the node above them does (the implicit nodes over a name, the
    // left operands of a chain): the context selected for that location is still the one
    // in force unless a message at another location selected another since. The regions
    // of the unit are fixed before the walk.
    LintContext *context = &currentContext();
    if (loc != selectedLocation_ || context != selectedContext_ || context->flag(Flag::dbg_C) >= 2)
      context = &selectContextOfLocation(loc, *analyzer.sourceManager);
    selectedLocation_ = loc;
    selectedContext_ = context;
    refreshEnabledSlots(*context);
  }

  /// Recomputes the enabled slots when the context in force changed (another region, or its
  /// message state was edited).
  void refreshEnabledSlots(LintContext &context) {
    if (&context == maskContext_ && context.suppressions().potentiallyActiveValid &&
        context.flag(Flag::dbg_g) == maskGateFlag_)
      return;
    enableSlotsOf(context);
  }

  /// The enabled slots of `context`, which is not the one they were last made for (kept out
  /// of line: the test above comes up for every node).
  [[gnu::noinline]] void enableSlotsOf(LintContext &context) {
    // A later pass enables the every-pass recorders alone, whatever the context.
    if (firstPass_ || !enabled_.listed)
      useEnabledSlots(computeSlotMask(registry_, context, firstPass_, quietUnit_,
                                      firstPass_ && !quietUnit_ ? &quietRows_ : nullptr));
    // The gate's set of potentially active messages is computed on first use; compute it
    // now so that the test above holds until the context changes.
    canIssueAnyMessage(context, nullptr, 0);
    maskContext_ = &context;
    maskGateFlag_ = context.flag(Flag::dbg_g);
  }

  void walkUnit(clang::TranslationUnitDecl *unit) {
    selectContext(unit->getLocation());
    // Made for the unit's whole walk: a later walk lists its slots once, whatever the context.
    declarationsUnread_ = wrapUpRun_ && !firstPass_ && enabled_.listed && enabled_.mask.count() == 0 &&
                          contexts_.everyRegionOfUnit(*analyzer.sourceManager,
                                                      [](const LintContext &c) { return c.flag(Flag::dbg_C) < 2; });
    dispatch<Hook::UnitBegin>(unit);
    metricEntityDecls().clear();
    TraverseDecl(unit);
    if (firstPass_)
      walkInstantiations();
  }

  /// Value tracking of template instantiations. The traversal passes over them (their
  /// code is the template's, walked once), so every instantiated function with a body is
  /// walked here, once, after the unit, in the option context of its location: the
  /// specializations of each function template and the members of each class template
  /// specialization, nested classes and member templates included. The fields of those
  /// classes, and of the classes that instantiated functions declare locally, reach the
  /// slots of the instantiated-field event here, once per class.
  void walkInstantiations() {
    llvm::SmallPtrSet<const clang::Decl *, 32> seen;
    std::vector<const clang::Decl *> work(templates_.rbegin(), templates_.rend());
    while (!work.empty()) {
      const clang::Decl *d = work.back();
      work.pop_back();
      if (!seen.insert(d->getCanonicalDecl()).second)
        continue;
      if (const auto *ft = llvm::dyn_cast<clang::FunctionTemplateDecl>(d)) {
        for (clang::FunctionDecl *f : ft->specializations())
          walkInstantiatedFunction(f);
      } else if (const auto *ct = llvm::dyn_cast<clang::ClassTemplateDecl>(d)) {
        for (clang::ClassTemplateSpecializationDecl *spec : ct->specializations())
          if (clang::isTemplateInstantiation(spec->getSpecializationKind()))
            work.push_back(spec);
      } else if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(d)) {
        const clang::CXXRecordDecl *definition = r->getDefinition();
        if (!definition)
          continue;
        bool instantiatedClass = definition->getTemplateInstantiationPattern() != nullptr;
        for (const clang::Decl *member : definition->decls()) {
          if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(member))
            walkInstantiatedFunction(f);
          else if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(member)) {
            if (instantiatedClass)
              walkInstantiatedField(definition, field);
          } else if (llvm::isa<clang::FunctionTemplateDecl, clang::ClassTemplateDecl>(member))
            work.push_back(member);
          else if (const auto *nested = llvm::dyn_cast<clang::CXXRecordDecl>(member);
                   nested && !nested->isInjectedClassName())
            work.push_back(nested);
        }
      }
    }
    templates_.clear();
  }

  void walkInstantiatedField(const clang::CXXRecordDecl *owner, const clang::FieldDecl *field) {
    if (!registry_.hasSlots(Hook::InstantiatedField))
      return;
    selectContext(field->getLocation());
    analyzer.instantiationStack.push_back(owner);
    dispatch<Hook::InstantiatedField>(field);
    analyzer.instantiationStack.pop_back();
  }

  void walkInstantiatedFunction(const clang::FunctionDecl *f) {
    if (!f->isTemplateInstantiation() || !f->doesThisDeclarationHaveABody() ||
        f->isLateTemplateParsed())
      return;
    selectContext(f->getLocation());
    analyzer.instantiationStack.push_back(f);
    analyzer.enterFunction(f);
    dispatch<Hook::InstantiatedFunction>(f);
    runValueTracking(analyzer, f);
    walkLocalClassFields(f);
    analyzer.leaveFunction();
    analyzer.instantiationStack.pop_back();
  }

  /// The fields of the classes an instantiated function declares locally, nested classes
  /// included: they were instantiated with the body, which the traversal passes over.
  /// Their member functions are not walked (the template's own are, once).
  void walkLocalClassFields(const clang::DeclContext *context) {
    for (const clang::Decl *d : context->decls()) {
      const auto *local = llvm::dyn_cast<clang::CXXRecordDecl>(d);
      if (!local || local->isInjectedClassName() || !local->isThisDeclarationADefinition() ||
          local->isLambda() || !local->getTemplateInstantiationPattern())
        continue;
      for (const clang::FieldDecl *field : local->fields())
        walkInstantiatedField(local, field);
      walkLocalClassFields(local);
    }
  }

  /// The module wrap-up: the unit's end-of-module checks.
  void moduleWrapUp(clang::TranslationUnitDecl *unit) {
    reportRunProgress("--- Module Wrap-up\n", 0, ProgressKind::Module);
    raiseModuleWrapUpEvent(*analyzer.sourceManager);
    selectContext(unit->getLocation());
    dispatch<Hook::UnitEnd>(unit);
    analyzer.decltypeOperands.clear();
  }

  // --- traversal -------------------------------------------------------------------------

  bool TraverseDecl(clang::Decl *d) {
    if (!d)
      return true;
    if (llvm::isa<clang::BindingDecl>(d) && analyzer.decompositionStack.empty())
      return true;
    // A declaration inside a block that skips the selection lies in the block's source too.
    if (!selectionSettled() && !selectionUnread(d))
      selectContext(d->getLocation());
    bool resume = firstPass_ && !queries_.empty() && !d->isImplicit() && queriesAllowed() &&
                  runAstQueries(analyzer, d, nullptr);

    auto *function = llvm::dyn_cast<clang::FunctionDecl>(d);
    if (function && function->isLateTemplateParsed())
      function = nullptr;
    bool unit = llvm::isa<clang::TranslationUnitDecl>(d);
    bool instantiated = cplusplus_ && isInstantiatedDeclaration(d);
    auto *decomposition = llvm::dyn_cast<clang::DecompositionDecl>(d);
    bool typedefName = llvm::isa<clang::TypedefNameDecl>(d);
    bool savedInsideTypedef = analyzer.insideTypedef;
    int savedAsmOnPath = analyzer.asmOnPath;
    analyzer.asmOnPath = 0;
    analyzer.walkPath.push_back(nullptr);
    analyzer.declarationPath.push_back(d);

    if (unit)
      pushClashScope(0);
    if (function)
      pushClashScope(1);
    if (instantiated)
      analyzer.instantiationStack.push_back(d);
    if (decomposition)
      analyzer.decompositionStack.push_back(decomposition);
    if (typedefName)
      analyzer.insideTypedef = true;
    if (function) {
      analyzer.enterFunction(function);
      if (function->isThisDeclarationADefinition())
        analyzer.clearLabelRecords();
      dispatch<Hook::FunctionBegin>(function);
    }

    if (firstPass_ && llvm::isa<clang::FunctionTemplateDecl, clang::ClassTemplateDecl>(d))
      templates_.push_back(d);
    // A kept unit notes which declarations lie in the bodies the wrap-up run would skip.
    bool skippedBody = keysForWrapUp_ && !wrapUpRun_ && function &&
                       function->doesThisDeclarationHaveABody() && wrapUpSkipsBody(function);
    if (skippedBody) {
      skippedBodies_.push_back(function->getBody());
      noteBodySkippedAtWrapUp(function);
    }

    bool ok = Base::TraverseDecl(d);

    if (skippedBody)
      skippedBodies_.pop_back();

    if (function) {
      dispatch<Hook::FunctionEnd>(function);
      if (function->doesThisDeclarationHaveABody()) {
        runValueTracking(analyzer, function);
        analyzer.forgetFunctionExpressionFacts();
      }
      analyzer.leaveFunction();
    }
    analyzer.insideTypedef = savedInsideTypedef;
    analyzer.asmOnPath = savedAsmOnPath;
    analyzer.walkPath.pop_back();
    analyzer.declarationPath.pop_back();
    if (decomposition)
      analyzer.decompositionStack.pop_back();
    if (instantiated)
      analyzer.instantiationStack.pop_back();
    if (function)
      popClashScope(1);
    if (unit)
      popClashScope(0);
    if (hookEventsWanted())
      raiseDeclarationEndEvent(d);
    if (resume)
      resumeAstQueries(analyzer, d, nullptr);
    return ok;
  }

  /// Whether the option context of `d` is read by nothing, so that `d` selects none: in the
  /// wrap-up's walk with no slot enabled (`declarationsUnread_`), a declaration outside
  /// every statement that is not a function with a body. A statement selects its own
  /// context, and the end of a body reads the last one selected in it (value tracking);
  /// the wrap-up checks after the walk select the context they read.
  bool selectionUnread(const clang::Decl *d) const {
    if (!declarationsUnread_)
      return false;
    const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
    if (llvm::any_of(llvm::reverse(path), [](const clang::Stmt *s) { return s != nullptr; }))
      return false;
    const auto *function = llvm::dyn_cast<clang::FunctionDecl>(d);
    return !function || !function->doesThisDeclarationHaveABody();
  }

  /// Selects the option context of statement `s` and answers where it begins. Inside a
  /// block whose whole source the region in force holds, no statement (nor declaration)
  /// can select another region: the selection is skipped while that region stays in force and the regions stay
  /// as they are (a traced selection is never skipped), and the beginning is not looked for
  /// (an invalid location).
  clang::SourceLocation selectStatementContext(clang::Stmt *s) {
    if (selectionSettled())
      return clang::SourceLocation();
    settledDepth_ = kNotSettled;
    const clang::SourceLocation begin = beginOfVisited(s);
    selectContext(begin);
    const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s);
    if (block && contexts_.current().flag(Flag::dbg_C) < 2 &&
        contexts_.regionInForceHoldsBetween(block->getLBracLoc(), block->getRBracLoc(), *analyzer.sourceManager)) {
      settledDepth_ = statementFrames_.size() + 1; // the block's own frame, pushed next
      settledLayout_ = contexts_.layout();
      settledContext_ = &contexts_.current();
    }
    return begin;
  }

  /// Whether the walk is inside a block that skips the selection of contexts
  /// (`selectStatementContext`), with its region still in force and the regions as they
  /// were; if so, the enabled slots are brought up to date as a selection would.
  bool selectionSettled() {
    LintContext &current = contexts_.current();
    if (settledDepth_ == kNotSettled || contexts_.layout() != settledLayout_ || &current != settledContext_ ||
        current.flag(Flag::dbg_C) >= 2)
      return false;
    refreshEnabledSlots(current);
    return true;
  }

  // Statements are walked by data recursion: a statement's children go on a queue instead
  // of the machine stack, so that an expression of any depth clang accepts (a flat chain of
  // 50,000 operators) is walked in constant stack. Every statement comes to
  // `dataTraverseStmtPre` before its subtree and to `dataTraverseStmtPost` after it; what
  // the pre-visit set up is kept on `statementFrames_` for the post-visit. The queue's loop
  // is the base class's, written here: a child met while its parent is traversed only joins
  // the queue, in line, and a statement whose traversal is its visit and its children
  // (`traversalShapeOf`), most statements, is visited and its children queued here
  // instead of through the base class's dispatch to the traversal function of its class.
  // The order of the visits is the base class's.
  bool TraverseStmt(clang::Stmt *s, DataRecursionQueue *queue = nullptr) {
    if (!s)
      return true;
    if (queue) {
      queue->push_back({s, false});
      return true;
    }
    llvm::SmallVector<llvm::PointerIntPair<clang::Stmt *, 1, bool>, 16> pending;
    pending.push_back({s, false});
    while (!pending.empty()) {
      clang::Stmt *current = pending.back().getPointer();
      if (!pending.back().getInt()) {
        dataTraverseStmtPre(current);
        const TraversalShape shape = traversalShapeOf(current);
        if (shape == TraversalShape::Dispatch) {
          pending.back().setInt(true);
          const size_t queued = pending.size();
          if (!dataTraverseNode(current, &pending))
            return false;
          std::reverse(pending.begin() + queued, pending.end());
          continue;
        }
        visitStatement(current);
        // A leaf queues nothing: its post-visit follows at once, as it would off the queue.
        if (shape != TraversalShape::Leaf) {
          pending.back().setInt(true);
          queueChildren(current, shape, pending);
          continue;
        }
      }
      pending.pop_back();
      dataTraverseStmtPost(current);
    }
    return true;
  }

  bool dataTraverseStmtPre(clang::Stmt *s) {
    StatementFrame frame;
    frame.begin = selectStatementContext(s);
    frame.resume = firstPass_ && !queries_.empty() && queriesAllowed() && runAstQueries(analyzer, nullptr, s);
    if (!skippedBodies_.empty() && s == skippedBodies_.back()) {
      frame.skippedBody = true;
      ++insideSkippedBody_;
    }
    if (hookEventsWanted())
      raiseStatementStartEvent(s);
    noteLoopExits(s);

    const uint8_t roles = walkRolesOf(s);
    frame.roles = roles;
    if (roles) {
      frame.loop = (roles & kLoopOrSwitch) && !analyzer.loopFrames.empty();
      if (frame.loop)
        analyzer.loopFrames.back().push_back(LoopFrame{s, {}, {}});
      if (roles & kWhileLoop)
        pushClashScope(2);
      if (roles & kForLoop)
        enterForLoopScope(analyzer, llvm::cast<clang::ForStmt>(s));
      if (roles & kCall)
        analyzer.calleeStack.push_back(llvm::cast<clang::CallExpr>(s));
      if (roles & kLambda)
        ++analyzer.lambdaDepth;
    }
    analyzer.walkPath.push_back(s);
    if (roles) {
      if ((roles & kSizeof) && !librarySizeof_ && isLibraryMacroSizeofOfArgument(s))
        librarySizeof_ = s;
      analyzer.asmOnPath += (roles & kAsm) != 0;
      analyzer.sizeofOnPath += (roles & kSizeof) != 0;
      analyzer.typeidOnPath += (roles & kTypeid) != 0;
    }
    statementFrames_.push_back(frame);
    return true;
  }

  bool dataTraverseStmtPost(clang::Stmt *s) {
    const StatementFrame frame = statementFrames_.back();
    statementFrames_.pop_back();
    if (statementFrames_.size() < settledDepth_)
      settledDepth_ = kNotSettled;
    analyzer.walkPath.pop_back();
    if (const uint8_t roles = frame.roles) {
      analyzer.asmOnPath -= (roles & kAsm) != 0;
      analyzer.sizeofOnPath -= (roles & kSizeof) != 0;
      analyzer.typeidOnPath -= (roles & kTypeid) != 0;
      if ((roles & kSizeof) && s == librarySizeof_)
        librarySizeof_ = nullptr;
      if (roles & kLambda)
        --analyzer.lambdaDepth;
      if (roles & kCall)
        analyzer.calleeStack.pop_back();
      if (roles & kForLoop)
        leaveForLoopScope(analyzer, llvm::cast<clang::ForStmt>(s));
      if (roles & kWhileLoop)
        popClashScope(2);
      if (frame.loop) {
        if (!llvm::isa<clang::SwitchStmt>(s))
          dispatch<Hook::LoopEnd>(s);
        analyzer.loopFrames.back().pop_back();
      }
    }
    if (frame.skippedBody)
      --insideSkippedBody_;
    if (hookEventsWanted())
      raiseStatementEndEvent(s);
    if (frame.resume)
      resumeAstQueries(analyzer, nullptr, s);
    return true;
  }

  bool TraverseConstantArrayTypeLoc(clang::ConstantArrayTypeLoc tl) {
    bool saved = analyzer.insideArrayBound;
    analyzer.insideArrayBound = true;
    bool ok = Base::TraverseConstantArrayTypeLoc(tl);
    analyzer.insideArrayBound = saved;
    return ok;
  }

  // --- visits: every node class reaches the slots of its hook ------------------------------

  bool VisitDecl(clang::Decl *d) {
    if (firstPass_) {
      if (hookEventsWanted())
        raiseNodeHookEvent(d, nullptr);
      recordLibraryState(d);
    }
    // The wrap-up keeps a representative declaration per cross-module key, from the
    // declarations its parse sees: none of a skipped function body.
    if (notesKeys_ && llvm::isa<clang::FunctionDecl, clang::VarDecl, clang::FieldDecl,
                                clang::RecordDecl, clang::EnumConstantDecl>(d)) {
      if (insideSkippedBody_ == 0)
        recordIntermoduleDeclaration(d);
      else
        noteBodyDeclaration(d);
    }
    if (metricEntities_)
      noteMetricEntity(d, firstPass_, metricDecls_ && insideSkippedBody_ == 0);
    dispatch<Hook::Decl>(d);
    return true;
  }
  bool VisitTypeLoc(clang::TypeLoc tl) {
    dispatch<Hook::TypeLoc>(&tl);
    return true;
  }

#define DECL(CLASS, BASE)                                                                        \
  bool Visit##CLASS##Decl(clang::CLASS##Decl *d) {                                             \
    dispatch<Hook::CLASS##Decl>(d);                                                            \
    return true;                                                                               \
  }
#define ABSTRACT_DECL(D) D
#include "clang/AST/DeclNodes.inc"
  // A statement is visited once, for all the hooks of its class and its base classes.
#define STMT(CLASS, BASE)                                                                        \
  bool WalkUpFrom##CLASS(clang::CLASS *s) {                                                    \
    visitStatementOutOfLine(s);                                                                \
    return true;                                                                               \
  }
#define ABSTRACT_STMT(S)
#include "clang/AST/StmtNodes.inc"

private:
  /// Whether the first pass raises the hook events of a node: the raise functions make
  /// the same test, which is made here first because it comes up for every node.
  bool hookEventsWanted() {
    return hookEventsPossible_ && (hooks_.hasActions() || contexts_.current().isOn(Flag::dbg_k));
  }

  /// Whether no option context of the unit read through `sm` traces hook events (`dbg_k`).
  /// Hook actions are registered by options, which the unit's lint comments and pragmas
  /// give while it is parsed: with none by the walk, the walk raises none.
  bool noRegionTracesHooks(const clang::SourceManager &sm) const {
    return contexts_.everyRegionOfUnit(sm, [](const LintContext &region) { return !region.isOn(Flag::dbg_k); });
  }

  /// `beginOf(s)` for the statement being visited: a node begins where the operand it
  /// begins with does (the operand under an implicit cast, the left operand of a binary
  /// operator), so such an operand begins where the node above it on the walk does.
  clang::SourceLocation beginOfVisited(const clang::Stmt *s) {
    if (const clang::Stmt *parent = analyzer.walkPath.empty() ? nullptr : analyzer.walkPath.back()) {
      const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(parent);
      const auto *op = llvm::dyn_cast<clang::BinaryOperator>(parent);
      // (Inside a block that skips the selection the beginning was not looked for.)
      if (((cast && cast->getSubExpr() == s) || (op && op->getLHS() == s)) && statementFrames_.back().begin.isValid())
        return statementFrames_.back().begin;
    }
    return analyzer.beginOf(s);
  }

  /// Queries run outside library regions, or everywhere under the flag `ql`.
  bool queriesAllowed() const {
    const LintContext &context = currentLint().contextManager().current();
    return !isLibraryContext(context) || context.isOn(Flag::ql);
  }

  /// Loop-exit frames of the current function: a `break` goes to the innermost frame, a
  /// `goto` to every frame, a label joins the label set of every frame.
  void noteLoopExits(clang::Stmt *s) {
    if (!kLoopExitClasses[s->getStmtClass()])
      return;
    if (analyzer.loopFrames.empty())
      return;
    std::vector<LoopFrame> &frames = analyzer.loopFrames.back();
    if (frames.empty())
      return;
    if (llvm::isa<clang::BreakStmt>(s)) {
      frames.back().exits.push_back(s);
    } else if (llvm::isa<clang::GotoStmt>(s)) {
      for (LoopFrame &frame : frames)
        frame.exits.push_back(s);
    } else if (auto *label = llvm::dyn_cast<clang::LabelStmt>(s)) {
      for (LoopFrame &frame : frames)
        frame.labels.insert(label->getDecl());
    }
  }

  /// Makes the enabled slots those of `mask`: as they are when the mask is the one in
  /// force, else the listing the walk made of it before, else a new one (`listEnabledSlots`).
  void useEnabledSlots(SlotMask mask) {
    if (enabled_.listed && enabled_.mask == mask)
      return;
    auto other = llvm::find_if(otherListings_, [&](const EnabledSlots &listing) { return listing.mask == mask; });
    if (other != otherListings_.end()) {
      std::swap(enabled_, *other);
      return;
    }
    if (enabled_.listed) {
      if (otherListings_.size() == kOtherListings)
        otherListings_.erase(otherListings_.begin());
      otherListings_.push_back(std::move(enabled_));
    }
    enabled_.mask = std::move(mask);
    listEnabledSlots();
  }

  /// The functions of the slots enabled in `enabled_.mask`, hook by hook in slot order, so
  /// that a hook's dispatch calls them without testing the others.
  void listEnabledSlots() {
    const SlotMask &mask = enabled_.mask;
    enabled_.functions.clear();
    enabled_.index.clear();
    enabled_.statementsOnly.clear();
    for (size_t h = 0; h < kHookCount; ++h) {
      enabled_.start[h] = static_cast<uint32_t>(enabled_.functions.size());
      const Hook hook = static_cast<Hook>(h);
      for (uint32_t i = registry_.firstSlot(hook), end = registry_.endSlot(hook); i < end; ++i)
        if (mask.test(i)) {
          enabled_.functions.push_back(slots_[i].function);
          enabled_.index.push_back(i);
          enabled_.statementsOnly.push_back(slots_[i].statementsOnly);
        }
    }
    enabled_.start[kHookCount] = static_cast<uint32_t>(enabled_.functions.size());
    enabled_.statementFunctions.clear();
    enabled_.statementSlotIndex.clear();
    for (size_t c = 0; c < kStatementClassCount; ++c)
      listClassSlots(enabled_.classSlots[c], kStatementClassHooks[c], [](const CheckSlot &) { return true; });
    // The lists of an operator or a conversion kind are made when a node of it is first met
    // (`kindSlots`), and only where an enabled slot leaves some out: otherwise they would
    // be the class's.
    enabled_.listing = ++listings_;
    enabled_.listed = true;
    const auto anyEnabled = [&](Hook hook, auto &&leavesOut) {
      const size_t h = static_cast<size_t>(hook);
      for (uint32_t k = enabled_.start[h]; k < enabled_.start[h + 1]; ++k)
        if (leavesOut(slots_[enabled_.index[k]]))
          return true;
      return false;
    };
    const auto leavesOperators = [](const CheckSlot &slot) { return slot.binaryOperators != ~uint64_t(0); };
    const auto leavesKinds = [](const CheckSlot &slot) {
      return (slot.implicitCastKinds[0] & slot.implicitCastKinds[1]) != ~uint64_t(0);
    };
    const auto leavesDeclarations = [](const CheckSlot &slot) {
      return (slot.referencedDecls[0] & slot.referencedDecls[1]) != ~uint64_t(0);
    };
    const bool operatorFilters = anyEnabled(Hook::BinaryOperator, leavesOperators);
    const bool conversionFilters =
        anyEnabled(Hook::CastExpr, leavesKinds) || anyEnabled(Hook::ImplicitCastExpr, leavesKinds);
    enabled_.classSlots[clang::Stmt::BinaryOperatorClass].byKind = operatorFilters;
    enabled_.classSlots[clang::Stmt::CompoundAssignOperatorClass].byKind = operatorFilters;
    enabled_.classSlots[clang::Stmt::ImplicitCastExprClass].byKind = conversionFilters;
    enabled_.classSlots[clang::Stmt::DeclRefExprClass].byKind = anyEnabled(Hook::DeclRefExpr, leavesDeclarations);
  }

  const CheckRegistry &registry_;
  const CheckSlot *slots_;
  /// The function and class templates the traversal met, for `walkInstantiations`.
  std::vector<const clang::Decl *> templates_;
  bool firstPass_;
  bool wrapUpRun_;
  /// Whether the walk is one whose representative declarations the wrap-up reads, and
  /// whether it notes them (the wrap-up's walk of a kept unit may keep those its first
  /// walk noted).
  bool keysForWrapUp_;
  bool notesKeys_;
  /// Whether function and class definitions are measured or noted for the metric limits,
  /// and whether their declarations are kept for the limits of this unit.
  bool metricEntities_;
  bool metricDecls_;
  /// The bodies of the functions being traversed that the wrap-up run's parse skips, and
  /// how many of them the traversal is inside.
  std::vector<const clang::Stmt *> skippedBodies_;
  int insideSkippedBody_ = 0;
  /// What the pre-visit of each statement on the walk's path set up for its post-visit.
  struct StatementFrame {
    clang::SourceLocation begin; // where the statement begins (`beginOf`)
    bool resume = false;      // the statement's queries are resumed after its subtree
    bool skippedBody = false; // the statement is a body the wrap-up run skips
    bool loop = false;        // the statement has a loop-exit frame
    uint8_t roles = 0;        // its `WalkRole`s
  };
  /// The outermost sizeof on the walk's path that a library macro applies to one of its
  /// arguments (`isLibraryMacroSizeofOfArgument`), or null.
  const clang::Stmt *librarySizeof_ = nullptr;

  /// Whether `s`, a sizeof, is spelled in a macro of a library header and its operand is an
  /// expression the macro takes from one of its arguments (first pass only: the later runs
  /// issue no message of the walk's checks).
  bool isLibraryMacroSizeofOfArgument(const clang::Stmt *s) const {
    if (!firstPass_)
      return false;
    const auto *trait = llvm::cast<clang::UnaryExprOrTypeTraitExpr>(s);
    if (trait->isArgumentType() || !trait->getBeginLoc().isMacroID())
      return false;
    const clang::SourceManager &sm = *analyzer.sourceManager;
    const clang::SourceLocation spelled = sm.getSpellingLoc(trait->getBeginLoc());
    if (!spelled.isValid() || !isLibraryFile(sm, sm.getFileID(spelled)))
      return false;
    // The argument stands anywhere in the operand (assert's is `(expr) ? 1 : 0`); the
    // search looks at the first nodes only, so that it stays small in any operand.
    llvm::SmallVector<const clang::Stmt *, 16> pending{trait->getArgumentExpr()};
    for (unsigned looked = 0; !pending.empty() && looked < 64; ++looked) {
      const clang::Stmt *n = pending.pop_back_val();
      if (const clang::SourceLocation at = n->getBeginLoc(); at.isMacroID() && sm.isMacroArgExpansion(at))
        return true;
      for (const clang::Stmt *child : n->children())
        if (child)
          pending.push_back(child);
    }
    return false;
  }
  std::vector<StatementFrame> statementFrames_;
  /// The block whose statements skip the selection of their context
  /// (`selectStatementContext`): the depth of its frame on `statementFrames_`, the layout of
  /// the regions and the context in force when it was entered.
  static constexpr size_t kNotSettled = ~size_t(0);
  size_t settledDepth_ = kNotSettled;
  uint64_t settledLayout_ = 0;
  const LintContext *settledContext_ = nullptr;
  /// The enabled slots of each statement class (`visitStatement`), for a node that stands
  /// as a statement and, where a statement check is among them, for an operand: ranges of
  /// `EnabledSlots::statementFunctions`, with each slot's index in the registry (for the
  /// audit) beside.
  struct SlotRange {
    uint32_t begin = 0, end = 0;
  };
  struct ClassSlots {
    SlotRange all, operand;
    bool hasStatementChecks = false;
    /// For the classes of binary operators, of implicit conversions and of names: whether a
    /// node's lists are those of its operator or kind (`kindSlots`).
    bool byKind = false;
    /// For the lists of an operator or a kind: the listing of enabled slots they were made
    /// at (`EnabledSlots::listing`).
    uint64_t listing = 0;
  };
  static constexpr unsigned kCastKindCount = clang::CK_HLSLArrayRValue + 1;
  static_assert(kCastKindCount <= 128, "a cast kind without a bit of the slot filters");

  /// The enabled slots of a slot mask (`listEnabledSlots`), as the walk's dispatch reads
  /// them: those of hook `h` are `functions[start[h]]` up to `functions[start[h + 1]]`.
  struct EnabledSlots {
    SlotMask mask;
    bool listed = false;
    std::vector<void (*)(LintASTAnalyzer &, const void *)> functions;
    /// The slot index of each entry of `functions`, for the audit of the slots' message lists.
    std::vector<uint32_t> index;
    /// Whether each entry of `functions` is a statement check (`CheckSlot::statementsOnly`).
    std::vector<uint8_t> statementsOnly;
    uint32_t start[kHookCount + 1] = {};
    std::vector<void (*)(LintASTAnalyzer &, const void *)> statementFunctions;
    std::vector<uint32_t> statementSlotIndex;
    ClassSlots classSlots[kStatementClassCount];
    /// The enabled slots of a binary operator by its operator kind, and of an implicit
    /// conversion by its cast kind.
    ClassSlots operatorSlots[clang::BO_Comma + 1];
    ClassSlots conversionSlots[kCastKindCount];
    /// The enabled slots of a name by the kind of declaration it refers to.
    ClassSlots referenceSlots[clang::Decl::lastDecl + 1];
    /// The walk's number of this listing: the lists of an operator or a kind made at
    /// another listing are stale.
    uint64_t listing = 0;
  };

  /// Lists the enabled slots of the statement class of hook `classHook` into `lists`: those
  /// of its hook and of its base classes' hooks that `keep` keeps. The statement checks
  /// look at expressions alone: the other classes (a block, an if) leave them out.
  void listClassSlots(ClassSlots &lists, Hook classHook, llvm::function_ref<bool(const CheckSlot &)> keep) {
    llvm::SmallVector<Hook, 8> chain; // the class's hook up to the statement hook
    for (Hook h = classHook; h != Hook::Count; h = kBaseHooks[static_cast<size_t>(h)])
      chain.push_back(h);
    const bool expression = llvm::is_contained(chain, Hook::Expr);
    lists.hasStatementChecks = false;
    // The whole list, then, where it holds a statement check, the operand's.
    for (bool operand : {false, true}) {
      SlotRange &range = operand ? lists.operand : lists.all;
      range.begin = static_cast<uint32_t>(enabled_.statementFunctions.size());
      for (Hook hook : llvm::reverse(chain)) {
        const size_t h = static_cast<size_t>(hook);
        for (uint32_t k = enabled_.start[h]; k < enabled_.start[h + 1]; ++k) {
          if (!keep(slots_[enabled_.index[k]]) || (enabled_.statementsOnly[k] && !expression))
            continue;
          lists.hasStatementChecks |= enabled_.statementsOnly[k] != 0;
          if (operand && enabled_.statementsOnly[k])
            continue;
          enabled_.statementFunctions.push_back(enabled_.functions[k]);
          enabled_.statementSlotIndex.push_back(enabled_.index[k]);
        }
      }
      range.end = static_cast<uint32_t>(enabled_.statementFunctions.size());
      if (!lists.hasStatementChecks)
        break;
    }
  }

  /// The lists of a binary operator by its operator, of an implicit conversion by its
  /// kind, or of a name by the kind of declaration it refers to: those of its class that
  /// act on it, made at the first node of the operator or kind since the enabled slots
  /// were listed.
  const ClassSlots &kindSlots(const clang::Stmt *s) {
    if (const auto *name = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
      const unsigned kind = name->getDecl()->getKind();
      ClassSlots &lists = enabled_.referenceSlots[kind];
      if (lists.listing != enabled_.listing) {
        listClassSlots(lists, Hook::DeclRefExpr, [&](const CheckSlot &slot) {
          return slot.hook != Hook::DeclRefExpr || ((slot.referencedDecls[kind / 64] >> (kind % 64)) & 1);
        });
        lists.listing = enabled_.listing;
      }
      return lists;
    }
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s)) {
      const unsigned op = binary->getOpcode();
      ClassSlots &lists = enabled_.operatorSlots[op];
      if (lists.listing != enabled_.listing) {
        listClassSlots(lists, llvm::isa<clang::CompoundAssignOperator>(binary) ? Hook::CompoundAssignOperator
                                                                             : Hook::BinaryOperator,
                       [&](const CheckSlot &slot) {
                         return slot.hook != Hook::BinaryOperator || ((slot.binaryOperators >> op) & 1);
                       });
        lists.listing = enabled_.listing;
      }
      return lists;
    }
    const unsigned kind = llvm::cast<clang::ImplicitCastExpr>(s)->getCastKind();
    ClassSlots &lists = enabled_.conversionSlots[kind];
    if (lists.listing != enabled_.listing) {
      listClassSlots(lists, Hook::ImplicitCastExpr, [&](const CheckSlot &slot) {
        return (slot.hook != Hook::CastExpr && slot.hook != Hook::ImplicitCastExpr) ||
               ((slot.implicitCastKinds[kind / 64] >> (kind % 64)) & 1);
      });
      lists.listing = enabled_.listing;
    }
    return lists;
  }

  /// The enabled slots of the option context in force.
  EnabledSlots enabled_;
  /// The listings of the other masks the walk met, for the contexts it comes back to (a
  /// walk goes back and forth between the code of the module and that of the library's
  /// headers, whose messages are silenced), oldest first, and how many listings were made.
  std::vector<EnabledSlots> otherListings_;
  static constexpr size_t kOtherListings = 4;
  uint64_t listings_ = 0;
  const bool auditSlots_ = slotMessageAuditOn();
  const LintContext *maskContext_ = nullptr;
  int32_t maskGateFlag_ = 0;
  /// The wrap-up's walk reads no context at a declaration outside statements and bodies
  /// (`selectionUnread`): no slot is enabled and no region traces its selections.
  bool declarationsUnread_ = false;
  /// The location `selectContext` was last asked about and the context then in force.
  clang::SourceLocation selectedLocation_;
  const LintContext *selectedContext_ = nullptr;
  /// The thread's hook manager and option contexts, fetched once for `hookEventsWanted`.
  const LintHookManager &hooks_;
  LintContextManager &contexts_;
  /// The thread's syntax-tree queries: a node costs the test whether there are any.
  const AstQueryRegistry &queries_ = currentLint().globalContext().astQueries;
  /// The first pass of a unit with hook actions or a region that traces hook events: the
  /// only walks in which `hookEventsWanted` asks the context in force.
  const bool hookEventsPossible_;
  /// The unit can issue no message of levels 2 to 4 anywhere: the located checks stay out.
  const bool quietUnit_;
  /// The located checks none of whose own messages the unit can issue anywhere: each
  /// stays out as well (set in the first pass of a unit that is not quiet).
  const SlotMask quietRows_;
  /// The unit is C++ (a C unit instantiates no templates).
  const bool cplusplus_;

  /// The located checks and recorders with a message list of which no number can be
  /// issued anywhere in the unit read through `sm`. A located recorder that lists none is
  /// not among them.
  SlotMask quietLocatedRows(const clang::SourceManager &sm) const {
    const std::vector<CheckSlot> &slots = registry_.slots();
    SlotMask quiet(slots.size());
    for (uint32_t i = 0; i < slots.size(); ++i)
      if (slots[i].kind == SlotKind::Located && slots[i].messageCount > 0 &&
          messagesShowNothingInUnit(sm, llvm::ArrayRef<unsigned>(slots[i].messages, slots[i].messageCount)))
        quiet.set(i);
    return quiet;
  }
};

/// The wrap-up checks over the unit's representative declarations, quiet mode lifted, in
/// the option context at the start of the module's file.
void runWrapUpChecks(LintASTAnalyzer &analyzer) {
  Lint &lint = currentLint();
  const clang::SourceManager &sm = *analyzer.sourceManager;
  selectContextOfLocation(sm.getLocForStartOfFile(sm.getMainFileID()), sm);
  bool quiet = lint.quietMode;
  lint.quietMode = false;
  checkModuleMetricLimits();
  checkGlobalWrapUp(analyzer);
  ta::checkThreadDefinitions(analyzer);
  lint.quietMode = quiet;
}

/// The walk of a unit whose parse is complete, and what follows it in the run: the module's
/// wrap-up and records in the first pass, the wrap-up checks in the wrap-up run, the calls
/// recorded for the next pass in every later run. With `keysNoted` the walk keeps the
/// representative declarations an earlier walk of the unit noted.
void walkParsedUnit(clang::CompilerInstance &instance, clang::ASTContext &context, bool firstPass,
                    bool keysNoted = false) {
  Lint &lint = currentLint();
  beginIntermoduleUnit(context, keysNoted);
  {
    LintASTVisitor visitor(instance, firstPass, lint.wrapUpRun, keysNoted);
    raiseMacroEvents(instance);
    checkMacroDefinitions(visitor.analyzer);
    visitor.walkUnit(context.getTranslationUnitDecl());
    // What only the walk asks about goes before the module's wrap-up adds its records.
    visitor.analyzer.releaseExpressionFacts();
    if (firstPass) {
      visitor.moduleWrapUp(context.getTranslationUnitDecl());
      reportConstCandidates(visitor.analyzer);
      recordModuleExternals(visitor.analyzer);
    }
    if (lint.wrapUpRun)
      runWrapUpChecks(visitor.analyzer);
    if (!firstPass)
      passRecordedCallsOn(threadGlobalData());
  }
  finishModuleMacroComparisons();
  endIntermoduleUnit();
  setCurrentASTContextSlot(nullptr);
}

/// Whether the wrap-up run's parse of the unit read through `sm` would read nothing from
/// the options of a region of it other than what the unit starts with: that parse skips
/// the bodies that stand where value tracking is off (`shouldSkipFunctionBody`). A unit
/// whose lint comments turn value tracking on or off is parsed again for the wrap-up
/// instead of being kept, so that the wrap-up sees the bodies that parse sees, whether
/// or not memory allows units to be kept.
bool wrapUpParseReadsNoRegion(const clang::SourceManager &sm) {
  std::optional<bool> tracking;
  return currentLint().contextManager().everyRegionOfUnit(sm, [&](const LintContext &region) {
    if (!tracking)
      tracking = region.isOn(Flag::dbg_t);
    return *tracking == region.isOn(Flag::dbg_t);
  });
}

class LintASTConsumer : public clang::ASTConsumer {
public:
  explicit LintASTConsumer(clang::CompilerInstance &instance)
      : instance_(instance), unitId_(beginUnitUsage().unitId()) {}
  ~LintASTConsumer() override { endUnit(); }

  bool HandleTopLevelDecl(clang::DeclGroupRef group) override {
    setAsideInitializerCycles(group, setAsideInitializers_);
    return true;
  }

  void HandleTranslationUnit(clang::ASTContext &context) override {
    restoreInitializers(setAsideInitializers_);
    // The front end has read all of the unit: what scanned the files' own text is done.
    releaseOriginalTexts(instance_.getSourceManager());
    compareModuleMacroDefinitions(&instance_.getSourceManager());
    beginUnitExpressionCaches();
    Lint &lint = currentLint();
    bool firstPass = passCounter() == 0 && !lint.wrapUpRun;
    setCurrentASTContextSlot(&context);
    resolveSpecialSuppressions(instance_.getSourceManager());
    if (firstPass && unitKeptForWrapUp() && !wrapUpParseReadsNoRegion(instance_.getSourceManager()))
      keepUnitForWrapUp(false);
    walkParsedUnit(instance_, context, firstPass);
    endUnit();
  }

  /// -skip_function: the named functions' bodies are not parsed; nor is the body after a
  /// word with the meaning "_ignore_init"; nor any body in the wrap-up run.
  bool shouldSkipFunctionBody(clang::Decl *decl) override {
    // The wrap-up run needs the declarations only, unless an analysis of function bodies
    // acts in it, or the function may be a signal handler that another module registered.
    // In C++ it parses the bodies all the same: the parser splits a '>>' that closes two
    // template argument lists into the scratch buffer, which a skipped body never does, so
    // every pasted name after it would stand at another line of that buffer than where
    // the module's own run, whose unit a wrap-up kept within the memory budget reads, has
    // it, and what the wrap-up reports of such names would depend on which units memory
    // and the threads' timing let it keep.
    if (currentLint().wrapUpRun && !valueTrackingEnabled(currentContext()) && !isPendingSignalHandler(decl) &&
        !instance_.getLangOpts().CPlusPlus)
      return true;
    const auto *function = llvm::dyn_cast_or_null<clang::FunctionDecl>(decl);
    const std::unordered_set<std::string> &names = runConfig().skippedFunctionBodies;
    if (function && function->getDeclName().isIdentifier() && !names.empty() &&
        (names.count(function->getName().str()) != 0 || names.count(function->getQualifiedNameAsString()) != 0))
      return true;
    return bodyIgnoredByWord(decl, instance_.getSourceManager());
  }

private:
  void endUnit() {
    if (unitOpen_)
      endUnitUsage(unitId_);
    unitOpen_ = false;
  }

  clang::CompilerInstance &instance_;
  /// The initializers that close a cycle, kept from the front end while it parses.
  SetAsideInitializers setAsideInitializers_;
  uint64_t unitId_;
  bool unitOpen_ = true;
};

std::unique_ptr<clang::ASTConsumer> makeLintASTConsumer(clang::CompilerInstance &instance) {
  return std::make_unique<LintASTConsumer>(instance);
}

struct ConsumerRegistration {
  ConsumerRegistration() { setASTConsumerFactory(&makeLintASTConsumer); }
} consumerRegistration;

} // namespace

std::unique_ptr<clang::ASTConsumer> createModuleASTConsumer(clang::CompilerInstance &instance) {
  return makeLintASTConsumer(instance);
}

void checkKeptUnitAtWrapUp(clang::CompilerInstance &instance, bool walk) {
  if (instance.hasASTContext() && instance.hasSourceManager()) {
    clang::ASTContext &context = instance.getASTContext();
    setCurrentASTContextSlot(&context);
    if (walk) {
      // Walked as the wrap-up run's parse of the module would be: in the wrap-up's role,
      // quiet, with a usage table and expression caches of its own, the representative
      // declarations taken again from every body. Where no body holds one with a key or a
      // block-scope redeclaration, the first walk noted the same ones in the same order,
      // and in C under the same keys (they come from names alone, not from a mangler whose
      // numbering depends on what it mangled before): its map is kept.
      Lint &lint = currentLint();
      const bool wrapUpBefore = lint.wrapUpRun, quietBefore = lint.quietMode;
      lint.wrapUpRun = true;
      lint.quietMode = true;
      const bool keysNoted = !instance.getLangOpts().CPlusPlus && unitKeysHoldEveryBody();
      const uint64_t usage = beginUnitUsage().unitId();
      beginUnitExpressionCaches();
      walkParsedUnit(instance, context, /*firstPass=*/false, keysNoted);
      endUnitUsage(usage);
      lint.wrapUpRun = wrapUpBefore;
      lint.quietMode = quietBefore;
    } else {
      LintASTAnalyzer analyzer(instance);
      runWrapUpChecks(analyzer);
    }
    setCurrentASTContextSlot(nullptr);
  }
  clearUnitKeyMap();
  keepUnitForWrapUp(false);
}

} // namespace tarvex

// Named by the link options of the core library so that every program keeps this object
// file, and with it the registration above.
extern "C" {
int tarvexLintASTConsumerRegistration = 0;
}
