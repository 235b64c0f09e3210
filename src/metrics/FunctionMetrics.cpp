/*
 * Measures the function and class definitions that the walk reports and publishes the fields of
 * function records as named metrics. The walk hands each declaration to noteMetricEntity, which
 * filters it, fetches its record from the shared store behind metricData() and, in the first pass
 * only, has the record filled. Text-based values come from the source slice that declSourceText
 * cuts out, the others from the syntax tree. Counts that depend on callers stay incomplete until
 * propagateIncomingCalls has gone over the collected records, because it looks callees up by key
 * and adds to what it finds.
 */
#include "metrics/FunctionMetrics.h"

#include "ast/WalkExtensions.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "metrics/FileMetrics.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/MetricOptions.h"
#include "metrics/MetricWalkers.h"
#include "metrics/SubjectRegistration.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

namespace tarvex {

// Both ends are mapped to their expansion location first, so a declaration that starts or ends
// inside a macro is cut at the place where the macro is used. An empty result also stands for
// invalid locations and an unreadable buffer, so callers must treat it as "no text".
std::string declSourceText(const clang::Decl *decl) {
  const clang::SourceManager &sm = decl->getASTContext().getSourceManager();
  clang::SourceLocation begin = sm.getExpansionLoc(decl->getBeginLoc());
  clang::SourceLocation end = sm.getExpansionLoc(decl->getEndLoc());
  // Offsets are compared and subtracted below, which has a meaning only within one file.
  if (begin.isInvalid() || end.isInvalid() || sm.getFileID(begin) != sm.getFileID(end))
    return {};
  // The end location points at the start of the last token. Without this step the text of `int f()
  // { return 1; }` would lose its closing brace.
  end = clang::Lexer::getLocForEndOfToken(end, 0, sm, decl->getASTContext().getLangOpts());
  if (end.isInvalid())
    return {};
  const unsigned from = sm.getFileOffset(begin), to = sm.getFileOffset(end);
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(sm.getFileID(begin), &invalid);
  // The subtraction below is unsigned: with `from` above `to` it would wrap to a huge length.
  if (invalid || from > to || to > buffer.size())
    return {};
  return buffer.substr(from, to - from).str();
}

std::string qualifiedDiagnosticName(const clang::NamedDecl *d) {
  std::string text;
  llvm::raw_string_ostream os(text);
  d->getNameForDiagnostic(os, d->getASTContext().getPrintingPolicy(), /*Qualified=*/true);
  return os.str();
}

namespace {

// Turns a Halstead formula into a plain function over the whole record. The formula is a template
// argument, so each instantiation has the one-parameter form that the table below needs, and the
// value is computed from the stored token counts.
template <double (*F)(const HalsteadCounts &)> double functionHalstead(const FunctionMetricRecord &r) {
  return F(r.halsteadCounts);
}
double npath(const FunctionMetricRecord &r) { return r.npath; }
double averageScopeDepth(const FunctionMetricRecord &r) { return r.avg_scope_nesting_depth; }
// The class is kept as a key and looked up on demand. collectFunctionMetrics sets that key for
// methods only, so a free function gives null here.
MetricRecord *parentClass(const FunctionMetricRecord &r) {
  return r.parentClassKey.empty() ? nullptr : findClassMetricRecord(metricData(), r.parentClassKey);
}

/// The file, line and column of the name, as the front end opened the file.
std::string functionLocation(const clang::FunctionDecl *f) {
  const clang::SourceManager &sm = f->getASTContext().getSourceManager();
  clang::SourceLocation loc = f->getLocation();
  if (loc.isInvalid())
    return {};
  // A name that comes from a macro is reported at the line and column of the macro use.
  loc = sm.getExpansionLoc(loc);
  std::string file;
  // Without a file entry, as for a buffer held in memory, the name stays empty and the result
  // looks like ":12:5".
  if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(sm.getFileID(loc)))
    file = std::string(entry->getName());
  return file + ":" + std::to_string(sm.getExpansionLineNumber(loc)) + ":" +
         std::to_string(sm.getExpansionColumnNumber(loc));
}

/// Whether the walk measures this function: a definition written in the program (no
/// instantiation, no member of a lambda class, no deduction guide).
/// With `skippedBodyCounts`, a definition whose body the parse skipped is measured as
/// well: the wrap-up run's parse skips bodies that the first run measured.
bool isMeasuredFunction(const clang::FunctionDecl *f, bool skippedBodyCounts) {
  // A deduction guide is a FunctionDecl too, so it has to be turned away explicitly.
  if (llvm::isa<clang::CXXDeductionGuideDecl>(f))
    return false;
  // `= default` and `= delete` have no body of their own but are definitions, so they pass; a
  // plain prototype does not.
  if (!f->doesThisDeclarationHaveABody() && !f->isExplicitlyDefaulted() && !f->isDeletedAsWritten() &&
      !(skippedBodyCounts && f->hasSkippedBody()))
    return false;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f); method && method->getParent()->isLambda())
    return false;
  // An instantiation repeats source text that is already measured at its template, so counting it
  // would measure the same lines again. An explicit specialization has text of its own and passes
  // through the default branch.
  switch (f->getTemplateSpecializationKind()) {
  case clang::TSK_ImplicitInstantiation:
  case clang::TSK_ExplicitInstantiationDeclaration:
  case clang::TSK_ExplicitInstantiationDefinition:
    return false;
  default:
    return true;
  }
}

