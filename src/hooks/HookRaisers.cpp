// The raise points of the hook events: the syntax-tree walk, the macro history, the
// diagnostic hook, option dispatch, module start and wrap-up, progress lines and the exit.
#include "hooks/HookRaisers.h"

#include "ast/WalkExtensions.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/DiagnosticHook.h"
#include "diag/HeldDiagnostics.h"
#include "diag/catalogue/Catalogue.h"
#include "hooks/CommandPipes.h"
#include "hooks/HookEvaluation.h"
#include "hooks/LintHookManager.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"

#include <algorithm>
#include <vector>

namespace tarvex {

namespace {

using clang::dyn_cast;
using clang::isa;

/// The one test of an event without actions (the ^k dump wants every event).
bool hooksIdle(const LintHookManager &manager) {
  // True only when there are no actions for any event and the trace flag is off, so the raisers
  // that use it may go on to raise an event nobody listens to. Raisers that call wants() ask about
  // their one event instead.
  return !manager.hasActions() && !currentContext().isOn(Flag::dbg_k);
}

/// A location in the unit being walked.
UniversalLocation unitLocation(clang::SourceLocation loc) {
  // Between units there is no syntax-tree context, and then the result carries neither a place nor
  // a source manager.
  if (clang::ASTContext *context = currentASTContextSlot())
    return UniversalLocation(loc, &context->getSourceManager());
  return UniversalLocation();
}

/// The driver's own source manager: locations of events outside a unit.
UniversalLocation driverLocation() {
  // Carries the source manager but no position in a file.
  return UniversalLocation(&currentLint().optionFileCompilerInstance().getSourceManager());
}

// The isa tests take in derived classes: a constructor is a func_decl, a class template
// specialization a record_decl and a parameter a var_decl. A structured binding declaration is a
// VarDecl too, so it is kept out by name and raises nothing.
int declarationEvent(const clang::Decl *d) {
  if (isa<clang::FunctionDecl>(d)) return he::func_decl;
  if (isa<clang::RecordDecl>(d)) return he::record_decl;
  if (isa<clang::EnumDecl>(d)) return he::enum_decl;
  if (isa<clang::EnumConstantDecl>(d)) return he::enum_const_decl;
  if (isa<clang::FieldDecl>(d)) return he::field_decl;
  if (isa<clang::NamespaceDecl>(d)) return he::namespace_decl;
  if (isa<clang::TypedefNameDecl>(d)) return he::typename_decl;
  if (isa<clang::VarDecl>(d) && !isa<clang::DecompositionDecl>(d)) return he::var_decl;
  return -1;
}

/// The event of an expression and the location it carries; -1 for none.
int expressionEvent(const clang::Stmt *s, clang::SourceLocation &loc) {
  // getStmtClass gives the exact class, not a base, which is why the compound assignment is listed
  // beside the binary operator. These cases come first because operators carry the place of their
  // sign: for "a + b" the event points at the '+', not at 'a'.
  switch (s->getStmtClass()) {
  case clang::Stmt::BinaryOperatorClass: case clang::Stmt::CompoundAssignOperatorClass:
    loc = static_cast<const clang::BinaryOperator *>(s)->getOperatorLoc();
    return he::binary_expr;
  case clang::Stmt::UnaryOperatorClass:
    loc = static_cast<const clang::UnaryOperator *>(s)->getOperatorLoc();
    return he::unary_expr;
  case clang::Stmt::ConditionalOperatorClass: case clang::Stmt::BinaryConditionalOperatorClass:
    loc = static_cast<const clang::AbstractConditionalOperator *>(s)->getQuestionLoc();
    return he::cond_expr;
  case clang::Stmt::CXXBoolLiteralExprClass: loc = s->getBeginLoc(); return he::bool_lit_expr;
  case clang::Stmt::CharacterLiteralClass: loc = s->getBeginLoc(); return he::char_lit_expr;
  case clang::Stmt::FloatingLiteralClass: loc = s->getBeginLoc(); return he::float_lit_expr;
  case clang::Stmt::StringLiteralClass: loc = s->getBeginLoc(); return he::string_lit_expr;
  case clang::Stmt::IntegerLiteralClass:
    loc = static_cast<const clang::IntegerLiteral *>(s)->getLocation();
    // A literal without a place in the source raises nothing.
    return loc.isValid() ? he::integer_lit_expr : -1;
  default: break;
  }
  loc = s->getBeginLoc();
  // Calls and casts are families of classes (member and operator calls, implicit and explicit
  // casts), so they are matched by base class, which a switch on the exact class cannot do.
  if (isa<clang::CallExpr>(s)) return he::call_expr;
  if (isa<clang::CastExpr>(s)) return he::cast_expr;
  switch (s->getStmtClass()) {
  case clang::Stmt::DeclRefExprClass: return he::decl_ref_expr;
  case clang::Stmt::CompoundLiteralExprClass: return he::comp_lit_expr;
  case clang::Stmt::CXXNewExprClass: return he::new_expr;
  case clang::Stmt::CXXDeleteExprClass: return he::delete_expr;
  case clang::Stmt::CXXNoexceptExprClass: return he::noexcept_expr;
  case clang::Stmt::CXXPseudoDestructorExprClass: return he::pseudo_dtor_expr;
  case clang::Stmt::CXXThrowExprClass: return he::throw_expr;
  case clang::Stmt::LambdaExprClass: return he::lambda_expr;
  case clang::Stmt::ParenExprClass: return he::paren_expr;
  case clang::Stmt::ArraySubscriptExprClass: return he::subscript_expr;
  default: return -1;
  }
}

/// The start event of a statement, and its end event (or -1).
int statementEvent(const clang::Stmt *s, int &endEvent) {
  // Set before the switch so that each path leaves a defined value: statements without an end
  // event, and those without any event, give -1 here. A case that sets an end event must pair it
  // with its own start event, as raiseStatementEndEvent relies on this same table.
  endEvent = -1;
  switch (s->getStmtClass()) {
  case clang::Stmt::BreakStmtClass: return he::break_stmt;
  case clang::Stmt::CaseStmtClass: case clang::Stmt::DefaultStmtClass: return he::case_stmt;
  case clang::Stmt::CXXCatchStmtClass: endEvent = he::catch_stmt_end; return he::catch_stmt;
  case clang::Stmt::CompoundStmtClass: endEvent = he::cmpnd_stmt_end; return he::cmpnd_stmt;
  case clang::Stmt::ContinueStmtClass: return he::continue_stmt;
  case clang::Stmt::DeclStmtClass: return he::decl_stmt;
  case clang::Stmt::DoStmtClass: endEvent = he::do_stmt_end; return he::do_stmt;
  case clang::Stmt::CXXForRangeStmtClass: endEvent = he::for_range_stmt_end; return he::for_range_stmt;
  case clang::Stmt::ForStmtClass: endEvent = he::for_stmt_end; return he::for_stmt;
  case clang::Stmt::GotoStmtClass: return he::goto_stmt;
  case clang::Stmt::IfStmtClass: endEvent = he::if_stmt_end; return he::if_stmt;
  case clang::Stmt::LabelStmtClass: return he::label_decl;
  case clang::Stmt::NullStmtClass: return he::null_stmt;
  case clang::Stmt::ReturnStmtClass: return he::return_stmt;
  case clang::Stmt::SwitchStmtClass: endEvent = he::switch_stmt_end; return he::switch_stmt;
  case clang::Stmt::CXXTryStmtClass: endEvent = he::try_stmt_end; return he::try_stmt;
  case clang::Stmt::WhileStmtClass: endEvent = he::while_stmt_end; return he::while_stmt;
  default: return -1;
  }
}

} // namespace

// --- the syntax-tree walk (declared with the walk's other extension points) -------------

void raiseNodeHookEvent(const clang::Decl *decl, const clang::Stmt *stmt) {
  // A declaration wins over a statement; `stmt` must not be null when `decl` is, since
  // expressionEvent reads it at once. Nodes without an event, such as a structured binding, pass
  // silently.
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  if (decl) {
    int event = declarationEvent(decl);
    if (event >= 0)
      raiseHookEvent(manager, event, decl, UniversalLocation(decl));
    return;
  }
  clang::SourceLocation loc;
  int event = expressionEvent(stmt, loc);
  if (event >= 0)
    raiseHookEvent(manager, event, stmt, unitLocation(loc));
}

// Takes only the start event from statementEvent. Expressions give -1 there and are left to
// raiseNodeHookEvent, so an expression used as a statement is not raised twice.
void raiseStatementStartEvent(const clang::Stmt *stmt) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  int endEvent;
  int event = statementEvent(stmt, endEvent);
  if (event >= 0)
    raiseHookEvent(manager, event, stmt, unitLocation(stmt->getBeginLoc()));
}

