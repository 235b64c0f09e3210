// Stack usage: a small model of each function's automatic storage (every local adds its
// size, a block releases what it declared, a call adds the call overhead while it lasts),
// recorded per function key and turned into whole-program totals at the wrap-up.
#include "ast/StackUsage.h"

#include "ast/CrossModuleKeys.h"
#include "ast/ExpressionServices.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"
#include "metrics/MetricRun.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"

#include <limits>
#include <vector>

namespace tarvex {

namespace {

// The sum is formed in 64 bits and pinned at the largest 32-bit value instead of wrapping to a
// small one: 4294967290 plus 10 gives 4294967295.
uint32_t saturatedAdd(uint32_t a, uint64_t b) {
  uint64_t sum = uint64_t(a) + b;
  return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : uint32_t(sum);
}

/// Saved values with a current and a maximum; adding raises both.
class LintStack {
public:
  // Only the current figure is saved. The maximum is not, so a peak reached inside a block or a
  // call outlasts the matching pop().
  void push() { saved_.push_back(current); }
  void pop() {
    TRVX_CHECK(!saved_.empty());
    current = saved_.back();
    saved_.pop_back();
  }
  void add(uint64_t amount) {
    current = saturatedAdd(current, amount);
    if (current > maximum)
      maximum = current;
  }
  uint32_t current = 0;
  uint32_t maximum = 0;

private:
  std::vector<uint32_t> saved_;
};

/// Statements nested deeper than this are not followed (the walk recurses).
constexpr int kMaxStackWalkDepth = 1000;

/// One function's walk.
class StackWalk {
public:
  StackWalk(StackUsageRecord &record, const clang::ASTContext &context, DeclSerials &serials, bool diagram)
      : record_(record), context_(context), serials_(serials), diagram_(diagram) {}

  void declaration(const clang::ValueDecl *d);
  void statement(const clang::Stmt *s);
  LintStack usage;

private:
  /// The diagram's next line, indented; only while the diagram is drawn. Nothing is
  /// written otherwise: a stream shared by the module threads (llvm::nulls()) would have
  /// its buffer set up and filled by several at once.
  llvm::raw_ostream &line() {
    TRVX_CHECK(diagram_);
    return threadErrs().indent(4 * depth_);
  }
  void call(const clang::FunctionDecl *callee, llvm::ArrayRef<const clang::Expr *> args);
  // A condition that declares a variable is walked as that declaration, which covers the
  // initializer and the storage; the condition expression itself would then only read the
  // variable.
  void conditionOf(const clang::VarDecl *variable, const clang::Expr *condition) {
    if (variable)
      declaration(variable);
    else
      statement(condition);
  }

  StackUsageRecord &record_;
  const clang::ASTContext &context_;
  DeclSerials &serials_;
  bool diagram_;
  unsigned depth_ = 0;
  int recursion_ = 0;
};

// Counts one parameter or local and records the calls that its initialization and destruction
// make. The size is added last, so calls in the initializer are measured on top of the storage in
// use before it.
void StackWalk::declaration(const clang::ValueDecl *d) {
  if (!d->getParentFunctionOrMethod())
    return;
  clang::QualType type = d->getType();
  // These types have no size that is known here, and getTypeSize below needs one.
  if (type->isIncompleteType() || type->isUndeducedAutoType() ||
      type.getCanonicalType()->isVariableArrayType())
    return;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d)) {
    // getDefaultArg must not be asked for an argument that is still unparsed or uninstantiated.
    // The null passed in those cases, or when there is no default, is ignored by statement().
    if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(v))
      statement(p->hasDefaultArg() && !p->hasUnparsedDefaultArg() && !p->hasUninstantiatedDefaultArg()
                    ? p->getDefaultArg()
                    : nullptr);
    else
      statement(v->getInit());
    // A static local takes no automatic storage, but the calls in its initializer have been
    // recorded by now, because this function is the one that runs them.
    if (v->isStaticLocal())
      return;
    // The destructor runs at the end of the variable's scope although no expression names it, so
    // it is entered here as one more callee.
    if (const auto *record = llvm::dyn_cast<clang::RecordType>(v->getType().getTypePtr()))
      if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(record->getDecl()))
        if (cxx->hasDefinition())
          if (const clang::CXXDestructorDecl *dtor = cxx->getDestructor())
            call(dtor, {});
  }
  if (type->isDependentType())
    return;
  // getTypeSize answers in bits: 32 bits with 8-bit characters give 4 bytes. Sizes are summed
  // without padding, so such an int and a char add 5.
  uint64_t size = context_.getTypeSize(type) / context_.getCharWidth();
  usage.add(size);
  if (diagram_)
    line() << d->getName() << " [+" << size << "] -> " << usage.current << ", " << usage.maximum << "\n";
}

