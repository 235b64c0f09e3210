#include "diag/LintDiagnosticConsumer.h"
#include "diag/HeldDiagnostics.h"

#include "diag/DiagnosticFormatter.h"
#include "diag/DiagnosticHook.h"
#include "diag/MessageParameters.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/LintDiagnosticRenderer.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/Basic/LangOptions.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"

#include <mutex>
#include <vector>

namespace tarvex {

namespace {
thread_local std::vector<std::pair<const clang::SourceManager *, clang::SourceLocation>>
    errorLocations;
} // namespace

const std::vector<std::pair<const clang::SourceManager *, clang::SourceLocation>> &
frontEndErrorLocations() {
  return errorLocations;
}

LintDiagnosticConsumer::LintDiagnosticConsumer()
    : os_(&threadOuts()), diagOpts_(new clang::DiagnosticOptions()) {
  // Messages are not flushed one by one: standard output goes out as its buffer fills.
  // What is written to standard error comes after the messages before it, since the
  // error stream flushes the output stream first.
  static const bool errorsAfterOutput = [] {
    llvm::errs().tie(&llvm::outs());
    return true;
  }();
  (void)errorsAfterOutput;
}

LintDiagnosticConsumer::~LintDiagnosticConsumer() = default;

void LintDiagnosticConsumer::BeginSourceFile(const clang::LangOptions &langOpts, const clang::Preprocessor *) {
  langOpts_ = std::make_unique<clang::LangOptions>(langOpts);
  startRenderer(*langOpts_);
}

LintDiagnosticRenderer &LintDiagnosticConsumer::startRenderer(const clang::LangOptions &langOpts) {
  errorLocations.clear();
  os_ = &threadOuts();
  renderer_ = std::make_unique<LintDiagnosticRenderer>(*os_, langOpts, diagOpts_.get());
  return *renderer_;
}

LintDiagnosticRenderer &LintDiagnosticConsumer::unlocatedRenderer(const clang::LangOptions &langOpts) {
  errorLocations.clear();
  os_ = &threadOuts();
  RenderEnvironment *environment = &threadRenderEnvironment();
  if (!unlocated_ || unlocatedEnvironment_ != environment) {
    unlocated_ = std::make_unique<LintDiagnosticRenderer>(*os_, langOpts, diagOpts_.get(), *environment);
    unlocatedEnvironment_ = environment;
  } else {
    unlocated_->retarget(*os_);
  }
  return *unlocated_;
}

void LintDiagnosticConsumer::EndSourceFile() { renderer_.reset(); }

DiagnosticRewriter::~DiagnosticRewriter() = default;

void LintDiagnosticConsumer::HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                                              const clang::Diagnostic &info) {
  // A warning or extension the front end counts as an error by default (a call of an
  // undeclared function in C99, an int converted to a pointer) leaves the tree whole:
  // only the front end's own errors mark where the tree holds less than the source.
  if (level >= clang::DiagnosticsEngine::Error && info.getID() < clang::diag::DIAG_UPPER_LIMIT &&
      !clang::DiagnosticIDs::isBuiltinWarningOrExtension(info.getID()) &&
      info.getLocation().isValid() && info.hasSourceManager())
    errorLocations.emplace_back(&info.getSourceManager(), info.getLocation());
  if (!rewriter_) {
    issue(level, info);
    issueHeldDiagnostics();
    return;
  }
  const uint64_t before = accepted_;
  if (!rewriter_->rewrite(level, info))
    issue(level, info);
  rewriter_->handled(level, accepted_ != before);
  // Messages that the message's hook event issued follow it.
  issueHeldDiagnostics();
}

namespace {

/// The parameter records of the messages being issued on this thread, one for each message
/// issued while another is (a record is in use until its message is rendered): kept for the
/// room their lists and texts have grown to.
struct KeptParameters {
  std::vector<std::unique_ptr<MessageParameters>> records;
  size_t inUse = 0;
};
thread_local KeptParameters keptParameters;

} // namespace

