// The semantics of library calls in the walk: each argument described for the checks of
// the callee's semantics and their messages issued; the storage and streams a call
// returns; streams passed where their fate is unknown; calls of external functions
// recorded for later passes and the walks that replay them.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/EvaluatedInts.h"
#include "checks/program/LibraryCalls.h"

#include "ast/CrossModuleKeys.h"
#include "ast/ExpressionServices.h"
#include "ast/GlobalData.h"
#include "vt/LibraryCalls.h"

#include "clang/Analysis/Analyses/ExprMutationAnalyzer.h"
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex::vt::walk {

namespace {

APSIntInterval int128Of(int64_t v) {
  return APSIntInterval(llvm::APSInt(llvm::APInt(128, uint64_t(v), true), false));
}

APSIntInterval int128Of(const ByteSize &size) {
  return APSIntInterval(int128Of(size.min).min, int128Of(size.max).min);
}

/// The size in bytes of the string literal an argument is, through parentheses and
/// conversions.
std::optional<int64_t> stringLiteralSize(const clang::Expr *e) {
  const auto *s = llvm::dyn_cast<clang::StringLiteral>(ignoreParenImpCasts(e));
  if (!s)
    return std::nullopt;
  return int64_t(s->getByteLength()) + s->getCharByteWidth();
}

/// The value of a floating argument that is a constant, or a local variable that its
/// function never changes after its constant initializer.
std::optional<llvm::APFloat> constantFloatArgument(const clang::Expr *e, clang::ASTContext &ast) {
  llvm::APFloat value(0.0);
  if (e->EvaluateAsFloat(value, ast))
    return value;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!var || !var->hasLocalStorage() || llvm::isa<clang::ParmVarDecl>(var) ||
      var->getType().isVolatileQualified() || !var->getType()->isRealFloatingType() ||
      !var->getInit() || !var->getInit()->EvaluateAsFloat(value, ast))
    return std::nullopt;
  const auto *owner = llvm::dyn_cast_or_null<clang::FunctionDecl>(var->getParentFunctionOrMethod());
  if (!owner || !owner->getBody() ||
      clang::ExprMutationAnalyzer(*owner->getBody(), ast).isMutated(var))
    return std::nullopt;
  // The argument may be converted (float to double): the value in the argument's type.
  bool lost = false;
  value.convert(ast.getFloatTypeSemantics(e->getType()), llvm::APFloat::rmNearestTiesToEven, &lost);
  return value;
}

/// The interval's lower bound is the least value of its type.
bool atTypeMinimum(const APSIntInterval &v) {
  return !v.isUnsigned() && v.min == llvm::APSInt::getMinValue(v.getBitWidth(), false);
}

/// The floating interval's lower bound is at or below the least value of the signed
/// integer type, `width` bits wide, it was converted from.
bool atTypeMinimum(const FloatInterval &v, bool fromSigned, unsigned width) {
  if (!fromSigned)
    return false;
  llvm::APFloat least(v.min.getSemantics());
  least.convertFromAPInt(llvm::APInt::getSignedMinValue(width), /*IsSigned=*/true,
                         llvm::APFloat::rmNearestTiesToEven);
  return v.min.compare(least) != llvm::APFloat::cmpGreaterThan;
}

} // namespace

int FunctionWalk::argumentNullness(const ExprValue &v) const {
  switch (v.kind) {
  case CellKind::Null:
    return 1;
  case CellKind::NonNull:
    return 0;
  case CellKind::MaybeNull:
    // As for a dereference: a variable null only on paths that met above this branch, or
    // inside a called body's own branches, is no reason to suspect the pointer. A result
    // passed on directly may be null as its function says.
    if (v.source >= 0 && (state_.cells[v.source].nullDepth < depthMark(branchDepth) ||
                          (!frames_.empty() && branchDepth > frames_.back()->entryBranchDepth)))
      return -1;
    return 2;
  default:
    return -1;
  }
}