// Arguments are walked before the overhead goes on, so nested calls do not pile up: with 16 bytes
// in use and an overhead of 8, f(g()) peaks at 24, not 32. The callee's own need is not added
// here; StackReport::total does that from the recorded key.
void StackWalk::call(const clang::FunctionDecl *callee, llvm::ArrayRef<const clang::Expr *> args) {
  for (const clang::Expr *arg : args)
    statement(arg);
  if (!callee) {
    // Without a known target there is nothing to look up later, so the whole function becomes
    // "non-deterministic".
    record_.kind = 3;
    return;
  }
  usage.push();
  usage.add(uint32_t(std::max(0, currentContext().stack.callOverhead)));
  if (diagram_)
    line() << "() -> " << usage.current << ", " << usage.maximum << "\n";
  usage.pop();
  std::string name = callee->getQualifiedNameAsString();
  if (!record_.callees.count(name))
    record_.callees.emplace(name, functionStackKey(callee, currentLint().moduleNumber, serials_));
}

// Walks a statement and what lies below it, adding storage as it is declared. Null is accepted, so
// optional parts can be passed without a test. The inside of a lambda is not followed, since its
// body runs in the frame of its own call operator.
void StackWalk::statement(const clang::Stmt *s) {
  if (!s || recursion_ > kMaxStackWalkDepth)
    return;
  ++recursion_;
  if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
    for (const clang::Decl *d : ds->decls())
      if (const auto *value = llvm::dyn_cast<clang::ValueDecl>(d))
        declaration(value);
  } else if (llvm::isa<clang::LambdaExpr>(s)) {
  } else if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s)) {
    if (diagram_)
      line() << "{\n";
    ++depth_;
    // Storage declared in the block is given back at its end, so sibling blocks of 32 and 48 bytes
    // peak at 48, not 80.
    usage.push();
    for (const clang::Stmt *child : block->body())
      statement(child);
    uint32_t reached = usage.current;
    usage.pop();
    --depth_;
    if (diagram_)
      line() << "} [-" << reached - usage.current << "] -> " << usage.current << ", " << usage.maximum << "\n";
  } else if (const auto *i = llvm::dyn_cast<clang::IfStmt>(s)) {
    // The outer level keeps a condition variable alive for both branches; the inner one drops what
    // an unbraced first branch declared before the second is walked. A 4-byte condition variable
    // with branches of 16 and 8 bytes peaks at 20, not 28.
    usage.push();
    conditionOf(i->getConditionVariable(), i->getCond());
    usage.push();
    // The branch taken only during constant evaluation uses no stack at run time: the first one of
    // `if consteval`, the second one of `if !consteval`.
    if (!i->isNonNegatedConsteval())
      statement(i->getThen());
    usage.pop();
    if (!i->isNegatedConsteval())
      statement(i->getElse());
    usage.pop();
  } else if (const auto *w = llvm::dyn_cast<clang::WhileStmt>(s)) {
    // The body is walked once, because each turn of the loop reuses the same storage.
    usage.push();
    conditionOf(w->getConditionVariable(), w->getCond());
    statement(w->getBody());
    usage.pop();
  } else if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s)) {
    usage.push();
    conditionOf(sw->getConditionVariable(), sw->getCond());
    statement(sw->getBody());
    usage.pop();
  } else if (const auto *f = llvm::dyn_cast<clang::ForStmt>(s)) {
    usage.push();
    statement(f->getInit());
    conditionOf(f->getConditionVariable(), f->getCond());
    statement(f->getInc());
    statement(f->getBody());
    usage.pop();
  } else if (const auto *c = llvm::dyn_cast<clang::CallExpr>(s)) {
    // The callee expression can contain calls of its own, as in f()(), so it is walked before the
    // arguments.
    statement(c->getCallee());
    const auto *callee = directCalleeOf(c);
    call(callee, llvm::ArrayRef<const clang::Expr *>(c->getArgs(), c->getNumArgs()));
  } else if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(s)) {
    call(construct->getConstructor(),
         llvm::ArrayRef<const clang::Expr *>(construct->getArgs(), construct->getNumArgs()));
  } else if (const auto *n = llvm::dyn_cast<clang::CXXNewExpr>(s)) {
    statement(n->getInitializer());
  } else if (const auto *d = llvm::dyn_cast<clang::CXXDeleteExpr>(s)) {
    statement(d->getArgument());
  } else {
    for (const clang::Stmt *child : s->children())
      statement(child);
  }
  --recursion_;
}