void raiseStatementEndEvent(const clang::Stmt *stmt) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  int endEvent;
  // The start event is ignored; only statements that can hold others, such as loops, if, switch,
  // try and blocks, have an end event. A return statement therefore starts but never ends.
  statementEvent(stmt, endEvent);
  if (endEvent >= 0)
    raiseHookEvent(manager, endEvent, stmt, unitLocation(stmt->getEndLoc()));
}

void raiseValueTrackingStepEvent(const ValueTrackingScopes &walk, const clang::Stmt *at) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  ValueTrackingStepRecord record;
  // The record lies on the stack and only points at the walk's scopes, so both hold only while the
  // event is being raised.
  record.walk = &walk;
  raiseHookEvent(manager, he::vt_dbg_break, &record, unitLocation(at->getBeginLoc()));
}

bool valueTrackingStepsIdle() { return hooksIdle(hookManager()); }

// The counterpart of the declaration events of raiseNodeHookEvent, for functions, enums, records
// and namespaces. It switches on the exact kind, so a derived kind must be listed by itself: a
// constructor would raise no func_decl_end if its case were missing.
void raiseDeclarationEndEvent(const clang::Decl *decl) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  int event = -1;
  switch (decl->getKind()) {
  case clang::Decl::Function: case clang::Decl::CXXMethod: case clang::Decl::CXXConstructor:
  case clang::Decl::CXXDestructor: case clang::Decl::CXXConversion: case clang::Decl::CXXDeductionGuide:
    event = he::func_decl_end;
    break;
  case clang::Decl::Enum: event = he::enum_decl_end; break;
  case clang::Decl::Record: case clang::Decl::CXXRecord: case clang::Decl::ClassTemplateSpecialization:
  case clang::Decl::ClassTemplatePartialSpecialization:
    event = he::record_decl_end;
    break;
  case clang::Decl::Namespace: event = he::namespace_decl_end; break;
  default: return;
  }
  // The end of the declaration's range, where the start event carries the declaration itself.
  raiseHookEvent(manager, event, decl, UniversalLocation(decl->getSourceRange().getEnd(), decl->getASTContext()));
}