std::vector<ArgumentFacts> FunctionWalk::argumentFacts(const clang::CallExpr *call,
                                                       const FunctionSemantics &semantics,
                                                       const CallValues &values,
                                                       unsigned skip) {
  std::vector<ArgumentFacts> facts;
  facts.reserve(values.size() > skip ? values.size() - skip : 0);
  // In a called body, a call that only some paths of the callee reach may be guarded by
  // what the caller knows and the walk does not: no "possible" findings there.
  bool guardedByCaller = !frames_.empty() && branchDepth > frames_.back()->entryBranchDepth;
  for (unsigned i = skip; i < values.size(); ++i) {
    const ExprValue &v = values[i];
    ArgumentFacts a;
    a.expr = call->getArg(i);
    a.vague = v.vague || guardedByCaller;
    if (v.kind == CellKind::Integer)
      a.integer = v.interval;
    a.nullness = argumentNullness(v);
    if (v.buffer && (v.kind == CellKind::NonNull || v.kind == CellKind::MaybeNull)) {
      a.bufferSize = int128Of(v.buffer->size);
      a.room = a.bufferSize->subtract(v.buffer->offset.toInterval());
    } else if (std::optional<int64_t> size = stringLiteralSize(a.expr)) {
      a.bufferSize = a.room = int128Of(*size);
    }
    const clang::Expr *bare = a.expr->IgnoreParens();
    if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(bare)) {
      // The operand of an integral conversion, when constant: what the caller wrote.
      if (cast->getCastKind() == clang::CK_IntegralCast && a.integer &&
          cast->getSubExpr()->getType()->isIntegerType()) {
        if (std::optional<llvm::APSInt> operand = evaluatedInt(cast->getSubExpr(), ast_)) {
          a.convertedFrom = APSIntInterval(*operand);
        } else if (int id = cellIndex(stripReads(cast->getSubExpr()));
                   id >= 0 && id < static_cast<int>(state_.cells.size())) {
          // A variable converted: the value the walk keeps for it.
          ExprValue operandValue = valueOf(state_.cells[id]);
          if (operandValue.kind == CellKind::Integer && operandValue.interval && !operandValue.vague) {
            a.convertedFrom = *operandValue.interval;
            a.lowerBoundUnknown = atTypeMinimum(*a.convertedFrom);
          }
        }
      }
    }
    if (!a.integer && a.expr->getType()->isRealFloatingType() &&
        semantics.argumentFlags(int32_t(i - skip + 1)) & (Arg_dom_1 | Arg_dom_lt1 | Arg_dom_lt0 | Arg_dom_ltn1 | Arg_chneg)) {
      // The interval the walk keeps for the value (an integer converted to floating
      // brings its own, narrowed by the conditions on it; a comparison of a floating
      // variable forgets the variable's), else the constant the argument is.
      const auto *conversion = llvm::dyn_cast<clang::CastExpr>(a.expr->IgnoreParens());
      if (const FloatInterval *tracked = floatOf(v, a.expr->getType())) {
        a.real = *tracked;
        if (conversion && conversion->getCastKind() == clang::CK_IntegralToFloating) {
          clang::QualType from = conversion->getSubExpr()->getType();
          a.lowerBoundUnknown = atTypeMinimum(*tracked, from->isSignedIntegerOrEnumerationType(),
                                              unsigned(intWidth(from)));
        }
      } else if (std::optional<llvm::APFloat> value = constantFloatArgument(a.expr, ast_)) {
        a.real = FloatInterval(*value);
      }
    }
    int32_t number = int32_t(i - skip + 1);
    if (semantics.isStreamArgument(number) && v.source >= 0 &&
        v.source < static_cast<int>(state_.cells.size())) {
      Cell &c = state_.cells.write(v.source);
      if (c.kind == CellKind::NonNull || c.kind == CellKind::MaybeNull ||
          c.kind == CellKind::Unknown) {
        // A stream met first here is one of which nothing is known.
        c.file = c.file ? files_.copy(c.file) : files_.add(FileValue());
        a.file = &files_[c.file];
      }
    }
    facts.push_back(std::move(a));
  }
  return facts;
}