// True as soon as one consumer of the records is active. The flags sd and dbg_s print while
// functions are being recorded; by themselves they do not make produceStackReport go on.
bool stackRecordingWanted(LintContext &context) {
  static const unsigned recursive[] = {9070};
  return context.stack.stackReportEnabled || context.isOn(Flag::sd) || context.flag(Flag::dbg_s) > 0 ||
         canIssueAnyMessage(context, recursive, 1) || metricsCollectedInRun();
}

// --- the report --------------------------------------------------------------------------

const char *kindText(uint8_t kind) {
  // The order carries meaning, as the code compares kinds by number: 0 to 2 involve recursion, 3
  // and 4 have no known bound, and from 5 on the total is a definite figure.
  static const char *const texts[] = {"recursive loop", "recursive", "calls recursive",
                                      "non-deterministic", "calls non-deterministic", "finite",
                                      "explicit", "external"};
  return kind < 8 ? texts[kind] : "invalid";
}

// Computes totals depth first over the recorded calls and finds call cycles on the way with
// Tarjan's strongly connected components. A record's index is its order of discovery, and its
// lowLink is the smallest index found so far through records that are still open.
class StackReport {
public:
  explicit StackReport(std::unordered_map<std::string, StackUsageRecord> &records,
                       const LintStackOptions &options)
      : records_(records), options_(options) {}

  uint32_t total(const std::string &name, const std::string &key);
  std::vector<StackUsageRecord> extras;
  unsigned recursionCount = 0;

private:
  std::unordered_map<std::string, StackUsageRecord> &records_;
  const LintStackOptions &options_;
  // Records whose component is not closed yet. A record's onStack flag must match its presence
  // here.
  std::vector<StackUsageRecord *> componentStack_;
  uint32_t counter_ = 0;
  std::unordered_map<const StackUsageRecord *, bool> inProgress_;
};

// Returns the bytes needed by a function together with its deepest chain of calls. A size given in
// the options wins over a record, and a function with neither gets the configured external size.
// Results are kept in the record, so later requests return at once.
uint32_t StackReport::total(const std::string &name, const std::string &key) {
  if (auto it = options_.functionStack.find(name); it != options_.functionStack.end()) {
    StackUsageRecord extra;
    extra.name = name;
    extra.key = key;
    extra.kind = 6;
    // The size given is the function's whole need: a total with no automatic storage.
    extra.total = uint32_t(std::max(0, it->second));
    extra.done = true;
    extras.push_back(extra);
    return extra.total;
  }
  auto found = records_.find(key);
  if (found == records_.end()) {
    StackUsageRecord extra;
    extra.name = name;
    extra.key = key;
    extra.kind = 7;
    extra.total = extra.autoUsage = uint32_t(std::max(0, options_.externalStack));
    extra.done = true;
    extras.push_back(extra);
    return extra.total;
  }
  StackUsageRecord &r = found->second;
  // Index 0 marks a record not visited yet, which is why the counter is raised before it is used.
  // The largest lowLink stands for no link to an open record.
  if (r.index == 0) {
    r.index = ++counter_;
    r.lowLink = 0xFFFFFFFFu;
    r.onStack = true;
    componentStack_.push_back(&r);
  }
  if (r.done)
    return r.total;
  // Arriving here means that the record was reached again from its own callees. Handing back the
  // figure so far ends the recursion: a function of 32 bytes that calls itself gets 32 from the
  // inner request and ends with 64.
  if (inProgress_[&r]) {
    r.done = true;
    return r.total;
  }
  r.total = r.autoUsage;
  bool firstOnStack = true;
  for (const auto &[calleeName, calleeKey] : r.callees) {
    inProgress_[&r] = true;
    uint32_t t = total(calleeName, calleeKey);
    inProgress_[&r] = false;
    // Calls follow one another, so the deepest one counts and not their sum: 32 own bytes with
    // callees of 48 and 16 give 80.
    r.total = std::max(r.total, saturatedAdd(r.autoUsage, t));
    auto worst = [&] {
      r.worstCalleeName = calleeName;
      r.worstCalleeKey = calleeKey;
      r.worstCalleeUsage = t;
    };
    if ((r.worstCalleeUsage == 0 || t > r.worstCalleeUsage) && r.kind >= 3)
      worst();
    auto callee = records_.find(calleeKey);
    if (callee == records_.end())
      continue;
    StackUsageRecord &e = callee->second;
    // Recursion below makes the caller "calls recursive", unless it is already known to be part of
    // a cycle (0 or 1).
    if (e.kind < 3 && r.kind >= 2) {
      r.kind = 2;
      worst();
    }
    // An unknown bound spreads only to a caller that is still "finite", so a recursive kind is not
    // overwritten.
    if ((e.kind == 3 || e.kind == 4) && r.kind == 5) {
      r.kind = 4;
      worst();
    }
    // A callee still open after its visit belongs to the same cycle as this record. For f and g
    // calling each other, g sees f open and sets it to 0 and itself to 1; back in f, g is set to 0
    // too, so both end as "recursive loop".
    if (e.onStack) {
      r.lowLink = std::min({r.lowLink, e.lowLink, e.index});
      if (r.kind != 0)
        r.kind = 1;
      if (firstOnStack) {
        e.kind = 0;
        worst();
        firstOnStack = false;
      } else if (e.kind != 0) {
        e.kind = 1;
      }
    }
  }
  // No link leads to an earlier record, so this one is the root of its component and everything
  // above it on the stack belongs to it. Only the root gets here, which counts a cycle once
  // however many functions it has.
  if (r.index <= r.lowLink) {
    for (;;) {
      StackUsageRecord *top = componentStack_.back();
      componentStack_.pop_back();
      top->onStack = false;
      if (top == &r)
        break;
    }
    if (r.kind == 0 && (!r.isLibrary || currentContext().isOn(Flag::ml)))
      ++recursionCount;
  }
  r.done = true;
  return r.total;
}