// Collects the macro directives after the fact from the preprocessor's history, sorts them and
// only then raises the events, so the preprocessor must still exist. A macro defined, undefined
// and defined again gives three events.
void raiseMacroEvents(clang::CompilerInstance &instance) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager) || !instance.hasPreprocessor())
    return;
  clang::Preprocessor &pp = instance.getPreprocessor();
  const clang::SourceManager &sm = instance.getSourceManager();
  struct Directive {
    clang::SourceLocation location;
    // Points into the preprocessor's identifier table, so the list must not outlive the
    // preprocessor.
    llvm::StringRef name;
    int event;
    const clang::MacroInfo *info;
  };
  std::vector<Directive> directives;
  for (const auto &entry : pp.macros()) {
    const clang::IdentifierInfo *name = entry.first;
    // The history runs from the newest directive back to the oldest; the sort below turns it
    // round.
    for (const clang::MacroDirective *md = pp.getLocalMacroDirectiveHistory(name); md; md = md->getPrevious()) {
      if (const auto *def = dyn_cast<clang::DefMacroDirective>(md)) {
        directives.push_back({md->getLocation(), name->getName(), he::macro_define, def->getInfo()});
      } else if (isa<clang::UndefMacroDirective>(md)) {
        // An undefinition has no macro of its own, so it carries the one it ended, or null when
        // nothing came before it.
        const clang::MacroDirective *previous = md->getPrevious();
        directives.push_back({md->getLocation(), name->getName(), he::macro_undef,
                              previous ? previous->getMacroInfo() : nullptr});
      }
    }
  }
  // The order of the source (each macro's history oldest first); the built-in macros,
  // which have no place, first and by name: the same run gives the same events.
  std::stable_sort(directives.begin(), directives.end(), [&](const Directive &a, const Directive &b) {
    // Places are compared only when both are valid, since isBeforeInTranslationUnit needs two real
    // places. The names give the built-in macros a fixed order, which the preprocessor's hash
    // table does not.
    if (a.location.isValid() != b.location.isValid())
      return !a.location.isValid();
    if (!a.location.isValid())
      return a.name < b.name;
    // Order in the translation unit, not by file: a macro defined in a header comes where the
    // header was included.
    return sm.isBeforeInTranslationUnit(a.location, b.location);
  });
  for (const Directive &directive : directives) {
    MacroHookRecord record{directive.name.str(), directive.info};
    raiseHookEvent(manager, directive.event, &record, UniversalLocation(directive.location, &sm));
  }
}