bool isMeasuredClass(const clang::RecordDecl *d) {
  if (!d->isThisDeclarationADefinition() || !d->isCompleteDefinition())
    return false;
  // A struct of a C module is a plain RecordDecl, skips these tests and is measured.
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(d)) {
    if (cxx->isLambda())
      return false;
    const clang::TemplateSpecializationKind kind = cxx->getTemplateSpecializationKind();
    // Undeclared covers ordinary classes and the template patterns themselves. What is left out
    // here are the classes that the compiler instantiates from them.
    if (kind != clang::TSK_Undeclared && kind != clang::TSK_ExplicitSpecialization)
      return false;
  }
  return true;
}

} // namespace

// Ties each metric name to the way its value is read from a record. A new metric needs a field
// that collection fills, or a function over the record, and a row here.
void registerFunctionMetrics(MetricSubject &subject) {
  using R = FunctionMetricRecord;
  const MetricKind count = MetricKind::Count, measure = MetricKind::Measure;
  // The accessor and the kind are chosen separately: cyclomatic_complexity is read as a count but
  // registered as a measure. Some rows carry a fourth entry, a descriptive text. The rows
  // num_incoming_calls, num_calling_functions and num_called_functions are final only after
  // propagateIncomingCalls has run for all records.
  buildSubject(subject, {
      {"halstead_vocabulary", numberFunction<R>(functionHalstead<halsteadVocabulary>), measure},
      {"halstead_length", numberFunction<R>(functionHalstead<halsteadLength>), measure},
      {"halstead_volume", numberFunction<R>(functionHalstead<halsteadVolume>), measure},
      {"halstead_level", numberFunction<R>(functionHalstead<halsteadLevel>), measure},
      {"halstead_difficulty", numberFunction<R>(functionHalstead<halsteadDifficulty>), measure},
      {"halstead_effort", numberFunction<R>(functionHalstead<halsteadEffort>), measure},
      {"halstead_time", numberFunction<R>(functionHalstead<halsteadTime>), measure},
      {"halstead_bugs", numberFunction<R>(functionHalstead<halsteadBugs>), measure},
      {"num_lines", countMember<R>(&R::num_lines), count},
      {"num_comment_lines", countMember<R>(&R::num_comment_lines), count},
      {"num_code_lines", countMember<R>(&R::num_code_lines), count},
      {"num_empty_lines", countMember<R>(&R::num_empty_lines), count},
      {"num_return_stmts", countMember<R>(&R::num_return_stmts), count},
      {"num_forward_goto_stmts", countMember<R>(&R::num_forward_goto_stmts), count},
      {"num_backward_goto_stmts", countMember<R>(&R::num_backward_goto_stmts), count},
      {"num_loops", countMember<R>(&R::num_loops), count},
      {"num_monocarpic_do_stmts", countMember<R>(&R::num_monocarpic_do_stmts), count},
      {"num_non_term_cond_loops", countMember<R>(&R::num_non_term_cond_loops), count,
       "number of loops with facially non-terminating conditions"},
      {"cyclomatic_complexity", countMember<R>(&R::cyclomatic_complexity), measure},
      {"num_parameters", countMember<R>(&R::num_parameters), count},
      {"num_parameters_with_default_args", countMember<R>(&R::num_parameters_with_default_args), count},
      {"num_non_static_local_vars", countMember<R>(&R::num_non_static_local_vars), count},
      {"num_static_local_vars", countMember<R>(&R::num_static_local_vars), count},
      {"max_if_else_chain_paths", countMember<R>(&R::max_if_else_chain_paths), count},
      {"num_global_vars_referenced", countMember<R>(&R::num_global_vars_referenced), count},
      {"num_control_stmts", countMember<R>(&R::num_control_stmts), count},
      {"num_selection_stmts", countMember<R>(&R::num_selection_stmts), count},
      {"num_jump_stmts", countMember<R>(&R::num_jump_stmts), count},
      {"num_if_stmts", countMember<R>(&R::num_if_stmts), count},
      {"num_for_stmts", countMember<R>(&R::num_for_stmts), count},
      {"num_while_stmts", countMember<R>(&R::num_while_stmts), count},
      {"num_do_stmts", countMember<R>(&R::num_do_stmts), count},
      {"num_try_stmts", countMember<R>(&R::num_try_stmts), count},
      {"num_switch_stmts", countMember<R>(&R::num_switch_stmts), count},
      {"num_switch_stmts_without_default", countMember<R>(&R::num_switch_stmts_without_default), count},
      {"num_switch_cases", countMember<R>(&R::num_switch_cases), count},
      {"num_throw_exprs", countMember<R>(&R::num_throw_exprs), count},
      {"num_else", countMember<R>(&R::num_else), count, "number of uses of else"},
      {"num_stmts", countMember<R>(&R::num_stmts), count},
      {"num_expr_stmts", countMember<R>(&R::num_expr_stmts), count},
      {"max_scope_nesting_depth", countMember<R>(&R::max_scope_nesting_depth), count},
      {"avg_scope_nesting_depth", numberFunction<R>(averageScopeDepth), measure},
      {"max_loop_nesting_depth", countMember<R>(&R::max_loop_nesting_depth), count},
      {"npath", numberFunction<R>(npath), measure, "NPATH"},
      {"max_cases_in_switch", countMember<R>(&R::max_cases_in_switch), count},
      {"num_catch_handlers", countMember<R>(&R::num_catch_handlers), count},
      {"max_catch_handlers_in_try", countMember<R>(&R::max_catch_handlers_in_try), count},
      {"num_calls", countMember<R>(&R::num_calls), count},
      {"num_labels", countMember<R>(&R::num_labels), count},
      {"num_incoming_calls", countMember<R>(&R::num_incoming_calls), count},
      {"num_calling_functions", countMember<R>(&R::num_calling_functions), count},
      {"num_called_functions", countMember<R>(&R::num_called_functions), count},
      {"num_instance_data_members_read", countMember<R>(&R::num_instance_data_members_read), count},
      {"num_instance_data_members_written", countMember<R>(&R::num_instance_data_members_written), count},
      {"num_mutable_instance_data_members_read", countMember<R>(&R::num_mutable_instance_data_members_read), count},
      {"num_mutable_instance_data_members_written", countMember<R>(&R::num_mutable_instance_data_members_written),
       count},
      {"num_instance_data_members_referenced", countMember<R>(&R::num_instance_data_members_referenced), count},
      {"num_non_static_calls_non_this", countMember<R>(&R::num_non_static_calls_non_this), count,
       "number of non-static calls with base other than this"},
      {"parent_class", entityFunction<R>(parentClass), MetricKind::Entity},
  });
}