bool LintDiagnosticConsumer::issue(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) {
  KeptParameters &kept = keptParameters;
  if (kept.inUse == kept.records.size())
    kept.records.push_back(std::make_unique<MessageParameters>());
  MessageParameters &params = *kept.records[kept.inUse++];
  auto release = llvm::make_scope_exit([&] { --kept.inUse; });
  params.clearKeepingRoom();
  if (!onDiagnostic(info, params))
    return false;
  ++accepted_;
  clang::DiagnosticConsumer::HandleDiagnostic(level, info);
  const unsigned id = info.getID();
  threadState().currentDiagnosticId = id;
  const unsigned number = messageNumberOfIssue(id);

  // Symbol types in the text: the +typename set of the context in force.
  bool withTypes = currentLint().contextManager().current().typeNameMessages.contains(number);
  // Otherwise the record's own text, which stays as it is until the message is rendered.
  llvm::SmallString<100> typedText;
  llvm::StringRef text = llvm::StringRef(params.text).drop_back(params.appended.empty() ? 0 : params.appended.size() + 1);
  bool mayHoldBlankRun = params.textMayHoldBlankRun;
  if (withTypes) {
    mayHoldBlankRun = formatMessage(info, true, nullptr, typedText);
    text = typedText;
  }

  clang::FullSourceLoc loc;
  if (info.hasSourceManager() && info.getLocation().isValid())
    loc = clang::FullSourceLoc(info.getLocation(), info.getSourceManager());
  // A message outside any source file (options, the wrap-up, reports) is rendered by a
  // renderer of its own under the default language, which is the same for every such
  // message: it is made once, not copied for each. A message it causes meanwhile is
  // rendered by the same renderer. One of a location gets a fresh renderer; one without
  // a location the renderer kept for those.
  LintDiagnosticRenderer *renderer = renderer_ ? renderer_.get() : ownRenderer_;
  const bool ownRenderer = !renderer;
  if (ownRenderer) {
    static const clang::LangOptions noSourceLanguage;
    renderer = loc.isValid() ? &startRenderer(noSourceLanguage) : &unlocatedRenderer(noSourceLanguage);
    ownRenderer_ = renderer;
  }
  renderer->emitDiagnostic(loc, level, number, unsigned(messageTypeOf(id)), text, info.getRanges(),
                           info.getFixItHints(), &info, &params, params.appended, mayHoldBlankRun);
  if (ownRenderer) {
    ownRenderer_ = nullptr;
    if (loc.isValid())
      EndSourceFile();
  }
  return true;
}

namespace {

// Tables of diagnostic IDs with our records registered. The front end's table counts its
// users without atomic operations, so a table serves one thread at a time: a thread takes
// one with its first engine and hands it back when it ends, and a thread started later
// takes it instead of registering every record again. Besides the records a table holds
// only what the front end registers of its own as it runs (a mangler's error), whose IDs
// lie past the catalogue's and stand for no record of it.
struct IdTablePool {
  std::mutex mutex;
  std::vector<llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs>> free;
};
IdTablePool &idTablePool() {
  static auto *pool = new IdTablePool; // never destroyed: a thread may end after the statics
  return *pool;
}

struct ThreadIdTable {
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids;
  ThreadIdTable() {
    {
      IdTablePool &pool = idTablePool();
      std::lock_guard<std::mutex> lock(pool.mutex);
      if (!pool.free.empty()) {
        ids = std::move(pool.free.back());
        pool.free.pop_back();
      }
    }
    if (!ids) {
      ids = new clang::DiagnosticIDs();
      registerSystemDiagnostics(*ids);
    }
  }
  ~ThreadIdTable() {
    // An engine that outlives the thread keeps the table to itself.
    if (ids->UseCount() != 1)
      return;
    IdTablePool &pool = idTablePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.free.push_back(std::move(ids));
  }
};

} // namespace

const llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> &threadDiagnosticIDs() {
  thread_local ThreadIdTable table;
  return table.ids;
}

void createConfiguredDiagnostics(clang::CompilerInstance &ci, clang::DiagnosticConsumer *client) {
  llvm::IntrusiveRefCntPtr<clang::DiagnosticsEngine> diags(
      new clang::DiagnosticsEngine(threadDiagnosticIDs(), &ci.getDiagnosticOpts(), client, /*ShouldOwnClient=*/true));
  clang::ProcessWarningOptions(*diags, ci.getDiagnosticOpts());
  ci.setDiagnostics(diags.get());
  configureDiagnostics(*diags);
}

void configureDiagnostics(clang::DiagnosticsEngine &diags) {
  if (diags.getDiagnosticIDs() != threadDiagnosticIDs())
    registerSystemDiagnostics(*diags.getDiagnosticIDs());
  diags.setErrorLimit(0);
  diags.setFatalsAsError(true);
  diags.setSuppressAllDiagnostics(false);
  // The front end's numbered diagnostics that it leaves off by default: the catalogue is
  // fixed, so the list is found once for every engine the run creates.
  static const std::vector<unsigned> offByDefault = [] {
    std::vector<unsigned> ids;
    for (const auto &[number, id] : numberedDiagnostics())
      if (id < clang::diag::DIAG_UPPER_LIMIT && defaultSeverityOf(id) == clang::diag::Severity::Ignored)
        ids.push_back(id);
    return ids;
  }();
  for (unsigned id : offByDefault)
    diags.setSeverity(id, clang::diag::Severity::Warning, clang::SourceLocation());
}

} // namespace tarvex