void FunctionWalk::issueFindings(const std::vector<CallFinding> &findings,
                                 const CallValues &values, unsigned skip,
                                 const clang::CallExpr *call) {
  for (const CallFinding &f : findings) {
    Report r = report(f.at, call, f.diagID);
    for (const FindingArgument &arg : f.arguments)
      std::visit([&](const auto &x) { r << x; }, arg);
    if (f.range.isValid())
      r << f.range;
    r.builder.reset();
    if (f.historyOfArgument >= 0 && unsigned(f.historyOfArgument) + skip < values.size())
      reportHistory(values[unsigned(f.historyOfArgument) + skip].history);
  }
}

void FunctionWalk::checkCallSemantics(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                                      const FunctionSemantics &semantics,
                                      const CallValues &values, unsigned skip) {
  if (state_.dead || !callee)
    return;
  std::vector<ArgumentFacts> facts = argumentFacts(call, semantics, values, skip);
  std::vector<CallFinding> findings;
  clang::SourceLocation at = call->getExprLoc();
  checkBufferSemantics(callee, semantics, facts, at, findings);
  checkUserSemantics(callee, semantics, facts, at,
                     analyzer_.compilerInstance && analyzer_.compilerInstance->hasPreprocessor()
                         ? &analyzer_.compilerInstance->getPreprocessor()
                         : nullptr,
                     findings);
  checkLibraryArguments(callee, semantics, facts, ast_, findings);
  if (!findings.empty())
    issueFindings(findings, values, skip, call);
}

void FunctionWalk::applyReturnSemantic(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                                       const FunctionSemantics &semantics, const CallValues &values,
                                       unsigned skip, ExprValue &result) {
  if (state_.dead || !callee || !semantics.returnExpression)
    return;
  clang::QualType type = call->getType();
  ReturnValueFacts current;
  current.integerType = isIntegerLike(type);
  if (current.integerType)
    current.width = intWidth(type), current.isUnsigned = unsignedType(type);
  // An integer of which nothing is known is unknown, not the whole range.
  if (result.kind == CellKind::Integer && result.interval && !result.interval->isWholeRange())
    current.integer = *result.interval;
  else
    current.unknown = result.kind == CellKind::Integer || result.kind == CellKind::Unknown ||
                      result.kind == CellKind::Uninitialized || result.kind == CellKind::PossiblyUninitialized;
  current.text = current.unknown ? "unknown" : describe(result);
  current.pointerType = type->isPointerType();
  current.null = result.kind == CellKind::Null;
  current.allocatedText = [&](const ReturnAllocation &a) { return describe(allocatedResult(call, a)); };
  std::vector<ArgumentFacts> facts = argumentFacts(call, semantics, values, skip);
  std::vector<CallFinding> findings;
  ReturnSemanticUpdate update = applyReturnSemantics(
      callee, semantics, facts, current, currentContext().isOn(Flag::so), call->getExprLoc(),
      analyzer_.compilerInstance && analyzer_.compilerInstance->hasPreprocessor()
          ? &analyzer_.compilerInstance->getPreprocessor()
          : nullptr,
      findings);
  if (update.integer) {
    result.kind = CellKind::Integer;
    result.interval = *update.integer;
  } else if (update.allocation) {
    result = allocatedResult(call, *update.allocation);
  }
  if (!findings.empty())
    issueFindings(findings, values, skip, call);
}