std::string formatStackLine(const StackUsageRecord &r, const std::string &tmpl) {
  FormatValues values;
  values.set('f', r.name);
  values.set('a', std::to_string(r.autoUsage));
  values.set('t', kindText(r.kind));
  // Recursive kinds have no finite total, so the template gets -1 in its place.
  values.set('n', r.kind <= 2 ? std::string("-1") : std::to_string(r.total));
  values.set('c', r.worstCalleeName.empty() ? std::string("(no function)") : r.worstCalleeName);
  values.set('e', r.kind == 7 ? "external" : "");
  return expandFormatTemplate(tmpl, values, {}, 1);
}

} // namespace

// Walks one function's parameters and body into a new record of this thread's data. Templates that
// are still dependent are skipped because their types have no sizes yet.
void RecordFunctionStackUsage(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isDependentContext() || llvm::isa<clang::CXXDeductionGuideDecl>(f))
    return;
  LintContext &context = currentContext();
  if (!stackRecordingWanted(context))
    return;
  const clang::FunctionDecl *definition = nullptr;
  if (!f->hasBody(definition) || !definition || !definition->getBody())
    return;
  unsigned module = currentLint().moduleNumber;
  std::string key = functionStackKey(f->getCanonicalDecl(), module, analyzer.declSerials);
  LintGlobalData &data = threadGlobalData();
  // The key comes from the canonical declaration, so a function met again through another
  // declaration keeps its first record.
  if (data.stackUsageRecords.count(key))
    return;
  StackUsageRecord &record = data.stackUsageRecords[key];
  record.name = f->getQualifiedNameAsString();
  record.key = key;
  record.isLibrary = isLibraryDecl(f);
  const bool diagram = context.isOn(Flag::sd);
  if (diagram)
    threadErrs() << "\n### Auto Usage Stack Diagram for '" << record.name << "' ###\n";
  StackWalk walk(record, *analyzer.astContext, analyzer.declSerials, diagram);
  for (const clang::ParmVarDecl *p : f->parameters())
    walk.declaration(p);
  walk.statement(definition->getBody());
  // The maximum is taken because the body's block has released its storage by now, which leaves
  // only the parameters in the current figure.
  record.autoUsage = walk.usage.maximum;
  if (diagram)
    threadErrs() << "###\n\n";
  if (context.flag(Flag::dbg_s) > 0) {
    llvm::raw_ostream &os = threadErrs();
    os << key << " used " << record.autoUsage << " auto bytes, calls:\n";
    for (const auto &[name, calleeKey] : record.callees)
      os << "\t" << calleeKey << "\n";
  }
}

