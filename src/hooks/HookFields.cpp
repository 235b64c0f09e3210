// The dispatch of a field to the evaluator of the innermost frame, the location fields
// and the fields of the events whose subject is a record of the analyser (messages,
// options, files, macros, the exit, progress lines).
#include "hooks/HookEvaluation.h"

#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/MessageParameters.h"
#include "hooks/LintHookManager.h"
#include "options/OptionSpec.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"

namespace tarvex {

// Turns a field number into text for the innermost hook frame. evaluateHookField fetches the
// frame, drops events that have no fields or lack their subject, answers location fields from the
// frame's location and passes the rest to subjectField. There the event number alone decides how
// the untyped subject pointer is read, so the two must agree in each frame. Records of the
// analyser are answered here, and syntax-tree nodes go on to the evaluators for expressions,
// statements, types and declarations. An empty string means that there is no value.
std::string hookIdentity(const void *node) { return std::to_string(reinterpret_cast<uintptr_t>(node)); }

// Can be null, so a caller has to test it, as macroName does.
clang::ASTContext *hookASTContext() { return currentASTContextSlot(); }

namespace {

// Must list the same fields that evaluateLocationField answers: one missing here would be sent to
// subjectField instead.
bool isLocationField(int field) {
  switch (field) {
  case hf::column: case hf::file: case hf::is_library: case hf::is_macro_loc: case hf::is_module_loc:
  case hf::line: case hf::macro_depth: case hf::macro_name: case hf::thread_id:
    return true;
  default:
    return false;
  }
}

/// One step outward from a macro location.
clang::SourceLocation outwardStep(const clang::SourceManager &sm, clang::SourceLocation loc) {
  // A macro argument is followed to where it was spelled, which may lie in the body of another
  // macro. Other tokens come from a macro's body and lead to the start of its expansion. With
  // #define ID(x) x, the a in ID(a) thus steps to the a in the source.
  if (sm.isMacroArgExpansion(loc))
    return sm.getImmediateSpellingLoc(loc);
  return sm.getImmediateExpansionRange(loc).getBegin();
}

std::string macroName(const clang::SourceManager &sm, clang::SourceLocation loc, int64_t k) {
  // Trails behind `current` and keeps the last location that is still inside a macro, because the
  // name lookup at the end needs one.
  clang::SourceLocation d = loc;
  int64_t i = 0;
  clang::SourceLocation current = loc;
  // A chain of macro locations is finite, but a corrupt one must not loop: bounded.
  while (current.isMacroID() && (k == 0 || i < k) && i < 4096) {
    current = outwardStep(sm, current);
    ++i;
    // With k 0 and two levels of macros, the first step moves `d` outward and the second reaches
    // the file, so `d` stays at the outermost macro.
    if (current.isMacroID())
      d = current;
  }
  // Empty for a location outside macros and for a k beyond the depth: with depth 2 and k 3 the
  // walk ends at i 2, which is not k. A negative k takes no step and fails the same test.
  if (!d.isMacroID() || !(k == 0 || i == k))
    return std::string();
  // The lexer needs language options to measure tokens; default ones serve when there is no syntax
  // tree.
  clang::ASTContext *context = hookASTContext();
  clang::LangOptions defaults;
  return clang::Lexer::getImmediateMacroName(d, sm, context ? context->getLangOpts() : defaults).str();
}

std::string messageField(const MessageHookRecord &record, int field, int64_t k) {
  // Stands in for missing parameters, so that the counts read "0" and string_param is empty
  // without a null test in each case.
  static const MessageParameters kNone;
  const MessageParameters &params = record.parameters ? *record.parameters : kNone;
  switch (field) {
  case hf::num_symbol_params: return std::to_string(params.symbols.size());
  case hf::num_string_params: return std::to_string(params.strings.size());
  case hf::num_type_params: return std::to_string(params.types.size());
  case hf::string_param:
    // The index is signed, so a negative one is refused before the conversion to unsigned; one
    // past the end gives an empty string.
    return k >= 0 && uint64_t(k) < params.strings.size() ? params.strings[size_t(k)] : std::string();
  case hf::msg_num: return std::to_string(record.number);
  case hf::msg_text: return record.text;
  case hf::msg_type: return defaultCategoryWord(record.type).str();
  case hf::msg_app_text: return record.appended;
  case hf::is_fatal: return hookBool(record.type == MessageType::Fatal);
  case hf::is_frozen: return hookBool(record.frozen);
  case hf::is_unsuppressible: return hookBool(record.unsuppressible);
  case hf::msg_file: case hf::msg_line: case hf::msg_column: {
    // A message without a location answers nothing to all three fields, unlike the line and column
    // of evaluateLocationField, which can read "0".
    if (record.location.isEmpty() || !record.location.isValid())
      return std::string();
    const clang::SourceManager &sm = record.location.sourceManager();
    // The flag decides whether #line directives are honoured. For a location inside a macro, the
    // position is that of the expansion.
    clang::PresumedLoc p = sm.getPresumedLoc(record.location.location(), currentContext().isOn(Flag::ln));
    if (p.isInvalid())
      return std::string();
    if (field == hf::msg_file)
      return p.getFilename();
    return std::to_string(field == hf::msg_line ? p.getLine() : p.getColumn());
  }
  default:
    return std::string();
  }
}

std::string optionField(const OptionInvocation &option, int field, int64_t k) {
  switch (field) {
  case hf::full_option: return option.text;
  case hf::option: return option.nameText;
  case hf::arg:
    return k >= 0 && uint64_t(k) < option.arguments.size() ? option.arguments[size_t(k)] : std::string();
  case hf::num_args: return std::to_string(option.arguments.size());
  // A zero character means there was no introducer; it must not become a string holding one null
  // byte.
  case hf::arg_introducer: return option.opener ? std::string(1, option.opener) : std::string();
  // The origin is a set of bits, and this field and the next five test one mask each, so one
  // answer does not settle the others.
  case hf::is_cmnd_line: return hookBool(option.origin & OriginCommandLine);
  case hf::is_comment: return hookBool(option.origin & OriginLintComment);
  case hf::is_lnt_file: return hookBool(option.origin & OriginOptionFile);
  case hf::is_lint_var: return hookBool(option.origin & OriginLintVariable);
  case hf::is_hook: return hookBool(option.origin & OriginHookAction);
  case hf::is_cmnd_pipe: return hookBool(option.origin & OriginCommandPipe);
  default: return std::string();
  }
}

/// The fields of a scope, a variable or a cell of a value-tracking walk.
std::string valueTrackingField(int event, const ValueTrackingItem &item, int field) {
  // The item only names a scope, variable or cell; the values come from the walk its step points
  // to, which must still be alive.
  const ValueTrackingScopes &walk = *item.step->walk;
  switch (event) {
  case he::vt_dbg_scope:
    switch (field) {
    case hf::name: return walk.scopeName(item.scope);
    case hf::storage_class: {
      // Indexed by the scope kind, so the order of the words must follow that enumeration. A kind
      // past the end reads "invalid" instead of overrunning the table.
      static const char *const kinds[] = {"static", "automatic", "temporary", "dynamic", "unknown", "none"};
      unsigned kind = unsigned(walk.scopeKind(item.scope));
      return kind < std::size(kinds) ? kinds[kind] : "invalid";
    }
    case hf::vt_dbg_num_allocs: return std::to_string(walk.numCells(item.scope));
    case hf::vt_dbg_num_vars: return std::to_string(walk.numVariables(item.scope));
    default: return std::string();
    }
  case he::vt_dbg_var: {
    // A variable the walk holds no value for any more answers nothing.
    std::string value = walk.variableValue(item.variable);
    if (value.empty())
      return value;
    return field == hf::value ? value
           : field == hf::name ? item.variable->getNameAsString()
                               : std::string();
  }
  case he::vt_dbg_alloc:
    // A cell has no name; its scope and its index within that scope identify it.
    return field == hf::value ? walk.cellValue(item.scope, item.index) : std::string();
  default:
    return std::string();
  }
}

std::string macroField(const MacroHookRecord &record, int event, int field) {
  // May be null, and then the flags read "false" and the parameter count "0".
  const clang::MacroInfo *info = record.info;
  switch (field) {
  case hf::name: return record.name;
  case hf::is_function_like: return hookBool(info && info->isFunctionLike());
  case hf::is_c99_varargs: return hookBool(info && info->isC99Varargs());
  case hf::is_gnu_varargs: return hookBool(info && info->isGNUVarargs());
  case hf::is_variadic: return hookBool(info && info->isVariadic());
  case hf::is_builtin: return hookBool(info && info->isBuiltinMacro());
  case hf::is_header_guard: return hookBool(info && info->isUsedForHeaderGuard());
  case hf::num_params: return std::to_string(info ? info->getNumParams() : 0);
  // Has meaning only for #undef, where a null `info` says that the name was not a macro at that
  // point. For a definition the field is empty.
  case hf::was_defined: return event == he::macro_undef ? hookBool(info != nullptr) : std::string();
  default: return std::string();
  }
}

std::string exitField(const ExitHookRecord &record, int field, int64_t k) {
  switch (field) {
  case hf::exit_code: return std::to_string(record.exitCode);
  case hf::fatal_error: return std::to_string(record.fatalError);
  // Here k is a message number, not an index: 0 asks for the total, and a number that was not
  // counted gives "0" rather than nothing.
  case hf::msg_count: {
    if (k < 0)
      return std::string();
    if (k == 0)
      return std::to_string(record.total);
    auto it = record.countsByNumber.find(unsigned(k));
    return std::to_string(it == record.countsByNumber.end() ? 0 : it->second);
  }
  default: return std::string();
  }
}

/// The events whose frames carry no value at all.
bool eventWithoutFields(int event) {
  switch (event) {
  case he::class_tmpl_decl: case he::func_tmpl_decl: case kUnknownHookEvent: case he::macro_expand:
  case he::nsalias_decl: case he::startup: case he::typealias_decl: case he::using_decl:
  case he::using_directive: case he::var_tmpl_decl:
    return true;
  default:
    // Numbers outside the event table count as events without fields, so no subject is cast on the
    // strength of one.
    return event < 0 || event >= kHookEventCount;
  }
}

/// The evaluators of the subject, without the location fields.
std::string subjectField(const HookFrame &frame, int field, int64_t k) {
  const int event = frame.event;
  const void *subject = frame.subject;
  // Events with a record or a rule of their own are handled first; the others are sorted by kind
  // in the second switch.
  switch (event) {
  case he::message: return messageField(*static_cast<const MessageHookRecord *>(subject), field, k);
  case he::pre_option: case he::post_option:
    return optionField(*static_cast<const OptionInvocation *>(subject), field, k);
  case he::header_open: case he::module_open: {
    const auto &file = *static_cast<const FileHookRecord *>(subject);
    return field == hf::file_path ? file.path : field == hf::file_name ? file.name : std::string();
  }
  case he::macro_define: case he::macro_undef:
    return macroField(*static_cast<const MacroHookRecord *>(subject), event, field);
  case he::label_decl: {
    const auto *label = static_cast<const clang::LabelStmt *>(subject);
    // A label statement is the subject, and its name is the one field it has besides the location.
    return field == hf::name && label->getDecl() ? label->getDecl()->getDeclName().getAsString() : std::string();
  }
  case he::module_wrapup:
    return std::string();
  case he::vt_dbg_break:
    return field == hf::vt_dbg_num_scopes
               ? std::to_string(static_cast<const ValueTrackingStepRecord *>(subject)->walk->numScopes())
               : std::string();
  case he::vt_dbg_scope: case he::vt_dbg_var: case he::vt_dbg_alloc:
    return valueTrackingField(event, *static_cast<const ValueTrackingItem *>(subject), field);
  // The subject word is the type itself in opaque form, not the address of a record, so it has to
  // be unpacked with subjectType and not cast like the others.
  case kWalkedTypeEvent:
    return evaluateTypeField(subjectType(subject), field, frame);
  default:
    break;
  }
  switch (hookEventKind(event)) {
  case HookEventKind::Expression:
    return evaluateExpressionField(static_cast<const clang::Expr *>(subject), field, frame);
  case HookEventKind::Statement:
    return evaluateStatementField(static_cast<const clang::Stmt *>(subject), field);
  case HookEventKind::Declaration:
    // A void pointer does not remember its type, so the subject must have been stored as a
    // clang::Decl pointer. The evaluator narrows it with checked casts of its own.
    return evaluateDeclarationField(event, static_cast<const clang::Decl *>(subject), field);
  default:
    // The value-tracking frames answer with their location only.
    return std::string();
  }
}

} // namespace

std::string evaluateLocationField(const UniversalLocation &location, int field, int64_t k) {
  // Needs no location, so it comes before the test for one. A module thread's number starts from
  // 1, which keeps 0 for the main thread.
  if (field == hf::thread_id)
    return threadState().isMainThread ? std::string("0")
                                      : std::to_string(int64_t(currentLint().moduleThreadCount) + 1);
  if (location.isEmpty() || !location.isValid())
    return std::string();
  const clang::SourceManager &sm = location.sourceManager();
  clang::SourceLocation loc = location.location();
  switch (field) {
  case hf::column: case hf::line: case hf::file: {
    clang::PresumedLoc p = sm.getPresumedLoc(loc, currentContext().isOn(Flag::ln));
    if (field == hf::file)
      return p.isInvalid() ? std::string() : std::string(p.getFilename());
    // A position that cannot be worked out gives "0" for line and column but an empty file name.
    if (p.isInvalid())
      return "0";
    return std::to_string(field == hf::line ? p.getLine() : p.getColumn());
  }
  case hf::is_library: {
    // The region is looked up from the location; if no context covers it, the answer is "false".
    LintContext *context = currentLint().contextManager().findContextForLocation(location);
    return hookBool(context && context->isLibraryRegion());
  }
  case hf::is_macro_loc: return hookBool(loc.isMacroID());
  case hf::is_module_loc: return hookBool(sm.getFileID(loc) == sm.getMainFileID());
  case hf::macro_depth: {
    unsigned depth = 0;
    // Counts the steps out to the file: 0 for plain source text, 2 for a token from the body of a
    // macro that another macro's body uses. The bound matches the one in macroName and ends the
    // loop on a damaged chain.
    for (clang::SourceLocation l = loc; l.isMacroID() && depth < 4096; ++depth)
      l = outwardStep(sm, l);
    return std::to_string(depth);
  }
  case hf::macro_name: return macroName(sm, loc, k);
  default: return std::string();
  }
}

std::string evaluateHookField(LintHookManager &manager, int field, int64_t k) {
  const HookFrame *frame = manager.innermost();
  if (!frame || eventWithoutFields(frame->event))
    return std::string();
  const int event = frame->event;
  // Progress lines and the shutdown are settled before the location test below, so location
  // fields, thread_id among them, are empty for both.
  if (event == he::verb_msg) {
    const auto &record = *static_cast<const VerbosityHookRecord *>(frame->subject);
    if (field == hf::text)
      return record.text;
    return field == hf::context ? record.contextName : std::string();
  }
  if (event == he::shutdown)
    return frame->subject ? exitField(*static_cast<const ExitHookRecord *>(frame->subject), field, k)
                          : std::string();
  // Every evaluator further down reads through the subject, so a null one ends here. The module
  // wrap-up is exempt: subjectField answers it without touching the subject, and its location
  // fields still work.
  if (!frame->subject && event != he::module_wrapup)
    return std::string();
  // Tested before the subject, so the evaluators behind subjectField are not asked for these
  // fields.
  if (isLocationField(field))
    return evaluateLocationField(frame->location, field, k);
  return subjectField(*frame, field, k);
}

} // namespace tarvex