ExprValue FunctionWalk::allocatedResult(const clang::CallExpr *call, const ReturnAllocation &a) {
  ExprValue r;
  r.kind = a.mayBeNull ? CellKind::MaybeNull : CellKind::NonNull;
  r.serial = newObjectAt(call);
  r.allocation = call;
  r.allocator = a.allocator == 0 ? Allocator::New : a.allocator == 1 ? Allocator::NewArray : Allocator::Malloc;
  r.custody = Custody::Held;
  if (a.bytes) {
    // Elements of the type the result points to (bytes for void).
    clang::QualType t = call->getType();
    int64_t element = isVoidPointer(t) ? 1 : elementSize(t);
    ExprValue size;
    size.kind = CellKind::Integer;
    size.interval = *a.bytes;
    r.buffer = allocatedBuffer(size, int128Of(1), element > 0 ? element : 1);
  }
  allocateStorage(call, r, call->getType()->getPointeeType());
  return r;
}

void FunctionWalk::applyResultSemantics(const clang::CallExpr *call,
                                        const FunctionSemantics &semantics,
                                        const CallValues &values, ExprValue &result) {
  int32_t kind = semantics.functionKind;
  // Storage of a size known exactly or within bounds: what a copy into it may write, and
  // how far an access may reach. malloc takes the size, realloc the new size, calloc a
  // count and the size of each element.
  if (result.kind != CellKind::Null) {
    if (kind == FunctionKind_malloc && !values.empty())
      result.buffer = allocatedBuffer(values[0], int128Of(1), 1);
    else if (kind == FunctionKind_realloc && values.size() >= 2)
      result.buffer = allocatedBuffer(values[1], int128Of(1), 1);
    else if (kind == FunctionKind_calloc && values.size() >= 2 && values[1].kind == CellKind::Integer &&
             !values[1].vague && values[0].interval && values[0].interval->isUnsigned() == values[1].interval->isUnsigned())
      result.buffer = allocatedBuffer(values[0], *values[1].interval, 1);
  }
  if ((kind == FunctionKind_fopen || kind == FunctionKind_freopen) &&
      call->getType()->isPointerType()) {
    FileValue file;
    std::vector<CallFinding> findings;
    applyFopenSemantics(call, semantics, file, ast_, findings);
    result.file = files_.add(std::move(file));
    if (kind == FunctionKind_fopen && result.kind != CellKind::Null) {
      // The stream is the caller's to close.
      result.serial = newObjectAt(call);
      result.allocation = call;
      result.custody = Custody::Held;
    }
    if (!findings.empty())
      issueFindings(findings, values, 0, call);
    if (kind == FunctionKind_freopen)
      reopenStream(semantics, values, result);
  }
}

void FunctionWalk::reopenStream(const FunctionSemantics &semantics, const CallValues &values,
                                const ExprValue &result) {
  int32_t stream = semantics.fopenStreamArgument, name = semantics.fopenNameArgument;
  if (stream < 1 || unsigned(stream) > values.size())
    return;
  const ExprValue &s = values[unsigned(stream) - 1];
  if (s.source < 0 || s.source >= static_cast<int>(state_.cells.size()))
    return;
  // The stream variable now stands for the reopened stream; without a file name the
  // same file is opened again.
  Cell &c = state_.cells.write(s.source);
  if (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull && c.kind != CellKind::Null) {
    c.kind = CellKind::NonNull;
  } else if (c.file && name >= 1 && unsigned(name) <= values.size() &&
             values[unsigned(name) - 1].kind == CellKind::Null) {
    std::string previous = files_[c.file].fileName;
    files_[result.file].fileName = std::move(previous);
  }
  c.file = result.file;
}

void FunctionWalk::forgetStreamStates(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                                      const FunctionSemantics *semantics,
                                      const CallValues &values, unsigned skip) {
  for (unsigned i = skip; i < values.size(); ++i) {
    const ExprValue &v = values[i];
    if (!v.file || v.source < 0 || v.source >= static_cast<int>(state_.cells.size()) ||
        !state_.cells[v.source].file ||
        (semantics && semantics->isStreamArgument(int32_t(i - skip + 1))))
      continue;
    // A reopened stream is the one the call returns.
    if (semantics && semantics->functionKind == FunctionKind_freopen &&
        int32_t(i - skip + 1) == semantics->fopenStreamArgument)
      continue;
    // Only where the callee may write the stream.
    if (const clang::ParmVarDecl *param = parameterOf(callee, call, i); param && reach(param->getType()) != 2)
      continue;
    Cell &c = state_.cells.write(v.source);
    c.file = files_.copy(c.file);
    files_[c.file].setUnknownState();
  }
}