// Totals are computed first, then the records move into an ordered table, from which messages,
// notes and the report file are written. The records are empty afterwards, so this works once per
// run.
void produceStackReport() {
  LintContext &context = currentContext();
  const LintStackOptions &options = context.stack;
  static const unsigned recursive[] = {9070};
  const bool metrics = metricsCollectedInRun();
  if (!options.stackReportEnabled && !canIssueAnyMessage(context, recursive, 1) && !metrics)
    return;
  GlobalDataWriter hold;
  std::unordered_map<std::string, StackUsageRecord> &records = sharedGlobalData().stackUsageRecords;
  // Key order, so that the figures do not depend on the hash map's order.
  std::vector<FunctionStackOrder> keys;
  keys.reserve(records.size());
  for (const auto &[key, record] : records)
    keys.emplace_back(key);
  std::sort(keys.begin(), keys.end());
  StackReport report(records, options);
  for (const FunctionStackOrder &order : keys) {
    const std::string &key = order.key;
    StackUsageRecord &r = records.at(key);
    report.total(r.name, key);
    if (context.flag(Flag::dbg_s) > 0)
      threadErrs() << key << " (" << r.name << ")  is " << kindText(r.kind) << " used " << r.autoUsage
                   << " auto bytes, " << r.total << " total bytes, worst callee was "
                   << r.worstCalleeKey << "\n";
  }
  // The project's count of call cycles.
  if (metrics)
    sharedGlobalData().metrics.project.recursiveCycles = report.recursionCount;
  // The keys are sorted and distinct: each record goes in at the table's end.
  std::map<FunctionStackOrder, StackUsageRecord> table;
  for (FunctionStackOrder &order : keys) {
    // The record is looked up before the key is moved from. From here on the report object must
    // not compute totals, since it refers to these records.
    StackUsageRecord &record = records.at(order.key);
    table.emplace_hint(table.end(), std::move(order), std::move(record));
  }
  records.clear();
  // An entry with a size from the options replaces the record of the same function, and repeated
  // entries for one key collapse into one.
  for (StackUsageRecord &extra : report.extras)
    table[FunctionStackOrder(extra.key)] = std::move(extra);

  for (const auto &[key, r] : table)
    if (r.kind <= 1)
      reportGlobal(diag::recursive_function) << r.name;
  if (!options.stackReportEnabled)
    return;
  const std::string &tmpl = context.formatSettings.format.formatStack;
  if (context.isOn(Flag::un))
    for (const auto &[key, r] : table)
      reportGlobal(diag::function_stack_usage) << formatStackLine(r, tmpl);
  if (!table.empty()) {
    const StackUsageRecord *worst = nullptr;
    uint64_t worstRank = 0;
    for (const auto &[key, r] : table) {
      // Kinds without a definite total rank above ordinary sizes, with cycles first: kind 0 gives
      // 4294967295 and kind 4 gives 4294967291. Among equal ranks the first in table order stays.
      uint64_t rank = r.kind <= 4 ? 0xFFFFFFFFull - r.kind : r.total;
      if (!worst || rank > worstRank) {
        worst = &r;
        worstRank = rank;
      }
    }
    reportGlobal(diag::stack_report) << formatStackLine(*worst, tmpl);
  }
  if (options.reportFile.empty())
    return;
  if (context.secureMode) {
    reportGlobal(diag::secure_mode_violation) << options.reportFile << "writing stack information";
    return;
  }
  std::error_code error;
  // A file named "-" is standard output: the messages before it go out first.
  threadOuts().flush();
  llvm::raw_fd_ostream file(options.reportFile, error, llvm::sys::fs::OF_None);
  if (error) {
    reportGlobal(diag::cannot_open_file) << options.reportFile << "bad stream";
    return;
  }
  for (const auto &[key, r] : table)
    file << expandTabMarkers(formatStackLine(r, tmpl), context.tabWidth) << "\n";
  // A failed write or close (a full disk) is reported with the system's reason; the run
  // goes on.
  file.close();
  if (file.has_error()) {
    reportGlobal(diag::cannot_open_file) << options.reportFile << file.error().message();
    // The stream's destructor ends the program when an error is still pending, so the error is
    // cleared once it has been reported.
    file.clear_error();
  }
}

} // namespace tarvex