// Fills the record of one definition. It expects `r.key` to be set, since the file record refers
// to the function by it.
void collectFunctionMetrics(FunctionMetricRecord &r, const clang::FunctionDecl *f) {
  r.collected = true;
  const clang::SourceManager &sm = f->getASTContext().getSourceManager();
  // The outer start takes in template parameter lists that stand before the declaration.
  const clang::SourceLocation begin = sm.getExpansionLoc(f->getOuterLocStart());
  // The loop below increments, so both counters must start from zero whatever the record held.
  r.num_parameters = 0;
  r.num_parameters_with_default_args = 0;
  // An old-style C definition such as `int f(a) int a; {}` has no prototype and therefore reports
  // zero parameters.
  if (f->hasPrototype())
    for (const clang::ParmVarDecl *p : f->parameters()) {
      ++r.num_parameters;
      r.num_parameters_with_default_args += p->hasDefaultArg();
    }
  r.isLibrary = isLibraryDecl(f);
  // Only a function that starts in a real file is entered into a file's set of definitions. Being
  // a set, it keeps one entry per key.
  if (begin.isValid() && sm.getFileEntryRefForID(sm.getFileID(begin)))
    getFileMetricRecord(metricData(), sm, sm.getFileID(begin)).definedFunctions.insert(r.key);
  r.name = qualifiedDiagnosticName(f);
  r.location = functionLocation(f);
  r.cyclomatic_complexity = computeCyclomaticComplexity(f);
  const std::string text = declSourceText(f);
  setTextLineCounts(r, text);
  // With no text the line and token counts stay as they are, while the values taken from the
  // syntax tree are still collected.
  if (!text.empty()) {
    scanHalsteadTokens(r.halsteadCounts, text.data(), text.size(), f->getASTContext().getLangOpts().CPlusPlus,
                       currentContext().flag(Flag::dbg_T) > 0);
  }
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f)) {
    r.parentClassKey = metricEntityKey(method->getParent());
    // Any `operator=` counts as special, not just the copy and move forms: `S &operator=(int)` is
    // caught by the operator test alone.
    r.isSpecialMember = method->isImplicit() || method->isCopyAssignmentOperator() ||
                        method->isMoveAssignmentOperator() ||
                        method->getOverloadedOperator() == clang::OO_Equal ||
                        llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(method);
  }
  runFunctionMetricsVisitor(r, f);
  r.npath = computeNumberOfPaths(f);
}