void FunctionWalk::recordCall(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                              const CallValues &values, unsigned skip) {
  if (values.size() <= skip || passCounter() >= currentContext().valueTracking.passes ||
      !callee->isExternallyVisible() || isLibraryDecl(callee->getCanonicalDecl()) ||
      !isIntermoduleEntity(callee) || !hasCrossModuleKey(callee))
    return;
  if (static_cast<int>(frames_.size() + replayPath_.size()) + 1 > depthLimit_)
    return;
  RecordedCall recorded;
  for (unsigned i = skip; i < values.size(); ++i)
    recorded.arguments.push_back(summaryOf(values[i]));
  auto &calls = threadGlobalData().recordedCalls[intermoduleKey(callee)];
  if (calls.size() >= kMaxRecordedCallsPerCallee) {
    if (verbose_)
      threadErrs() << "call of '" << callee->getNameAsString()
                   << "' not recorded: the calls recorded for it are at their limit\n";
    return;
  }
  if (calls.count(recorded))
    return;
  // The texts of the path, made once per recorded call.
  recorded.callPath = replayPath_;
  for (const std::unique_ptr<CallFrame> &f : frames_)
    recorded.callPath.push_back(locationText(f->location()) + " " + callText(*f));
  CallFrame self;
  self.callee = callee;
  self.arguments = llvm::ArrayRef<ExprValue>(values).drop_front(skip);
  for (unsigned i = skip; i < values.size(); ++i)
    self.pointees.push_back(pointedValue(values[i]));
  recorded.callPath.push_back(locationText(call->getBeginLoc()) + " " + callText(self));
  calls.insert(std::move(recorded));
}

std::string FunctionWalk::locationText(clang::SourceLocation loc) const {
  const clang::SourceManager &sm = ast_.getSourceManager();
  clang::PresumedLoc p = sm.getPresumedLoc(sm.getExpansionLoc(loc));
  if (p.isInvalid())
    return "???";
  return displayFileName(p.getFilename()) + ":" + std::to_string(p.getLine()) + ":" +
         std::to_string(p.getColumn());
}

ValueSummary FunctionWalk::summaryOf(const ExprValue &v) const {
  ValueSummary s;
  if (v.kind == CellKind::Integer) {
    s.interval = v.interval;
    return s;
  }
  int nullness = v.kind == CellKind::Null ? 1 : v.kind == CellKind::NonNull ? 0
               : v.kind == CellKind::MaybeNull ? 2 : -1;
  if (nullness < 0)
    return s;
  ValueSummary::Detail d;
  d.nullness = nullness;
  d.kind = int32_t(v.buffer && !v.buffer->single ? ValueKind::BufferPointer : ValueKind::ScalarPointer);
  if (v.buffer && !v.buffer->single)
    d.bounds = ValueSummary::BufferBounds{int128Of(v.buffer->size),
                                          llvm::APSInt(llvm::APInt(128, uint64_t(v.buffer->elementSize)), false),
                                          v.buffer->offset.toInterval(), v.buffer->nul,
                                          v.buffer->plainString};
  if (v.file) {
    auto file = std::make_shared<FileValue>(files_[v.file]);
    file->clearLocations();
    file->history.reset();
    d.file = std::move(file);
  }
  s.detail = std::move(d);
  return s;
}

