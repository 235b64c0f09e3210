// The checks of one library call against its semantics.
#include "vt/LibraryCalls.h"

#include "ast/ExpressionServices.h"
#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemEvaluation.h"
#include "vt/FloatValue.h"
#include "vt/FopenMode.h"
#include "vt/IntervalConversions.h"
#include "vt/LibraryChecks.h"
#include "vt/Value.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"

namespace tarvex::vt {

namespace {

// Sets only the message and its place. Callers add the arguments in the order their message takes
// them, and where needed the range and the argument history.
CallFinding finding(unsigned diagID, clang::SourceLocation at) {
  CallFinding f;
  f.diagID = diagID;
  f.at = at;
  return f;
}

// Argument numbers start at 1. Of two arguments, number 2 is the element at index 1, while 0 and 3
// give null, which callers must test before use.
const ArgumentFacts *argumentAt(const std::vector<ArgumentFacts> &arguments, unsigned number) {
  return number >= 1 && number <= arguments.size() ? &arguments[number - 1] : nullptr;
}

std::string argumentName(unsigned number) { return "argument " + std::to_string(number); }

/// The semantic expression printed at `level`, and whether a further level expands more.
std::string printed(SemEvaluationContext &context, const sem::SemExpression *node, int32_t level,
                    bool &expandable) {
  // The printing state in the context is cleared each time, because one context serves the
  // evaluation and then several printings; nothing left by one level may carry over into the next.
  expandable = false;
  context.expandingMacros.clear();
  context.expansions = 0;
  return printSemanticExpression(context, node, level, expandable);
}

/// The notes 896 that show a semantic expression expanded one level more each, while a
/// level still holds names to expand.
void noteSemanticExpansion(SemEvaluationContext &context, const sem::SemExpression *node,
                           clang::SourceLocation at, std::vector<CallFinding> &findings) {
  // Level 0 is already in the message these notes follow, so the notes start at level 1. `printed`
  // rewrites `more` on every round; the depth limit ends the loop even while names remain to
  // expand.
  bool more = true;
  for (int32_t level = 1; more && level <= int32_t(kSemExpansionDepthLimit); ++level) {
    CallFinding note = finding(diag::sem_expansion_note, at);
    note.arguments.push_back(printed(context, node, level, more));
    findings.push_back(std::move(note));
  }
}

/// The text of an argument's value for messages.
/// Nothing known of the value: the whole range of its type, an integer's or a floating
/// one's (from -Inf to +Inf, as a product that overflows both ways gives).
bool wholeRange(const ArgumentFacts &a) {
  // An integer fact takes precedence over a floating one. An argument with neither is not counted
  // as whole range, so callers get false for it.
  if (a.integer)
    return a.integer->isWholeRange();
  return a.real && a.real->min.isInfinity() && a.real->min.isNegative() &&
         a.real->max.isInfinity() && !a.real->max.isNegative();
}

std::string valueText(const ArgumentFacts &a) {
  if (a.integer)
    return a.integer->toString();
  if (a.real)
    return a.real->toString();
  return "unknown";
}

/// The string literal an argument is, through parentheses and conversions; null for
/// anything else and for literals that are not ordinary narrow strings.
const clang::StringLiteral *ordinaryStringLiteral(const clang::Expr *e) {
  const auto *s = llvm::dyn_cast<clang::StringLiteral>(ignoreParenImpCasts(e));
  return s && s->isOrdinary() ? s : nullptr;
}

/// A prototyped declaration of the function, following its redeclarations.
const clang::FunctionDecl *prototypedDeclaration(const clang::FunctionDecl *f) {
  // A redeclaration may carry the prototype that the declaration at the call lacks. Null means
  // that no declaration has one, and `checkLibraryArguments` then checks nothing.
  for (const clang::FunctionDecl *d : f->redecls())
    if (d->hasPrototype())
      return d;
  return nullptr;
}

// Turns the numbers in a StreamFinding into message ids. The default takes every number not
// listed, so a new number needs its own case or it is reported as `stream_wide_after_byte`.
unsigned streamDiagnostic(unsigned number) {
  switch (number) {
  case 2470: return diag::multiple_ungetc;
  case 2471: return diag::stream_op_after_close;
  case 2474: return diag::stream_readonly_flush;
  case 2475: return diag::stream_flush_after_read;
  case 2476: return diag::stream_illegal_read;
  case 2477: return diag::stream_illegal_write;
  case 2478: return diag::stream_read_after_write;
  case 2479: return diag::stream_write_after_read;
  case 2480: return diag::stream_byte_after_wide;
  default: return diag::stream_wide_after_byte;
  }
}

// The operation is applied to the file value of the argument itself, and what it finds comes back
// in `out`. The caller must have made sure that `a.expr` and `a.file` are set, since both are
// dereferenced here.
void checkStream(ArgumentFacts &a, uint64_t flags, clang::ASTContext &ast,
                 std::vector<CallFinding> &findings) {
  clang::SourceLocation at = a.expr->getExprLoc();
  llvm::SmallVector<StreamFinding, 2> out;
  applyStreamOperation(*a.file, flags, UniversalLocation(at, ast), out);
  for (const StreamFinding &s : out) {
    findings.push_back(finding(streamDiagnostic(s.number), at));
    // A note is written only when both its kind and its place are known. It is pushed right after
    // its finding, so the two stay adjacent in the list.
    if (!s.note || !s.noteAt)
      continue;
    unsigned note = s.note == 1 ? diag::vt_previous_stream_op
                    : s.note == 2 ? diag::vt_previous_stream_orientation
                                  : diag::vt_previous_stream_pushback;
    CallFinding n = finding(note, s.noteAt->location());
    // Only the note on the previous operation takes an argument, the word naming that operation.
    if (s.note == 1)
      n.arguments.push_back(std::string(s.word));
    findings.push_back(std::move(n));
  }
}

void checkDomainOf(const clang::FunctionDecl *callee, const ArgumentFacts &a, unsigned number,
                   uint64_t flags, std::vector<CallFinding> &findings) {
  // Integers and floating values are reduced to the same kind of bounds, so one `checkDomain`
  // serves both. An argument with neither fact has no bounds and is passed over.
  std::optional<DomainBounds> bounds;
  if (a.integer)
    bounds = domainBoundsOf(*a.integer);
  else if (a.real)
    bounds = domainBoundsOf(*a.real);
  if (!bounds)
    return;
  std::optional<DomainFinding> d = checkDomain(flags, *bounds);
  // An apparent error is reported however little else is known. A possible one is dropped when the
  // value is vague, its lower bound is unknown or it spans its whole type, as the doubt then comes
  // from missing knowledge and not from the call.
  if (!d || (!d->apparent && (a.vague || a.lowerBoundUnknown || wholeRange(a))))
    return;
  CallFinding f = finding(d->apparent ? diag::apparent_domain_error : diag::possible_domain_error,
                          a.expr->getExprLoc());
  f.arguments = {callee, int64_t(number), valueText(a), std::string(d->range)};
  findings.push_back(std::move(f));
}

void checkNegative(const clang::FunctionDecl *callee, const ArgumentFacts &a, unsigned number,
                   std::vector<CallFinding> &findings) {
  // An argument with neither an integer nor a floating fact stays at No and so yields no finding.
  TriState negative = TriState::No;
  if (a.integer)
    negative = belowZero(*a.integer);
  else if (a.real)
    negative = domainBoundsOf(*a.real).belowZero;
  // The value the caller wrote, before its conversion, when it is more likely negative.
  bool converted = false;
  if (a.convertedFrom && a.integer) {
    TriState before = a.convertedFrom->isNegative();
    if (uint8_t(before) > uint8_t(negative))
      negative = before, converted = true;
  }
  // Nothing known of the value (the whole range of its type) is no reason to suspect it.
  if (negative == TriState::No ||
      (negative == TriState::Possibly &&
       (a.vague || a.lowerBoundUnknown ||
        (wholeRange(a) && (!a.convertedFrom || a.convertedFrom->isWholeRange())))))
    return;
  CallFinding f = finding(negative == TriState::Yes ? diag::negative_value_semantic
                                                    : diag::possible_negative_value_semantic,
                          a.expr->getBeginLoc());
  f.range = a.expr->getSourceRange();
  // The message shows the value that gave the verdict. When a signed -1 has been converted to an
  // unsigned parameter, the converted value is large and positive, so the text must come from the
  // value before the conversion.
  f.arguments = {callee, converted ? a.convertedFrom->toString() : valueText(a),
                 "arg. no. " + std::to_string(number)};
  findings.push_back(std::move(f));
}

void checkNull(const clang::FunctionDecl *callee, const ArgumentFacts &a, unsigned number,
               std::vector<CallFinding> &findings) {
  // Zero or less means nothing to report. 1 is a definite null and is reported even for a vague
  // argument; 2 is a possible null and is dropped when the argument is vague.
  if (a.nullness <= 0 || (a.nullness == 2 && a.vague))
    return;
  CallFinding f = finding(a.nullness == 1 ? diag::null_ptr_arg_for_sem
                                          : diag::possible_null_ptr_arg_for_sem,
                          a.expr->getBeginLoc());
  f.range = a.expr->getSourceRange();
  f.arguments = {callee, "arg. no. " + std::to_string(number)};
  // The history index counts from 0 while the message counts from 1, so argument number 3 is
  // stored as 2.
  f.historyOfArgument = int(number) - 1;
  findings.push_back(std::move(f));
}

} // namespace

namespace {

/// A size whose upper bound is the limit (or one below it) of an integer type of 32 bits
/// or more: only the type bounds it (an unknown value converted, or wrapped by a step), and
/// a size that may exceed a buffer by that alone says nothing of the call.
bool boundedByTypeLimits(const APSIntInterval &size) {
  const llvm::APSInt &top = size.max;
  // A negative top must leave before the comparison below, which ignores the sign: a 32-bit -1 has
  // the same bits as the unsigned 32-bit maximum and would match it.
  if (top.isSigned() && top.isNegative())
    return false;
  for (unsigned width : {32u, 64u})
    for (bool isSigned : {false, true}) {
      llvm::APInt limit = isSigned ? llvm::APInt::getSignedMaxValue(width) : llvm::APInt::getMaxValue(width);
      // A value too large for this width must be skipped, not truncated. 2^32 + 2147483647 cut to
      // 32 bits would otherwise look like the signed 32-bit maximum.
      if (top.getActiveBits() > width)
        continue;
      llvm::APInt value = top.zextOrTrunc(width);
      // Both 2147483647 and 2147483646 match the signed 32-bit limit. At the unsigned maximum the
      // addition wraps to 0, but the first test has already matched there.
      if (value == limit || value + 1 == limit)
        return true;
    }
  return false;
}

} // namespace

// Runs each size check listed for the function kind over the argument facts. The numbers in a
// BufferCheck start at 1, and a check whose arguments or buffer room are missing is skipped
// without a finding.
void checkBufferSemantics(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                          const std::vector<ArgumentFacts> &arguments, clang::SourceLocation at,
                          std::vector<CallFinding> &findings) {
  for (const BufferCheck &check : bufferChecksOf(semantics.functionKind)) {
    const ArgumentFacts *buffer = argumentAt(arguments, check.buffer);
    const ArgumentFacts *size = argumentAt(arguments, check.size);
    // Where no product is involved, `count` stands for the buffer itself, so the tests below can
    // use it without a null check or a case for each kind.
    const ArgumentFacts *count =
        check.kind == BufferCheck::ProductAgainstBuffer ? argumentAt(arguments, check.count) : buffer;
    if (!buffer || !size || !count || !buffer->room)
      continue;
    // Stays empty when the facts for this kind of check are missing, which ends the check before
    // any comparison.
    std::optional<APSIntInterval> used;
    std::string usedBy = argumentName(check.size);
    switch (check.kind) {
    case BufferCheck::SizeAgainstBuffer:
      used = size->integer;
      break;
    case BufferCheck::ProductAgainstBuffer:
      // The factors are multiplied only when width and signedness agree; otherwise `used` stays
      // empty. A size of [4, 4] and a count of [10, 10] give [40, 40].
      if (size->integer && count->integer &&
          size->integer->getBitWidth() == count->integer->getBitWidth() &&
          size->integer->isUnsigned() == count->integer->isUnsigned())
        used = size->integer->multiply(*count->integer);
      usedBy = "arguments " + std::to_string(check.size) + "*" + std::to_string(check.count);
      break;
    case BufferCheck::BufferAgainstBuffer:
      used = size->room;
      // Here the size argument is itself a buffer, so its room is what gets compared and not an
      // integer value.
      break;
    }
    // A size of which nothing is known is no size used.
    if (!used || used->isWholeRange() || (size->integer && size->integer->isWholeRange()) ||
        (count->integer && count->integer->isWholeRange()))
      continue;
    SizeFinding found = compareSizes(*used, *buffer->room);
    if (found == SizeFinding::None)
      continue;
    bool apparent = found == SizeFinding::Apparent;
    // An apparent overrun skips these filters. A possible one is kept only if no argument involved
    // is vague, the upper bound is more than a type limit and, for a plain size, the buffer's size
    // is one exact value.
    if (!apparent && (size->vague || count->vague || buffer->vague || boundedByTypeLimits(*used) ||
                      (check.kind == BufferCheck::SizeAgainstBuffer &&
                       (!buffer->bufferSize || !buffer->bufferSize->isSingleValue()))))
      continue;
    // Whether the function reads or writes the buffer selects the message pair, and the certainty
    // selects the message within it.
    unsigned id = check.reading ? (apparent ? diag::apparent_access_beyond_array
                                            : diag::possible_access_beyond_array)
                                : (apparent ? diag::apparent_data_overrun
                                            : diag::possible_data_overrun);
    CallFinding f = finding(id, at);
    f.arguments = {callee, usedBy, used->toString(), argumentName(check.buffer),
                   buffer->room->toString()};
    findings.push_back(std::move(f));
  }
}

namespace {

/// The argument values a semantic expression is evaluated over (`owned` keeps them).
std::vector<const Value *> semanticArguments(const std::vector<ArgumentFacts> &arguments,
                                             std::vector<std::unique_ptr<Value>> &owned) {
  // Builds one value for each argument in the same order, with an unknown value holding the place
  // of an argument without facts, so positions still match the call.
  std::vector<const Value *> values;
  for (const ArgumentFacts &a : arguments) {
    if (a.integer)
      owned.push_back(std::make_unique<IntegerValue>(*a.integer));
    else if (a.real)
      owned.push_back(std::make_unique<FloatValue>(*a.real));
    else
      owned.push_back(std::make_unique<UnknownValue>());
    // The raw pointer stays valid when `owned` grows, because growth moves the unique_ptrs and not
    // the values they own. `owned` must outlive every use of the returned vector.
    values.push_back(owned.back().get());
  }
  return values;
}

/// Message 2425 when the evaluation could not resolve the expression; true when reported.
bool reportRejected(SemEvaluationContext &context, const clang::FunctionDecl *callee,
                    const sem::SemExpression *expression, clang::SourceLocation at,
                    std::vector<CallFinding> &findings) {
  // Must run after the evaluation, which fills `errors`, and before its results are used: callers
  // stop as soon as this returns true.
  if (context.errors.empty())
    return false;
  std::string reasons;
  // Joins the errors with a comma and a space, with no separator before the first.
  for (const std::string &e : context.errors)
    reasons += (reasons.empty() ? "" : ", ") + e;
  bool expandable = false;
  CallFinding f = finding(diag::user_sem_rejected, at);
  f.arguments = {callee, printed(context, expression, 0, expandable), reasons};
  findings.push_back(std::move(f));
  if (expandable)
    noteSemanticExpansion(context, expression, at, findings);
  return true;
}

/// A message whose semantic text, printed at level 0, may be followed by its expansions.
void reportWithSemantic(SemEvaluationContext &context, CallFinding f, const sem::SemExpression *node,
                        size_t position, std::vector<CallFinding> &findings) {
  bool expandable = false;
  // `position` is the index the printed text takes among the arguments already set, and must not
  // exceed their number. {callee} with 1 becomes {callee, text}; {result, range, callee} with 2
  // becomes {result, range, text, callee}.
  f.arguments.insert(f.arguments.begin() + position, printed(context, node, 0, expandable));
  // The location is copied out because `f` is moved away before the expansion notes need it.
  clang::SourceLocation at = f.at;
  findings.push_back(std::move(f));
  if (expandable)
    noteSemanticExpansion(context, node, at, findings);
}

/// Whether `candidate` (in `current`'s terms) lies inside `current` and is smaller.
bool isStrictSubinterval(const APSIntInterval &current, const APSIntInterval &candidate) {
  // The copies supply the width and signedness that `saturatingConvert` keeps, so all four bounds
  // compare in one type. For a current unsigned 8-bit [0, 255], candidate [-5, 10] clamps to [0,
  // 10] and is smaller, while [0, 300] clamps to [0, 255] and is not.
  llvm::APSInt lo = current.min, hi = current.max;
  saturatingConvert(lo, candidate.min);
  saturatingConvert(hi, candidate.max);
  return current.min <= lo && hi <= current.max && (lo > current.min || hi < current.max);
}

} // namespace

// Evaluates the function-wide expression over the arguments. A rejected expression yields only the
// rejection message; otherwise a finding is made just when the evaluation names a culprit, and
// that part is printed instead of the whole expression.
void checkUserSemantics(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                        const std::vector<ArgumentFacts> &arguments, clang::SourceLocation at,
                        clang::Preprocessor *preprocessor, std::vector<CallFinding> &findings) {
  const sem::SemExpression *expression = semantics.functionWideExpression.get();
  if (!expression)
    return;
  std::vector<std::unique_ptr<Value>> owned;
  std::vector<const Value *> values = semanticArguments(arguments, owned);
  SemEvaluationContext context;
  context.reset();
  context.location = at;
  context.preprocessor = preprocessor;
  evaluateSemanticExpression(context, *expression, callee, values);
  if (reportRejected(context, callee, expression, at, findings) || !context.culprit)
    return;
  CallFinding f = finding(diag::sem_user_violation, at);
  f.arguments = {callee};
  reportWithSemantic(context, std::move(f), context.culprit, 1, findings);
}

// Evaluates the return expression against the result known so far, then reports a violation,
// describes an allocation or narrows an integer result. An update left empty tells the caller to
// keep what it has.
ReturnSemanticUpdate applyReturnSemantics(const clang::FunctionDecl *callee,
                                          const FunctionSemantics &semantics,
                                          const std::vector<ArgumentFacts> &arguments,
                                          const ReturnValueFacts &current, bool override,
                                          clang::SourceLocation at, clang::Preprocessor *preprocessor,
                                          std::vector<CallFinding> &findings) {
  ReturnSemanticUpdate update;
  const sem::SemExpression *expression = semantics.returnExpression.get();
  if (!expression)
    return update;
  std::vector<std::unique_ptr<Value>> owned;
  std::vector<const Value *> values = semanticArguments(arguments, owned);
  // A known integer, an unknown result and no usable result at all each need their own value kind.
  // The context holds only a raw pointer to it, so `returned` has to live until the evaluation is
  // over.
  std::unique_ptr<Value> returned;
  if (current.integer)
    returned = std::make_unique<IntegerValue>(*current.integer);
  else if (current.unknown)
    returned = std::make_unique<UnknownValue>();
  else
    returned = std::make_unique<VoidValue>();
  SemEvaluationContext context;
  context.reset();
  context.location = at;
  context.preprocessor = preprocessor;
  context.returnValue = returned.get();
  evaluateSemanticExpression(context, *expression, callee, values);
  if (reportRejected(context, callee, expression, at, findings))
    return update;
  // A result that breaks the semantic is reported either way. Without `override` the current facts
  // are kept; with it the work goes on, and the bounds from the semantic may replace them.
  if (context.culprit) {
    CallFinding f = finding(diag::sem_return_violation, at);
    f.arguments = {callee, current.text};
    reportWithSemantic(context, std::move(f), context.culprit, 1, findings);
    if (!override)
      return update;
  }
  // Bounds are of use only if the evaluation was precise and the expression really refers to the
  // return value.
  if (context.imprecise || !context.returnReferenced)
    return update;
  // A pointer result the semantic allocates: new storage, of the size it names unless it
  // is one object of new. A null result stays null unless the semantic overrides it.
  if (current.pointerType && context.allocationDescribed && (override || !current.null)) {
    ReturnAllocation allocation;
    allocation.allocator = context.allocationKind;
    allocation.mayBeNull = context.returnMayBeNull;
    // Kind 0 leaves `bytes` empty. For the other kinds the bounds on the return value are taken as
    // the size of the storage, not as a value of the pointer.
    if (allocation.allocator != 0)
      allocation.bytes = APSIntInterval(context.returnLowerBound, context.returnUpperBound);
    CallFinding f = finding(diag::sem_return_result, at);
    // The callback that describes the allocation is optional, and without it the text is empty. It
    // has to run before `allocation` is moved into the update.
    f.arguments = {current.text, current.allocatedText ? current.allocatedText(allocation) : std::string(),
                   callee};
    reportWithSemantic(context, std::move(f), expression, 2, findings);
    update.allocation = std::move(allocation);
    return update;
  }
  // Otherwise only an integer result is narrowed; pointer results keep what the walk knows
  // of them.
  if (!current.integerType || (!current.integer && !current.unknown))
    return update;
  APSIntInterval candidate(context.returnLowerBound, context.returnUpperBound);
  std::optional<APSIntInterval> updated;
  if (current.integer) {
    // Without `override` only a strictly smaller interval is taken: for a current [0, 100],
    // candidate [1, 10] is used, but [0, 100] or [50, 200] is not. With `override` the candidate
    // is taken even when it is wider.
    if (isStrictSubinterval(*current.integer, candidate) || override) {
      // The copy only provides the type of the result. Both bounds are overwritten, clamped to
      // what that type can hold.
      APSIntInterval narrowed = *current.integer;
      saturatingConvert(narrowed.min, candidate.min);
      saturatingConvert(narrowed.max, candidate.max);
      updated = narrowed;
    }
  } else {
    // With no interval known, the whole range serves as a target of the right width and
    // signedness, and any candidate counts as an update.
    APSIntInterval converted = APSIntInterval::wholeRange(current.width, current.isUnsigned);
    saturatingConvert(converted.min, candidate.min);
    saturatingConvert(converted.max, candidate.max);
    updated = converted;
  }
  // An empty `updated` means the semantic added nothing to what was known, which has its own
  // message with one argument fewer. The insert position below changes with it.
  CallFinding f = finding(updated ? diag::sem_return_result : diag::sem_return_result_less_specific, at);
  if (updated)
    f.arguments = {current.text, updated->toString(), callee};
  else
    f.arguments = {current.text, callee};
  reportWithSemantic(context, std::move(f), expression, updated ? 2 : 1, findings);
  update.integer = updated;
  return update;
}

// Runs the stream, domain, negative and null checks that the flags of each argument ask for. The
// checks are independent, so one argument can give several findings, in that order.
void checkLibraryArguments(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                           std::vector<ArgumentFacts> &arguments, clang::ASTContext &ast,
                           std::vector<CallFinding> &findings) {
  if (!callee)
    return;
  const clang::FunctionDecl *prototyped = prototypedDeclaration(callee);
  if (!prototyped)
    return;
  // `i` counts from 1 as the semantics do, so the vector and the parameter list are both read at i
  // - 1.
  for (unsigned i = 1; i <= arguments.size(); ++i) {
    ArgumentFacts &a = arguments[i - 1];
    uint64_t flags = semantics.argumentFlags(int32_t(i));
    if (!flags || !a.expr)
      continue;
    // An argument passed through an ellipsis has no parameter declaration. The count must
    // therefore be tested before `getParamDecl` is called.
    if (semantics.isStreamArgument(int32_t(i)) && a.file && i <= prototyped->getNumParams() &&
        prototyped->getParamDecl(i - 1)->getType()->isPointerType())
      checkStream(a, flags, ast, findings);
    if (flags & (Arg_dom_1 | Arg_dom_lt1 | Arg_dom_lt0 | Arg_dom_ltn1))
      checkDomainOf(callee, a, i, flags, findings);
    if (flags & Arg_chneg)
      checkNegative(callee, a, i, findings);
    if (flags & ArgPointer)
      checkNull(callee, a, i, findings);
  }
}

// Records the opening of the file and what the mode and name literals tell. Where an argument is
// not an ordinary string literal, the matching fields of `file` keep their values.
void applyFopenSemantics(const clang::CallExpr *call, const FunctionSemantics &semantics,
                         FileValue &file, clang::ASTContext &ast, std::vector<CallFinding> &findings) {
  file.setOpened(UniversalLocation(call->getExprLoc(), ast));
  // Both numbers start at 1, so a value below 1 names no argument; a number beyond the arguments
  // of this call is ignored too.
  int32_t mode = semantics.fopenModeArgument, name = semantics.fopenNameArgument;
  if (mode >= 1 && unsigned(mode) <= call->getNumArgs())
    if (const clang::StringLiteral *s = ordinaryStringLiteral(call->getArg(unsigned(mode) - 1))) {
      llvm::StringRef text = s->getString();
      clang::SourceLocation at = call->getArg(unsigned(mode) - 1)->getExprLoc();
      // The callback may run more than once for one mode string, and each run adds a finding at
      // the mode argument.
      FopenModeFlags flags = checkFopenMode(text, false, at.isValid(), [&](const FopenModeFinding &m) {
        CallFinding f = finding(m.number == 2472 ? diag::stream_bad_fopen_mode_component
                                                 : diag::stream_invalid_fopen_mode,
                                at);
        // The two messages take their arguments in different order: the component message ends
        // with the full mode text, the other begins with it.
        if (m.number == 2472)
          f.arguments = {unsigned(m.select), m.text, text.str()};
        else
          f.arguments = {text.str(), m.reason};
        findings.push_back(std::move(f));
      });
      // The flags are applied even if the mode string drew findings. With a literal mode the
      // answer is plain Yes or No, never Possibly.
      file.readable = flags.readable() ? TriState::Yes : TriState::No;
      file.writable = flags.writable() ? TriState::Yes : TriState::No;
      file.modeText = fopenModeString(flags);
    }
  if (name >= 1 && unsigned(name) <= call->getNumArgs())
    if (const clang::StringLiteral *s = ordinaryStringLiteral(call->getArg(unsigned(name) - 1)))
      file.fileName = s->getString().str();
}

} // namespace tarvex::vt