void raiseModuleWrapUpEvent(const clang::SourceManager &sm) {
  LintHookManager &manager = hookManager();
  // No node belongs to this event, hence the null record; the location only names the source
  // manager.
  if (!hooksIdle(manager))
    raiseHookEvent(manager, he::module_wrapup, nullptr, UniversalLocation(&sm));
}

// --- the other raisers ----------------------------------------------------------------

bool messageEventWanted() { return hookManager().wants(he::message); }

// A false result lets the message through, so each early return below means "not rejected".
bool raiseMessageEvent(const MessageHookRecord &record) {
  LintHookManager &manager = hookManager();
  const HookFrame *innermost = manager.innermost();
  // Looks only at the innermost frame: a message issued while the message event runs must not
  // raise it again from inside itself.
  if (innermost && innermost->event == he::message)
    return false;
  // A message that an action of the message event issued (held until the message that
  // raised the event was done) raises the event again only under flag re, and not past
  // the hook depth: each level is one message issued by the level before.
  if (unsigned nesting = heldMessageNesting()) {
    if (!currentContext().isOn(Flag::re))
      return false;
    // With a depth of 3, messages nested 1 and 2 levels deep raise the event. Those at level 3
    // report the limit, and deeper ones go by in silence, which keeps the report from being
    // repeated at each further level.
    if (int64_t(nesting) >= manager.maxDepth) {
      if (int64_t(nesting) == manager.maxDepth)
        reportAt(record.location, diag::hook_recurse_limit) << int64_t(manager.maxDepth);
      return false;
    }
  }
  return raiseHookEvent(manager, he::message, &record, record.location);
}

bool raiseOptionEvent(bool before, const OptionInvocation &option) {
  LintHookManager &manager = hookManager();
  int event = before ? he::pre_option : he::post_option;
  if (!manager.wants(event))
    return false;
  // The event is raised first in both cases; "&& before" then drops the answer of post_option,
  // since an option that has already run cannot be rejected.
  return raiseHookEvent(manager, event, &option, option.location) && before;
}