void FunctionWalk::installReplayArguments() {
  for (unsigned i = 0; i < function_->getNumParams() && i < replay_->arguments.size(); ++i) {
    auto it = cellOf_.find(function_->getParamDecl(i));
    if (it == cellOf_.end())
      continue;
    Cell &c = state_.cells.write(it->second);
    const ValueSummary &s = replay_->arguments[i];
    if (s.interval && c.kind == CellKind::Integer && c.interval &&
        c.interval->getBitWidth() == s.interval->getBitWidth() &&
        c.interval->isUnsigned() == s.interval->isUnsigned()) {
      c.interval = s.interval;
      c.nonZero = false;
      c.vague = false;
    } else if (s.detail && function_->getParamDecl(i)->getType()->isPointerType()) {
      const ValueSummary::Detail &d = *s.detail;
      c.kind = d.nullness == 1 ? CellKind::Null : d.nullness == 0 ? CellKind::NonNull : CellKind::MaybeNull;
      c.vague = false;
      if (d.bounds && d.bounds->first.min.getSignificantBits() <= 63 &&
          d.bounds->first.max.getSignificantBits() <= 63 && !d.bounds->first.min.isNegative()) {
        Buffer b;
        b.size = ByteSize(d.bounds->first.min.getExtValue(), d.bounds->first.max.getExtValue());
        b.elementSize = int64_t(d.bounds->elementSize.getZExtValue());
        b.offset = Int128Interval::fromInterval(d.bounds->second);
        b.nul = d.bounds->nul;
        b.plainString = d.bounds->plainString;
        c.buffer = b;
      }
      if (d.file)
        c.file = files_.add(FileValue(static_cast<const FileValue &>(*d.file)));
    }
  }
}

void FunctionWalk::recordSignalHandler(const clang::CallExpr *call, const FunctionSemantics &semantics,
                                       const CallValues &values, unsigned skip) {
  // A replay walks a body whose module has been examined already.
  unsigned n = unsigned(semantics.signalRegisterArgument);
  if (replay_ || skip != 0 || n > values.size())
    return;
  const ExprValue &v = values[n - 1];
  const clang::FunctionDecl *handler = designatedFunction(v.kind, v.member);
  if (!handler && v.kind == CellKind::NonNull && v.pointee)
    if (auto it = memberCellsOf_.find(v.pointee); it != memberCellsOf_.end())
      for (int id : it->second) {
        if (id >= static_cast<int>(state_.cells.size()) || id >= static_cast<int>(declOf_.size()))
          continue;
        const auto *field = llvm::dyn_cast_or_null<clang::FieldDecl>(declOf_[id]);
        if (!field || !field->getType()->isFunctionPointerType())
          continue;
        const Cell &c = state_.cells[id];
        if (const clang::FunctionDecl *f = designatedFunction(c.kind, c.member); f && f->getNumParams() > 0) {
          handler = f;
          break;
        }
      }
  if (handler && handler->getNumParams() > 0)
    registerSignalHandler(analyzer_, call, n, handler);
}

void replayRecordedCalls(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function) {
  if (!function->isExternallyVisible() || !isIntermoduleEntity(function) ||
      !hasCrossModuleKey(function))
    return;
  GlobalDataReader hold;
  std::set<RecordedCall, RecordedCallOrder> calls;
  {
    std::lock_guard<std::mutex> taking(recordedCallsMutex());
    RecordedCallTable &table = sharedGlobalData().recordedCalls;
    auto it = table.find(intermoduleKey(function));
    if (it == table.end())
      return;
    calls.swap(it->second);
  }
  // The messages of the replays are issued even in a quiet pass.
  Lint &lint = currentLint();
  bool quiet = lint.quietMode;
  lint.quietMode = false;
  for (const RecordedCall &call : calls) {
    if (call.arguments.size() != function->getNumParams())
      continue;
    if (std::none_of(call.arguments.begin(), call.arguments.end(),
                     [](const ValueSummary &s) { return s.interval || s.detail; }))
      continue;
    if (isProgressShown(ProgressKind::SpecificWalk) && !call.callPath.empty())
      reportRunProgress("--- Starting Specific Walk: " + call.callPath.back() + "\n", 4,
                        ProgressKind::SpecificWalk);
    FunctionWalk walk(analyzer, function);
    walk.setReplay(&call);
    walk.run();
  }
  lint.quietMode = quiet;
}

} // namespace tarvex::vt::walk