// The first pass needs entities to measure them. A later pass needs them only in the wrap-up run
// or with the unit check, when declarations have to be matched to records that exist already.
bool metricEntitiesWanted(bool firstPass) {
  return metricsEnabled(metricSettings()) && (firstPass || currentLint().wrapUpRun || runConfig().unitCheck);
}

void noteMetricEntity(const clang::Decl *d, bool firstPass, bool enterDeclaration) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    // A later run only looks up the records of the first: a definition whose body its
    // parse skipped finds the record the first run made of the whole body.
    if (!isMeasuredFunction(f, !firstPass))
      return;
    // Only the first pass writes measurements. A null record means there is nothing to fill, but
    // the declaration can still be entered below.
    if (firstPass)
      if (FunctionMetricRecord *r = getFunctionMetricRecord(metricData(), f)) {
        collectFunctionMetrics(*r, f);
        // The smallest module number wins whatever the order of arrival: a record that holds 4 and
        // is collected in module 2 ends with 2.
        r->firstModule = std::min(r->firstModule, currentLint().moduleNumber);
      }
  } else if (const auto *c = llvm::dyn_cast<clang::RecordDecl>(d)) {
    if (!isMeasuredClass(c))
      return;
    if (firstPass)
      if (ClassMetricRecord *r = getClassMetricRecord(metricData(), c)) {
        collectClassMetrics(*r, c);
        r->firstModule = std::min(r->firstModule, currentLint().moduleNumber);
      }
  } else {
    return;
  }
  // This does not depend on the pass. The map holds bare pointers into the syntax tree, so an
  // entry must not be used after its ASTContext is gone. A later declaration with the same key
  // replaces the earlier one, and a declaration without a key is left out.
  if (enterDeclaration) {
    std::string key = metricEntityKey(d);
    if (!key.empty())
      metricEntityDecls()[key] = d;
  }
}

// Must run exactly once for each record: the first count is assigned, but the callees' counts are
// added to and would double on a second run. If f calls g three times and h once, f gets 2 called
// functions, and g gains 1 calling function and 3 incoming calls.
void propagateIncomingCalls(MetricData &store, FunctionMetricRecord &r) {
  r.num_called_functions = uint32_t(r.calleeCallCounts.size());
  // A callee without a record, for instance a library function that is only declared, is skipped
  // here but is still part of num_called_functions.
  for (const auto &[key, calls] : r.calleeCallCounts)
    if (FunctionMetricRecord *callee = findFunctionMetricRecord(store, key)) {
      ++callee->num_calling_functions;
      callee->num_incoming_calls += calls;
    }
}

} // namespace tarvex