void raiseModuleOpenEvent(const std::string &moduleName) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  // A module has a single name, which fills both fields of the record.
  FileHookRecord record{moduleName, moduleName};
  raiseHookEvent(manager, he::module_open, &record, driverLocation());
}

void raiseHeaderOpenEvent(const std::string &path, const std::string &name, const UniversalLocation &at) {
  LintHookManager &manager = hookManager();
  if (hooksIdle(manager))
    return;
  // Path and name are kept apart here, and the location is the caller's, as a header is opened
  // from a place in a unit.
  FileHookRecord record{path, name};
  raiseHookEvent(manager, he::header_open, &record, at);
}

bool raiseProgressEvent(const std::string &text, int kind) {
  LintHookManager &manager = hookManager();
  if (!manager.wants(he::verb_msg))
    return false;
  // The verbosity contexts, in the order of ProgressKind.
  static const char *const kNames[] = {
      "unique_call", "attempt_to_open", "strong_type_hierarchy", "indirect_file", "option",
      "template_instantiation", "function_template", "specific_walk", "module", "header",
      "line_heartbeat", "user_message", "query_message", "sgml_data", "start_of_pass",
      "pragma_message", "message_summary", "parameter_info"};
  // The table must keep the order of the enumeration, because the kind is used as the index. Kind
  // 4 gives "option"; -1 and 18, just past the last of the 18 names, give "unknown".
  const char *name = kind >= 0 && size_t(kind) < std::size(kNames) ? kNames[kind] : "unknown";
  VerbosityHookRecord record{text, name};
  return raiseHookEvent(manager, he::verb_msg, &record, driverLocation());
}

void raiseShutdownEvent(int32_t fatalError, uint64_t exitCode) {
  thread_local bool raised = false;
  LintHookManager &manager = hookManager();
  // Without an action the flag stays unset, so a later call may still raise the event if an action
  // has been added by then.
  if (raised || !manager.wants(he::shutdown))
    return;
  // Set before the event is raised, so that an action which itself leads to another call here does
  // not raise it again.
  raised = true;
  ExitHookRecord record;
  record.fatalError = fatalError;
  record.exitCode = exitCode;
  record.total = MessageCounts::issued();
  // Custom messages share one id, so they are left out here and added below under their own
  // numbers; otherwise they would be counted twice. The sums use += because several entries may
  // fall on the same number.
  for (const auto &[id, count] : MessageCounts::countsById())
    if (id != diag::custom_message)
      record.countsByNumber[messageNumberOf(id)] += count;
  for (const auto &[number, count] : MessageCounts::customCounts())
    record.countsByNumber[number] += count;
  // Raised last, when the record is complete.
  raiseHookEvent(manager, he::shutdown, &record, driverLocation());
}

// The loop is that of sendpipeOption with the origin bits set before parsing, so the parser also
// sees that the options come from a hook action. The flags stay set on return and tell the caller
// how the list ended.
void runHookOptionList(OptionRegistry &registry, std::string_view text, uint32_t origin,
                       const UniversalLocation &location) {
  LintHookManager &manager = hookManager();
  // A flag left by an earlier list would end this one after its first option.
  manager.acceptFlag = manager.rejectFlag = false;
  while (!text.empty()) {
    OptionInvocation option;
    size_t consumed = parseOptionString(registry, text, option, origin | OriginSubOption | OriginHookAction, location);
    if (consumed == 0)
      break;
    // The cut is capped at what is left, since remove_prefix must not go past the end.
    text.remove_prefix(std::min(consumed, text.size()));
    dispatchOption(registry, option);
    if (manager.acceptFlag || manager.rejectFlag)
      break;
  }
}

// Ends only the helpers registered under this thread's key, so other modules' helpers go on.
void shutdownModuleCommandPipes() { commandPipes().shutdownThread(commandPipeThreadKey()); }
void shutdownAllCommandPipes() { endAllCommandPipes(); }

} // namespace tarvex
