#include "pp/LintPPCallbacks.h"
#include "core/TextServices.h"
#include "checks/macros/MacroArgumentUses.h"

#include "contexts/LintContextManager.h"
#include "core/ServedSources.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "core/UniversalLocation.h"
#include "diag/IssueDecision.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "frontend/MacroOptions.h"
#include "frontend/QuietWarnings.h"
#include "options/DeprecationTable.h"
#include "options/FlagTable.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/CallbackFanOut.h"
#include "pp/ConditionValue.h"
#include "pp/CrossModuleMacros.h"
#include "pp/DirectiveLog.h"
#include "pp/IdentifierClash.h"
#include "pp/MacroScan.h"
#include "pp/ReservedIdentifiers.h"
#include "pp/SkippedBlockReports.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/CharInfo.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/LiteralSupport.h"
#include "clang/Lex/MacroArgs.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/FunctionExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/MemoryBuffer.h"

#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

namespace tarvex {

namespace {

/// The pseudo-files through which the front end and the macro options define macros.
bool isPseudoFileName(llvm::StringRef name) {
  return name == "<built-in>" || name == "<command line option>" || name == "<-d option>" ||
         name == "<-u option>";
}

/// The definition a directive leaves in force (null when it leaves the macro undefined).
/// The preprocessor hands directives out as constant; a definition is attached again
/// through its non-constant form.
clang::MacroInfo *definitionOf(const clang::MacroDirective *d) {
  clang::MacroDirective::DefInfo info = const_cast<clang::MacroDirective *>(d)->getDefinition();
  return info && !info.isUndefined() ? info.getMacroInfo() : nullptr;
}

/// The arguments of one function-like expansion, unexpanded.
llvm::ArrayRef<clang::Token> argumentTokens(const clang::MacroArgs &args, unsigned i) {
  const clang::Token *first = args.getUnexpArgument(i);
  return llvm::ArrayRef<clang::Token>(first, clang::MacroArgs::getArgLength(first));
}

class LintPPCallbacks;
std::atomic<unsigned long long> nextUnit{1};
/// The callbacks of the thread's live preprocessors, which an option environment's pop
/// or restore reaches.
thread_local std::vector<LintPPCallbacks *> liveCallbacks;

/// The token kinds that are keywords: those of the front end's keyword list.
constexpr std::array<bool, clang::tok::NUM_TOKENS> keywordKinds = [] {
  std::array<bool, clang::tok::NUM_TOKENS> kinds{};
#define KEYWORD(X, Y) kinds[clang::tok::kw_##X] = true;
#include "clang/Basic/TokenKinds.def"
  return kinds;
}();

class LintPPCallbacks : public clang::PPCallbacks {
public:
  explicit LintPPCallbacks(clang::CompilerInstance &ci)
      : pp_(ci.getPreprocessor()), sm_(ci.getSourceManager()),
        commandLineDefinitions_(currentLint().globalContext().macroDefinitions.definitionsInForce(
            currentContext().macroDefinitionHistoryLength)),
        generatingPch_(ci.getFrontendOpts().ProgramAction == clang::frontend::GeneratePCH),
        comparesAcrossUnits_(!runConfig().soleModule || generatingPch_ || readsSerializedStates(ci)) {
    liveCallbacks.push_back(this);
    if (!generatingPch_) {
      directiveLog().clear();
      directiveLog().preprocessor = &pp_;
    } else {
      directiveLog().preprocessor = nullptr;
    }
    // The builtin macros the preprocessor registered before the hooks came, by name.
    std::vector<llvm::StringRef> builtins;
    for (const auto &entry : pp_.macros(/*IncludeExternalMacros=*/false))
      if (const clang::MacroInfo *mi = pp_.getMacroInfo(entry.first); mi && mi->isBuiltinMacro())
        builtins.push_back(entry.first->getName());
    llvm::sort(builtins);
    for (llvm::StringRef name : builtins)
      macroEventAppended(name, false);
  }
  ~LintPPCallbacks() override {
    std::erase(liveCallbacks, this);
    if (directiveLog().preprocessor == &pp_)
      directiveLog().preprocessor = nullptr;
  }

  void MacroExpands(const clang::Token &name, const clang::MacroDefinition &md, clang::SourceRange range,
                    const clang::MacroArgs *args) override {
    deprecatedMacro(name, range.getBegin());
    if (args) {
      checkMacroArguments(name, md, *args);
      checkIntegerConstantMacro(name, *args);
    }
  }

  /// 517 for `defined` under the K&R preprocessor, 491 for one that a macro expansion made.
  void Defined(const clang::Token &, const clang::MacroDefinition &, clang::SourceRange range) override {
    clang::SourceLocation loc = range.getBegin();
    if (currentContext().isOn(Flag::kp))
      at(loc).report(diag::defined_not_K_and_R);
    if (loc.isMacroID())
      at(loc).report(diag::nonstandard_defined_usage) << "usage during a macro expansion";
  }

  void InclusionDirective(clang::SourceLocation hash, const clang::Token &includeToken, llvm::StringRef fileName, bool,
                          clang::CharSourceRange nameRange, clang::OptionalFileEntryRef file, llvm::StringRef,
                          llvm::StringRef relativePath, const clang::Module *, bool,
                          clang::SrcMgr::CharacteristicKind) override {
    if (!generatingPch_)
      directiveLog().inclusions.push_back({hash, file, fileName.str()});
    if (const clang::IdentifierInfo *word = includeToken.getIdentifierInfo())
      directiveRead(hash, word->getName());
    checkSecureInclude(hash, fileName);
    if (!std::exchange(nameChecked_, false)) {
      checkHeaderNameCharacters(hash, fileName);
      checkIncludeWhitespace(nameRange.getBegin(), fileName);
    }
    checkHeaderWarning(nameRange.getBegin(), relativePath);
  }
  /// A file that is not found: a name that the secure mode refuses is not reported as
  /// missing (the refusal follows at the directive). Otherwise the checks of the name as
  /// written come first, as for a file that is found, and the file's absence after them.
  bool FileNotFound(llvm::StringRef fileName) override {
    if (currentContext().secureMode && refusedInSecureMode(fileName))
      return true;
    if (std::optional<IncludeNameLocations> where = missingIncludeLocations(fileName)) {
      checkHeaderNameCharacters(where->hash, fileName);
      checkIncludeWhitespace(where->name, fileName);
      nameChecked_ = true;
    }
    return false;
  }
  // Directives read in active regions, for 586 when the user deprecated their word.
  void Ifdef(clang::SourceLocation loc, const clang::Token &, const clang::MacroDefinition &) override {
    directiveRead(loc, "ifdef");
  }
  void Ifndef(clang::SourceLocation loc, const clang::Token &, const clang::MacroDefinition &) override {
    directiveRead(loc, "ifndef");
  }
  void Else(clang::SourceLocation loc, clang::SourceLocation) override { directiveRead(loc, "else"); }
  void Endif(clang::SourceLocation loc, clang::SourceLocation) override { directiveRead(loc, "endif"); }
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind introducer) override {
    if (introducer == clang::PIK_HashPragma)
      directiveRead(loc, "pragma");
  }
  void Ident(clang::SourceLocation loc, llvm::StringRef) override { directiveRead(loc, "ident"); }

  void SourceRangeSkipped(clang::SourceRange range, clang::SourceLocation endifLoc) override {
    if (logs(range.getBegin()))
      directiveLog().recordSkippedRange(range);
    checkSkippedDirectives(range, endifLoc);
    readWhileSkipping_.clear();
  }

  void If(clang::SourceLocation loc, clang::SourceRange condition, ConditionValueKind) override {
    directiveRead(loc, "if");
    reportSizeofUses(loc);
    checkConditionValue(condition, "#if");
  }
  void Elif(clang::SourceLocation loc, clang::SourceRange condition, ConditionValueKind value,
            clang::SourceLocation) override {
    directiveRead(loc, "elif");
    const bool kernighanRitchie = currentContext().isOn(Flag::kp);
    atDirective(loc, [this, loc, condition, value, kernighanRitchie] {
      if (kernighanRitchie)
        at(loc).report(diag::elif_not_K_and_R);
      if (value == CVK_NotEvaluated)
        return;
      reportSizeofUses(loc);
      checkConditionValue(condition, "#elif");
    });
  }

  void MacroDefined(const clang::Token &name, const clang::MacroDirective *md) override {
    clang::IdentifierInfo *ii = name.getIdentifierInfo();
    if (!ii || !md)
      return;
    llvm::StringRef file = presumedFileName(sm_, name.getLocation());
    if (!file.empty() && !isPseudoFileName(file)) {
      directiveRead(name.getLocation(), "define");
      logMacroEvent(name.getLocation(), true, ii->getName());
    }
    if (!file.empty() && !isPseudoFileName(file) && !currentContext().isLibraryRegion() &&
        !isExemptMacroName(ii->getName()) && !inConfigurationHeader(name.getLocation()))
      checkReservedName(name, diag::macro_name_is_reserved, diag::macro_name_pattern_is_reserved);
    Judgement j = judge(name, true, file);
    if (!j.allowed) {
      refuseDefinition(ii, md);
      macroEventDropped(isPseudoFileName(file) && file != "<built-in>");
      return;
    }
    macroEventAppended(ii->getName(), isPseudoFileName(file) && file != "<built-in>");
    if (file != "<built-in>" && currentContext().flag(Flag::dbg_P) > 0)
      traceDefinition(ii, md);
    if (!file.empty() && !isPseudoFileName(file))
      checkMacroNameClash(name, md);
    if (const clang::MacroInfo *mi = md->getMacroInfo(); mi && comparesAcrossUnits_)
      compareCrossModuleMacro(pp_, *mi, ii->getName(), md->getLocation(), unit_);
    if (j.reading && (j.reading->kind == MacroDefineLocked || j.reading->kind == MacroDefineFixed))
      // A locked definition stays; the definitions it refuses are not redefinitions.
      if (clang::MacroInfo *mi = const_cast<clang::MacroInfo *>(md->getMacroInfo()))
        mi->setIsAllowRedefinitionsWithoutWarning(true);
    noteOptionDirective(ii, md, j);
  }

  void MacroUndefined(const clang::Token &name, const clang::MacroDefinition &before,
                      const clang::MacroDirective *undef) override {
    clang::IdentifierInfo *ii = name.getIdentifierInfo();
    if (!ii)
      return;
    llvm::StringRef file = presumedFileName(sm_, name.getLocation());
    if (!file.empty() && !isPseudoFileName(file)) {
      directiveRead(name.getLocation(), "undef");
      logMacroEvent(name.getLocation(), false, ii->getName());
    }
    if (!file.empty() && !isPseudoFileName(file) && !isExemptMacroName(ii->getName())) {
      at(name.getLocation()).report(diag::undef_used) << ii->getName();
      if (!inConfigurationHeader(name.getLocation()))
        checkReservedName(name, diag::undefed_name_is_reserved, diag::undefed_name_pattern_is_reserved);
    }
    if (!file.empty() && !isPseudoFileName(file) && !pp_.getLangOpts().CPlusPlus) {
      const IdentifierClashSettings &s = currentLint().globalContext().identifierClash;
      clashes_.undefine(ii->getName(), s.macroLength, s.macroCaseSensitive);
    }
    Judgement j = judge(name, false, file);
    const bool fromOption = isPseudoFileName(file) && file != "<built-in>";
    if (!j.allowed && undef && before.getMacroInfo()) {
      keepDefinedPastUndef(ii, before);
      macroEventDropped(fromOption);
    } else if (undef) {
      noteOptionDirective(ii, undef, j);
      macroEventAppended(ii->getName(), fromOption);
    }
  }

  /// A #line directive renames the file: the directive's word is the last `line` before
  /// where the front end reports it, on the line of a '#'.
  void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                   clang::FileID) override {
    if (reason != RenameFile || !loc.isFileID())
      return;
    auto [file, offset] = sm_.getDecomposedLoc(loc);
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(file, &invalid);
    // Only a source file's own #line (the text that a pragma action runs is no file).
    if (invalid || offset > buffer.size() || !sm_.getFileEntryRefForID(file))
      return;
    llvm::StringRef before = buffer.take_front(offset).rtrim("\r\n");
    size_t lineStart = before.find_last_of('\n');
    lineStart = lineStart == llvm::StringRef::npos ? 0 : lineStart + 1;
    llvm::StringRef line = before.drop_front(lineStart);
    llvm::StringRef rest = line.ltrim(" \t");
    if (!rest.consume_front("#"))
      return;
    rest = rest.ltrim(" \t");
    if (!rest.starts_with("line") || (rest.size() > 4 && clang::isAsciiIdentifierContinue(rest[4])))
      return;
    // The directive log finds #line by reading the text; only its deprecation is told here.
    clang::SourceLocation word = sm_.getLocForStartOfFile(file).getLocWithOffset(int(lineStart + (rest.data() - line.data())));
    const DeprecationTable &deprecations = currentContext().deprecations;
    if (!deprecations.empty())
      if (const DeprecationEntry *e = deprecations.find(DeprecatedPreprocessorWord, "line"))
        at(word).report(diag::deprecated_name) << "preprocessor directive" << "line" << e->commentary;
  }

  void LexedFileChanged(clang::FileID, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason != LexedFileChangeReason::ExitFile)
      return;
    auto it = pendingRelocks_.find(prevFID);
    if (it == pendingRelocks_.end())
      return;
    // The #undef that the lock refused has been attached by now: the definition it
    // protects comes back on top.
    clang::DefMacroDirective *d =
        pp_.appendDefMacroDirective(it->second.ii, it->second.info, it->second.info->getDefinitionLoc());
    lockCopies_[d] = it->second.protectedDirective;
    pendingRelocks_.erase(it);
  }

  /// Brings the macros that options defined or undefined in this unit in line with the
  /// options in force after an option environment was popped or restored.
  void followMacroEnvironment() {
    // Under ^P the table is shown before the option macros are settled again, after it,
    // and once the environment is in force.
    const bool trace = currentContext().flag(Flag::dbg_P) > 0;
    if (trace)
      dumpMacroEntries("Macro entry status, post-clearing:\n");
    settleOptionMacros();
    if (trace) {
      dumpMacroEntries("Macro entry status, post-reconstruction:\n");
      dumpMacroEntries("Macro entry status, post-restore:\n");
    }
  }

  void settleOptionMacros() {
    if (optionDirectives_.empty())
      return;
    const LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
    size_t length = std::min<size_t>(currentContext().macroDefinitionHistoryLength, store.definitionHistory.size());
    std::vector<bool> active = store.definitionHistory.activeRecords(length);
    llvm::SmallVector<clang::IdentifierInfo *, 4> changed;
    for (OptionDirective &o : optionDirectives_) {
      bool now = o.record < active.size() && active[o.record];
      if (now == o.inForce)
        continue;
      o.inForce = now;
      if (now)
        withdrawn_.erase(o.directive);
      else
        withdrawn_.insert(o.directive);
      changed.push_back(o.identifier);
    }
    for (clang::IdentifierInfo *ii : changed)
      settleMacro(ii);
  }

  /// Under ^P: the state of a macro before and after a definition of it; the first part
  /// lists the definitions that stood before this one.
  void traceDefinition(const clang::IdentifierInfo *ii, const clang::MacroDirective *md) {
    llvm::raw_ostream &errs = threadErrs();
    errs << "While handling define directive:\n";
    errs.flush();
    llvm::errs() << "MacroState " << ii->getName() << "\n";
    for (const clang::MacroDirective *d = md->getPrevious(); d; d = d->getPrevious()) {
      llvm::errs() << " ";
      d->dump();
    }
    llvm::errs().flush();
    errs << "\nAfter handling define directive:\n";
    errs.flush();
    pp_.dumpMacroInfo(ii);
    llvm::errs().flush();
    errs << "\n";
    errs.flush();
  }

  /// Under the debug flag ^P: every macro of the preprocessor with the front end's own
  /// account of its state (which the front end writes to standard error).
  void dumpMacroEntries(llvm::StringRef title) {
    llvm::raw_ostream &errs = threadErrs();
    errs << title;
    for (const auto &entry : pp_.macros(/*IncludeExternalMacros=*/false)) {
      errs << "\t" << entry.first->getName() << ":\t";
      errs.flush();
      pp_.dumpMacroInfo(entry.first);
      llvm::errs().flush();
      errs << "\n";
    }
    errs.flush();
  }

private:
  /// What the macro options say of one #define or #undef: whether it takes effect, and
  /// the option whose pseudo-file holds it (null for a directive of the source).
  struct Judgement {
    bool allowed = true;
    const LintMacroDefinition *reading = nullptr;
    bool fromModuleOption = false;
  };

  /// `file` is the presumed file name of `name`'s location.
  Judgement judge(const clang::Token &name, bool isDefine, llvm::StringRef file) {
    Judgement j;
    if (file.empty() || file == "<built-in>")
      return j;
    llvm::StringRef macro = name.getIdentifierInfo()->getName();
    const LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
    if (file == "<command line option>") {
      // The options applied at the start of the unit, one directive each, in order; each
      // is judged against those before it.
      if (commandLineIndex_ >= commandLineDefinitions_.size())
        return j;
      size_t index = commandLineIndex_++;
      j.reading = &commandLineDefinitions_[index];
      std::vector<LintMacroDefinition> earlier(commandLineDefinitions_.begin(),
                                               commandLineDefinitions_.begin() + long(index));
      j.allowed = macroDirectiveAllowed(findLastMacroDefinition(earlier, macro), isDefine, j.reading);
      return j;
    }
    if (store.optionBeingRead && (file == "<-d option>" || file == "<-u option>")) {
      j.reading = store.optionBeingRead;
      j.fromModuleOption = true;
    }
    if (store.definitionHistory.size() == 0)
      return j;
    j.allowed = macroDirectiveAllowed(findLastMacroDefinition(definitionsInForce(), macro), isDefine, j.reading);
    return j;
  }

  /// The definitions of the options in force, rebuilt only when the history has grown
  /// or another length is in force.
  const std::vector<LintMacroDefinition> &definitionsInForce() {
    const LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
    size_t length = std::min<size_t>(currentContext().macroDefinitionHistoryLength, store.definitionHistory.size());
    if (length != inForceLength_ || store.definitionHistory.size() != inForceHistorySize_) {
      inForce_ = store.definitionsInForce(length);
      inForceLength_ = length;
      inForceHistorySize_ = store.definitionHistory.size();
    }
    return inForce_;
  }

  /// A refused #define: the state before it comes back on top.
  void refuseDefinition(clang::IdentifierInfo *ii, const clang::MacroDirective *md) {
    const clang::MacroDirective *previous = md->getPrevious();
    clang::MacroInfo *info = previous ? definitionOf(previous) : nullptr;
    clang::MacroDirective *copy;
    if (info)
      copy = pp_.appendDefMacroDirective(ii, info, previous->getLocation());
    else
      copy = appendUndef(ii, md->getLocation());
    if (previous)
      lockCopies_[copy] = previous;
  }

  clang::MacroDirective *appendUndef(clang::IdentifierInfo *ii, clang::SourceLocation loc) {
    auto *undef = new (pp_.getPreprocessorAllocator()) clang::UndefMacroDirective(loc);
    pp_.appendMacroDirective(ii, undef);
    return undef;
  }

  /// A refused #undef: the front end attaches it once this callback returns, so an empty
  /// pseudo-file is entered, and when the front end leaves it the definition is attached
  /// again.
  void keepDefinedPastUndef(clang::IdentifierInfo *ii, const clang::MacroDefinition &before) {
    clang::FileID fid = sm_.createFileID(llvm::MemoryBuffer::getMemBuffer("", "<-u option>"),
                                         clang::SrcMgr::C_User, 0, 0, clang::SourceLocation());
    if (fid.isInvalid())
      return;
    pendingRelocks_[fid] = Relock{ii, before.getMacroInfo(), before.getLocalDirective()};
    pp_.EnterSourceFile(fid, nullptr, clang::SourceLocation());
  }

  void noteOptionDirective(clang::IdentifierInfo *ii, const clang::MacroDirective *md, const Judgement &j) {
    if (!j.fromModuleOption)
      return;
    // The store records the option once its pseudo-file has been read: as its next record.
    size_t record = currentLint().globalContext().macroDefinitions.definitionHistory.size();
    optionDirectives_.push_back(OptionDirective{ii, md, record, true});
  }

  /// Whether a directive is out of force: an option's directive withdrawn by an option
  /// environment, a directive attached to settle a macro, or a copy that a lock
  /// attached of a directive that is out of force itself.
  bool outOfForce(const clang::MacroDirective *d) const {
    for (int guard = 0; d && guard < 1000; ++guard) {
      if (withdrawn_.contains(d) || settlers_.contains(d))
        return true;
      auto it = lockCopies_.find(d);
      if (it == lockCopies_.end())
        return false;
      d = it->second;
    }
    return false;
  }

  /// Makes the macro stand as its latest directive in force says.
  void settleMacro(clang::IdentifierInfo *ii) {
    const clang::MacroDirective *latest = pp_.getLocalMacroDirectiveHistory(ii);
    const clang::MacroDirective *d = latest;
    while (d && outOfForce(d))
      d = d->getPrevious();
    clang::MacroInfo *want = d ? definitionOf(d) : nullptr;
    clang::MacroInfo *have = latest ? definitionOf(latest) : nullptr;
    if (want == have)
      return;
    clang::SourceLocation loc = latest ? latest->getLocation() : clang::SourceLocation();
    clang::MacroDirective *settler =
        want ? pp_.appendDefMacroDirective(ii, want, want->getDefinitionLoc()) : appendUndef(ii, loc);
    settlers_.insert(settler);
  }

  struct Relock {
    clang::IdentifierInfo *ii;
    clang::MacroInfo *info;
    const clang::MacroDirective *protectedDirective;
  };
  struct OptionDirective {
    clang::IdentifierInfo *identifier;
    const clang::MacroDirective *directive;
    size_t record;
    bool inForce;
  };

  /// 677 for each sizeof in the condition of an evaluated #if or #elif, 2491 for one whose
  /// value no -pp_sizeof gave (it counts as 0). The served text holds the values.
  void reportSizeofUses(clang::SourceLocation directive) {
    if (!directive.isFileID())
      return;
    std::pair<clang::FileID, unsigned> where = sm_.getDecomposedLoc(directive);
    bool invalid = false;
    llvm::StringRef buffer = sm_.getBufferData(where.first, &invalid);
    if (invalid)
      return;
    std::shared_ptr<const ServedSource> source = servedSource(buffer.data());
    if (!source || source->sizeofUses.empty())
      return;
    size_t end = logicalLineEnd(buffer, where.second);
    const std::vector<SizeofUse> &uses = source->sizeofUses;
    auto first = std::lower_bound(uses.begin(), uses.end(), where.second,
                                  [](const SizeofUse &u, unsigned offset) { return u.offset < offset; });
    for (auto it = first; it != uses.end() && it->offset < end; ++it) {
      clang::SourceLocation loc = directive.getLocWithOffset(int(it->offset - where.second));
      at(loc).report(diag::sizeof_in_pp);
      if (!it->known)
        at(loc).report(diag::sizeof_in_pp_without_option) << it->operand;
    }
  }

  UniversalLocation at(clang::SourceLocation loc) const { return UniversalLocation(loc, &sm_); }

  static bool refusedInSecureMode(llvm::StringRef fileName) {
    llvm::StringRef name = fileName.trim(" \t\n\v\f\r");
    return name.starts_with("/") || name.starts_with("\\") || name.contains("../") || name.contains("..\\");
  }

  /// In secure mode an #include may not name an absolute path or step up a directory:
  /// message 333 ends the run.
  void checkSecureInclude(clang::SourceLocation hash, llvm::StringRef fileName) {
    if (!currentContext().secureMode || secureReported_ || !refusedInSecureMode(fileName))
      return;
    secureReported_ = true;
    at(hash).report(diag::secure_mode_violation) << fileName << "#include";
  }

  struct IncludeNameLocations {
    clang::SourceLocation hash, name;
  };

  /// The '#' and the file name of the include directive whose file was not found: the
  /// preprocessor has read the directive's line up to its end. The name is the quoted or
  /// angled text after the directive's word; a name from a macro is placed at the '#'.
  std::optional<IncludeNameLocations> missingIncludeLocations(llvm::StringRef fileName) {
    // Every lexer of the preprocessor's include stack is a clang::Lexer.
    auto *lexer = static_cast<clang::Lexer *>(pp_.getCurrentLexer());
    if (!lexer)
      return std::nullopt;
    std::optional<LocatedText> text = textAtFileLocation(sm_, lexer->getSourceLocation());
    if (!text)
      return std::nullopt;
    auto [file, buffer, offset] = *text;
    llvm::StringRef before = buffer.take_front(offset);
    if (before.ends_with("\n"))
      before = before.drop_back();
    if (before.ends_with("\r"))
      before = before.drop_back();
    // The line that begins with '#', going back over continued lines.
    size_t hash = llvm::StringRef::npos;
    for (size_t end = before.size(), lines = 0; lines < 64; ++lines) {
      size_t start = before.take_front(end).find_last_of('\n');
      start = start == llvm::StringRef::npos ? 0 : start + 1;
      llvm::StringRef line = before.slice(start, end).ltrim(" \t\f\v");
      if (line.starts_with("#")) {
        hash = size_t(line.data() - buffer.data());
        break;
      }
      if (start == 0)
        break;
      end = start - 1;
    }
    if (hash == llvm::StringRef::npos)
      return std::nullopt;
    clang::SourceLocation fileStart = sm_.getLocForStartOfFile(file);
    IncludeNameLocations where{fileStart.getLocWithOffset(int(hash)), fileStart.getLocWithOffset(int(hash))};
    llvm::StringRef rest = before.drop_front(hash + 1).ltrim(" \t");
    while (!rest.empty() && clang::isAsciiIdentifierContinue(rest.front()))
      rest = rest.drop_front();
    rest = rest.ltrim(" \t");
    if (rest.size() > fileName.size() + 1 && (rest.front() == '"' || rest.front() == '<') &&
        rest.substr(1, fileName.size()) == fileName && rest[fileName.size() + 1] == (rest.front() == '"' ? '"' : '>'))
      where.name = fileStart.getLocWithOffset(int(rest.data() - buffer.data()));
    return where;
  }

  /// 447: blanks around the name as written; the file system serves the trimmed name.
  void checkIncludeWhitespace(clang::SourceLocation nameLoc, llvm::StringRef fileName) {
    llvm::StringRef trimmed = fileName.trim(" \t\n\v\f\r");
    if (trimmed.size() != fileName.size())
      at(nameLoc).report(diag::whitespace_around_included_file) << fileName << trimmed;
  }

  /// 829: a header that +headerwarn named, compared with the path the search found it by.
  void checkHeaderWarning(clang::SourceLocation nameLoc, llvm::StringRef relativePath) {
    static const unsigned numbers[] = {829};
    LintContext &context = currentContext();
    if (context.headerWarnFiles.empty() || !canIssueAnyMessage(context, numbers, std::size(numbers)))
      return;
    for (const std::string &file : context.headerWarnFiles)
      if (file == relativePath) {
        at(nameLoc).report(diag::header_warning) << relativePath;
        return;
      }
  }

  /// 9020 for each quote, backslash, '//' or '/*' in a header name.
  void checkHeaderNameCharacters(clang::SourceLocation hash, llvm::StringRef fileName) {
    static const unsigned numbers[] = {9020};
    if (fileName.empty() || !canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    for (size_t i = 0; i < fileName.size(); ++i) {
      char c = fileName[i];
      if (c == '"' || c == '\'' || c == '\\')
        at(hash).report(diag::non_std_header_char) << fileName << fileName.substr(i, 1);
      else if (c == '/' && i + 1 < fileName.size() && (fileName[i + 1] == '/' || fileName[i + 1] == '*'))
        at(hash).report(diag::non_std_header_char) << fileName << fileName.substr(i, 2);
    }
  }

  /// 2505 for INTn_C, UINTn_C, INTMAX_C and UINTMAX_C with an argument other than one
  /// plain decimal, octal or hexadecimal literal, or one that needs more value bits than
  /// the macro's type guarantees.
  void checkIntegerConstantMacro(const clang::Token &name, const clang::MacroArgs &args) {
    llvm::StringRef macro = name.getIdentifierInfo()->getName();
    if (!macro.ends_with("_C"))
      return;
    static const unsigned numbers[] = {2505};
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    uint64_t guaranteed = 0;
    if (macro == "INTMAX_C" || macro == "UINTMAX_C") {
      guaranteed = pp_.getTargetInfo().getIntMaxTWidth();
    } else {
      size_t prefix = macro.starts_with("INT") ? 3 : macro.starts_with("UINT") ? 4 : 0;
      if (prefix == 0 || macro.size() < 6)
        return;
      llvm::StringRef digits = macro.slice(prefix, macro.size() - 2);
      if (digits.empty() || !llvm::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return;
      for (char c : digits)
        guaranteed = guaranteed > (UINT64_MAX - 9) / 10 ? UINT64_MAX : guaranteed * 10 + uint64_t(c - '0');
    }
    bool isSigned = !macro.starts_with("U");
    if (args.getNumMacroArguments() != 1)
      return;
    const clang::Token *first = args.getUnexpArgument(0);
    unsigned length = clang::MacroArgs::getArgLength(first);
    clang::SourceLocation loc = first->getLocation();
    auto bad = [&] {
      at(loc).report(diag::int_const_macro_bad_arg) << macro << "should be an unsigned and unsuffixed integer literal";
    };
    if (length != 1 || !first->is(clang::tok::numeric_constant))
      return bad();
    llvm::SmallString<32> buffer;
    bool invalid = false;
    llvm::StringRef spelling = pp_.getSpelling(*first, buffer, &invalid);
    if (invalid)
      return;
    clang::NumericLiteralParser literal(spelling, loc, sm_, pp_.getLangOpts(), pp_.getTargetInfo(), quietDiagnostics());
    if (literal.hadError || literal.isUnsigned || literal.isLong || literal.isLongLong || literal.isHalf ||
        literal.isFloat || literal.isImaginary || literal.isFloat16 || literal.isFloat128 || literal.isFract ||
        literal.isAccum || literal.isFloatingLiteral() || literal.hasUDSuffix())
      return bad();
    llvm::APInt value(128, 0);
    uint64_t needed = literal.GetIntegerValue(value) ? 129 : value.getActiveBits();
    uint64_t allowed = isSigned && guaranteed > 0 ? guaranteed - 1 : guaranteed;
    if (needed > allowed)
      at(loc).report(diag::int_const_macro_bad_arg)
          << macro << ("requires " + std::to_string(needed) + " bits but macro only guarantees " + std::to_string(allowed));
  }

  /// A diagnostics engine that drops what it is told: the front end has reported a
  /// malformed literal already.
  clang::DiagnosticsEngine &quietDiagnostics() {
    if (!quiet_)
      quiet_ = std::make_unique<clang::DiagnosticsEngine>(pp_.getDiagnostics().getDiagnosticIDs(),
                                                          new clang::DiagnosticOptions(),
                                                          new clang::IgnoringDiagConsumer(), true);
    return *quiet_;
  }

  /// Whether an event at `loc` belongs in the directive log: not while a precompiled header
  /// is built, and not for what a loaded precompiled header holds.
  bool logs(clang::SourceLocation loc) const { return !generatingPch_ && !sm_.isLoadedSourceLocation(loc); }

  /// A directive attached to a macro, for the macro-event history: one of an option's
  /// pseudo-file fills that option's slot, any other is applied always.
  void macroEventAppended(llvm::StringRef name, bool fromOption) {
    if (generatingPch_)
      return;
    MacroEventHistory &history = currentLint().globalContext().macroEvents;
    if (fromOption)
      history.fillSlot(HistoryEntry, name.str());
    else
      history.appendApplied(name.str());
    dumpMacroHistories();
  }
  /// A directive of an option's pseudo-file that was refused closes its slot.
  void macroEventDropped(bool fromOption) {
    MacroEventHistory &history = currentLint().globalContext().macroEvents;
    if (generatingPch_ || !fromOption || !history.hasPlaceHolder())
      return;
    history.fillSlot(HistoryInactive, std::string());
    dumpMacroHistories();
  }

  /// A #define or #undef of the source (not of an option's pseudo-file) for the directive log.
  void logMacroEvent(clang::SourceLocation loc, bool isDefinition, llvm::StringRef name) {
    if (logs(loc))
      directiveLog().recordMacroEvent(sm_, loc, isDefinition, name);
  }

  /// A directive of an active region: the directive log, and 586 when the user deprecated
  /// its word (-deprecate(ppw, ...)).
  void directiveRead(clang::SourceLocation loc, llvm::StringRef word) {
    noteReadWhileSkipping(loc);
    if (logs(loc))
      directiveLog().recordDirective(sm_, loc, word);
    const DeprecationTable &deprecations = currentContext().deprecations;
    if (deprecations.empty())
      return;
    if (const DeprecationEntry *e = deprecations.find(DeprecatedPreprocessorWord, word.str()))
      atDirective(loc, [this, loc, word, commentary = e->commentary] {
        at(directiveWordAt(loc, word)).report(diag::deprecated_name) << "preprocessor directive" << word
                                                                     << commentary;
      });
  }

  /// Runs the reports about the directive at `loc` now, or, while the front end skips,
  /// once it has told of the skipped block: so they come in the order of the text, after
  /// those of the directives inside the block. They stand at the end of the directive's
  /// line, as the front end reads the comments on the line before it tells of the
  /// directive.
  void atDirective(clang::SourceLocation loc, llvm::unique_function<void()> reports) {
    if (!whileSkippingBlock(pp_)) {
      reports();
      return;
    }
    clang::SourceLocation place = loc;
    if (loc.isFileID()) {
      auto [file, offset] = sm_.getDecomposedLoc(loc);
      bool invalid = false;
      llvm::StringRef buffer = sm_.getBufferData(file, &invalid);
      if (!invalid && offset <= buffer.size())
        place = loc.getLocWithOffset(int(logicalLineEnd(buffer, offset) - offset));
    }
    holdSkippedBlockReport(pp_, place, std::move(reports));
  }

  /// A directive that the front end reads while it skips (an #elif and its kin whose
  /// condition it evaluates) lies between two excluded regions, in neither of them: the
  /// examination of the skipped text leaves it to the directive's own reports.
  void noteReadWhileSkipping(clang::SourceLocation loc) {
    if (whileSkippingBlock(pp_))
      readWhileSkipping_.insert(loc.getRawEncoding());
  }

  /// Where `word` stands after the '#' of the directive on the line of `loc` (the
  /// front end tells of some directives at their '#' or at the name after the word);
  /// `loc` itself when the line does not read so.
  clang::SourceLocation directiveWordAt(clang::SourceLocation loc, llvm::StringRef word) const {
    std::optional<LocatedLine> line = lineOfFileLocation(sm_, loc);
    if (!line)
      return loc;
    const llvm::StringRef buffer = line->buffer;
    const size_t offset = line->offset;
    size_t p = line->lineStart;
    auto blanks = [&] {
      while (p < buffer.size() && (buffer[p] == ' ' || buffer[p] == '\t'))
        ++p;
    };
    blanks();
    if (buffer.substr(p).starts_with("#"))
      p += 1;
    else if (buffer.substr(p).starts_with("%:"))
      p += 2;
    else
      return loc;
    blanks();
    if (!buffer.substr(p).starts_with(word) || p > offset + word.size())
      return loc;
    return sm_.getLocForStartOfFile(line->file).getLocWithOffset(int(p));
  }

  /// 586 for an expansion of a macro that the user deprecated (-deprecate(macro, ...)).
  void deprecatedMacro(const clang::Token &name, clang::SourceLocation begin) {
    const DeprecationTable &deprecations = currentContext().deprecations;
    if (deprecations.empty() || !name.getIdentifierInfo())
      return;
    llvm::StringRef word = name.getIdentifierInfo()->getName();
    if (const DeprecationEntry *e = deprecations.find(DeprecatedMacro, word.str()))
      at(begin).report(diag::deprecated_name) << "macro" << word << e->commentary;
  }

  /// 586 for a keyword token that the user deprecated (-deprecate(keyword, ...)), and for
  /// an identifier that a reserved-word option names; the contextual words override,
  /// sealed and final are never reported.
  [[gnu::noinline]] void keywordToken(const clang::Token &token) {
    LintContext &context = currentContext();
    const DeprecationTable &deprecations = context.deprecations;
    if (deprecations.empty())
      return;
    llvm::StringRef word;
    if (token.is(clang::tok::identifier)) {
      const clang::IdentifierInfo *ii = token.getIdentifierInfo();
      if (!ii || context.reservedWords.entries().empty() || !context.reservedWords.isUserReservedWord(ii->getName()))
        return;
      word = ii->getName();
    } else {
      word = clang::tok::getKeywordSpelling(token.getKind());
    }
    if (word == "override" || word == "sealed" || word == "final")
      return;
    if (const DeprecationEntry *e = deprecations.find(DeprecatedKeyword, word.str()))
      at(token.getLocation()).report(diag::deprecated_name) << "keyword" << word << e->commentary;
  }

  /// Whether tokens of `kind` are keywords (the kinds that have a keyword spelling).
  static bool isKeywordKind(clang::tok::TokenKind kind) { return keywordKinds[kind]; }

public:
  /// Every token the preprocessor hands on; punctuators and literals are neither
  /// keywords nor identifiers, and are passed at once.
  void onToken(const clang::Token &token) {
    if ((token.is(clang::tok::identifier) || isKeywordKind(token.getKind())) && DeprecationTable::anyEntryAdded())
      keywordToken(token);
  }

private:
  /// The directives of a region that a conditional excludes (the range runs from the
  /// directive that starts the exclusion to the one that ends it, both read): 9160 for
  /// each whose word is no preprocessor word, 886 for each the user deprecated.
  void checkSkippedDirectives(clang::SourceRange range, clang::SourceLocation endifLoc) {
    static const unsigned numbers[] = {9160, 886, 555};
    const DeprecationTable &deprecations = currentContext().deprecations;
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    const bool kernighanRitchie = currentContext().isOn(Flag::kp);
    clang::SourceLocation begin = range.getBegin(), end = range.getEnd();
    if (begin.isInvalid() || end.isInvalid() || !begin.isFileID() || !end.isFileID())
      return;
    auto [file, beginOffset] = sm_.getDecomposedLoc(begin);
    auto [endFile, endOffset] = sm_.getDecomposedLoc(end);
    bool invalid = false;
    // The file's own words, not the spellings the served text gives them.
    llvm::StringRef buffer = originalSourceText(sm_.getBufferData(file, &invalid));
    if (invalid || endFile != file || endOffset < beginOffset || endOffset > buffer.size())
      return;
    if (deprecations.empty() && !pp_.getLangOpts().Trigraphs && !kernighanRitchie &&
        onlyPreprocessorWordsAfterHashes(buffer, beginOffset, endOffset))
      return;
    // The lexer reads up to the buffer's terminating null; the range ends before it.
    clang::Lexer lexer(sm_.getLocForStartOfFile(file), pp_.getLangOpts(), buffer.begin(),
                       buffer.begin() + beginOffset, buffer.end());
    llvm::SmallVector<std::pair<clang::SourceLocation, llvm::StringRef>, 8> directives;
    clang::Token t;
    bool atEnd = false;
    while (!atEnd) {
      const size_t here = size_t(lexer.getBufferLocation() - buffer.begin());
      if (size_t next = afterPlainLines(buffer, here, endOffset); next != here)
        lexer.seek(unsigned(next), /*IsAtStartOfLine=*/true);
      atEnd = lexer.LexFromRawLexer(t);
      if (t.is(clang::tok::eof) || sm_.getFileOffset(t.getLocation()) >= endOffset)
        break;
      if (!t.is(clang::tok::hash) || !t.isAtStartOfLine() || atEnd)
        continue;
      clang::Token word;
      atEnd = lexer.LexFromRawLexer(word);
      if (word.is(clang::tok::raw_identifier) && !word.isAtStartOfLine())
        directives.push_back({word.getLocation(), word.getRawIdentifier()});
    }
    // The first and the last directive are the ones that open and close the region; a
    // region that the end of the file cuts short (the front end then tells of the end of
    // the file in place of a closing directive) has no closing one. An #elif of the
    // region's own conditional inside it follows a branch already taken: the front end
    // reads no more of it, yet it is no K&R directive either.
    const bool closed = !endifLoc.isFileID() || sm_.getFileID(endifLoc) != file ||
                        sm_.getFileOffset(endifLoc) < endOffset;
    int depth = 0;
    for (size_t i = 1; i + (closed ? 1 : 0) < directives.size(); ++i) {
      const auto &[loc, word] = directives[i];
      if (readWhileSkipping_.contains(loc.getRawEncoding()))
        continue;
      if (word == "if" || word == "ifdef" || word == "ifndef")
        ++depth;
      else if (word == "endif")
        --depth;
      const bool elif = word == "elif" && depth == 0 && kernighanRitchie;
      const bool unknown = !isPreprocessorWord(word);
      const DeprecationEntry *e =
          deprecations.empty() ? nullptr : deprecations.find(DeprecatedPreprocessorWord, word.str());
      if (elif || unknown || e)
        holdSkippedBlockReport(pp_, loc, [this, loc, word, elif, unknown, deprecated = e != nullptr,
                                          commentary = e ? e->commentary : std::string()] {
          if (elif)
            at(loc).report(diag::elif_not_K_and_R);
          if (unknown)
            at(loc).report(diag::unknown_directive_in_excluded_region) << word;
          if (deprecated)
            at(loc).report(diag::conditionally_excluded_deprecated_ppw) << word << commentary;
        });
    }
  }

  /// Where the raw lexer, standing at `pos` after a token, would next read something that
  /// matters here: past the lines that follow when the rest of the line at `pos` is blank,
  /// as long as they cannot begin a directive (their first character is none of # % and
  /// the conflict-marker characters) nor carry anything over to the next line (no
  /// comment, splice, trigraph or raw string: none of / \ ? R" nor a null character).
  /// `pos` itself when its line goes on; lines from `limit` on stay.
  static size_t afterPlainLines(llvm::StringRef text, size_t pos, size_t limit) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; };
    auto newline = [](char c) { return c == '\n' || c == '\r'; };
    size_t p = pos;
    while (p < text.size() && blank(text[p]))
      ++p;
    if (p >= text.size() || !newline(text[p]))
      return pos;
    ++p;
    while (p < limit) {
      size_t end = p;
      while (end < text.size() && !newline(text[end]))
        ++end;
      llvm::StringRef line = text.slice(p, end);
      size_t first = line.find_first_not_of(" \t\f\v");
      if ((first != llvm::StringRef::npos && llvm::StringRef("#%<=>|").contains(line[first])) ||
          line.find_first_of(llvm::StringRef("/\\?\0", 4)) != llvm::StringRef::npos || line.contains("R\""))
        break;
      if (end >= text.size())
        return end;
      p = end + 1;
    }
    return p;
  }

  /// Whether every '#' and "%:" in [begin, end) of `buffer` that may start a line is
  /// followed, on its line and after blanks alone, by a plain preprocessor word or by no
  /// word at all: then no directive of the region can be one to report and lexing it is
  /// spared. One that follows a token on its line (the '#' of a replacement list) starts
  /// no directive; anything the plain reading cannot settle (a comment, a continuation,
  /// a non-ASCII character) says no. `buffer` ends with a null, so reading on past `end`
  /// stays inside it.
  static bool onlyPreprocessorWordsAfterHashes(llvm::StringRef buffer, size_t begin, size_t end) {
    const char *text = buffer.data(), *first = text + begin, *stop = text + end;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; };
    auto mayStartLine = [&](const char *q) {
      while (q > first && isBlank(q[-1]))
        --q;
      return q == first || q[-1] == '\n' || q[-1] == '\r' || q[-1] == '/' || q[-1] == '\0';
    };
    auto plainAfter = [&](const char *q) {
      while (isBlank(*q))
        ++q;
      const char *word = q;
      while (llvm::isAlnum(*q) || *q == '_')
        ++q;
      unsigned char next = *q;
      if (next == '\\' || next == '$' || next == '?' || next >= 0x80)
        return false;
      if (word == q)
        return next != '/';
      return isPreprocessorWord(llvm::StringRef(word, q - word));
    };
    for (const char *p = text + begin; p < stop;) {
      const void *hash = std::memchr(p, '#', stop - p);
      if (!hash)
        break;
      p = static_cast<const char *>(hash) + 1;
      if (mayStartLine(p - 1) && !plainAfter(p))
        return false;
    }
    for (const char *p = text + begin; p < stop;) {
      const void *percent = std::memchr(p, '%', stop - p);
      if (!percent)
        break;
      p = static_cast<const char *>(percent) + 1;
      if (*p == '\\' || (*p == ':' && mayStartLine(p - 1) && !plainAfter(p + 1)))
        return false;
    }
    return true;
  }

  /// The words that name directives by default.
  static bool isPreprocessorWord(llvm::StringRef word) {
    static const llvm::StringLiteral words[] = {"if",     "ifdef", "ifndef", "elif",  "else",
                                                "endif",  "include", "define", "undef", "line",
                                                "error",  "pragma", "defined", "macro"};
    return llvm::is_contained(words, word);
  }

  /// 9037 for a condition whose value is neither 0 nor 1.
  void checkConditionValue(clang::SourceRange condition, const char *directive) {
    static const unsigned numbers[] = {9037};
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    std::optional<uint64_t> value = evaluateConditionText(pp_, condition);
    if (value && *value > 1)
      at(pp_.getSourceManager().getExpansionLoc(condition.getBegin()).getLocWithOffset(1))
          .report(diag::if_directive_needs_0_or_1)
          << directive;
  }

  /// A macro of a C module whose name, cut to the significant length, equals that of
  /// another macro or of a parameter of one; two parameters of one macro alike.
  void checkMacroNameClash(const clang::Token &name, const clang::MacroDirective *md) {
    const IdentifierClashSettings &s = currentLint().globalContext().identifierClash;
    const clang::MacroInfo *mi = md->getMacroInfo();
    if (s.macroLength == 0 || pp_.getLangOpts().CPlusPlus || !mi)
      return;
    std::vector<llvm::StringRef> parameters;
    for (const clang::IdentifierInfo *p : mi->params())
      parameters.push_back(p->getName());
    for (const MacroClashTable::Clash &c : clashes_.define(name.getIdentifierInfo()->getName(), md->getLocation(),
                                                           parameters, s.macroLength, s.macroCaseSensitive)) {
      at(md->getLocation()).report(diag::name_clash)
          << c.kind << c.newWhat << c.newName << c.earlierWhat << c.earlierName;
      if (c.earlier.isValid())
        at(c.earlier).report(diag::note_name_clash);
    }
  }

  /// A header that the option -header includes before the module (the host
  /// configuration's predefined macros, for one): it stands for the compiler's own
  /// definitions, whose names the library keeps by right.
  bool inConfigurationHeader(clang::SourceLocation loc) const {
    clang::FileID fid = sm_.getFileID(sm_.getExpansionLoc(loc));
    clang::SourceLocation includer = sm_.getIncludeLoc(fid);
    return includer.isValid() && presumedFileName(sm_, includer) == "<built-in>";
  }

  /// A macro name of the library of the module's language, or of one of its patterns.
  void checkReservedName(const clang::Token &name, unsigned reserved, unsigned pattern) {
    static const unsigned numbers[] = {9071, 9083, 980};
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    llvm::StringRef text = name.getIdentifierInfo()->getName();
    ReservedVerdict v = classifyReservedName(text, pp_.getLangOpts());
    switch (v.kind) {
    case ReservedKind::None:
      return;
    case ReservedKind::Reserved:
      at(name.getLocation()).report(reserved) << text;
      return;
    case ReservedKind::Pattern:
      at(name.getLocation()).report(pattern) << text;
      return;
    case ReservedKind::Obscure:
      at(name.getLocation()).report(diag::macro_name_matches_obscure_pattern) << text << v.reason;
      return;
    }
  }

  /// 665 for a parameter that stands outside parentheses in the replacement list and is
  /// passed an expression; 666 for an argument with side effects that the replacement
  /// list uses twice or more; 2666 for one that modifies something (a call alone is
  /// no reason: a query in an assert() compiled away is common and harmless) and that
  /// the replacement list uses only with '#'/'##' or not at all.
  void checkMacroArguments(const clang::Token &name, const clang::MacroDefinition &md,
                           const clang::MacroArgs &args) {
    static const unsigned numbers[] = {665, 666, 2666};
    if (!canIssueAnyMessage(currentContext(), numbers, std::size(numbers)))
      return;
    const clang::MacroInfo *mi = md.getMacroInfo();
    if (!mi)
      return;
    llvm::StringRef macroName = name.getIdentifierInfo()->getName();
    unsigned count = std::min<unsigned>(args.getNumMacroArguments(), mi->getNumParams());
    struct Argument {
      MacroScanResult scan;
      clang::SourceLocation first;
      unsigned uses = 0; // repeated uses reported
      unsigned expandedUses = 0;
      bool operandUse = false;
      bool withOperator = false;
      bool unexpanded = false;
    };
    llvm::SmallVector<Argument, 4> arguments(count);
    // The parameters' uses in the replacement list, in its order: they tell which
    // arguments are worth a scan.
    struct ParameterUse {
      size_t index;
      unsigned parameter;
      /// Outside brackets, making no whole statement, not after '#': an operand.
      bool operand;
      /// Beside '#' or '##': not expanded there.
      bool withOperator;
    };
    llvm::SmallVector<ParameterUse, 8> parameterUses;
    llvm::ArrayRef<clang::Token> body = mi->tokens();
    for (size_t j = 0; j < body.size(); ++j) {
      const clang::IdentifierInfo *ii = body[j].getIdentifierInfo();
      int p = ii ? mi->getParameterNum(ii) : -1;
      if (p < 0 || unsigned(p) >= count)
        continue;
      auto kindAt = [&](size_t k) { return k < body.size() ? body[k].getKind() : clang::tok::unknown; };
      clang::tok::TokenKind before = j > 0 ? body[j - 1].getKind() : clang::tok::unknown;
      clang::tok::TokenKind after = kindAt(j + 1);
      bool bracketed = j > 0 && j + 1 < body.size() &&
                       (after == clang::tok::r_square || after == clang::tok::r_paren ||
                        after == clang::tok::comma) &&
                       (before == clang::tok::l_square || before == clang::tok::l_paren ||
                        before == clang::tok::comma);
      // A parameter that makes a whole statement ({ pre; ... }) is no operand.
      bool statement = (j == 0 || before == clang::tok::l_brace || before == clang::tok::r_brace ||
                        before == clang::tok::semi) &&
                       (j + 1 == body.size() || after == clang::tok::semi);
      ParameterUse use{j, unsigned(p), !bracketed && !statement && before != clang::tok::hash &&
                                           ii->getName() != "__VA_ARGS__",
                       before == clang::tok::hash || (j > 1 && before == clang::tok::hashhash) ||
                           after == clang::tok::hashhash};
      parameterUses.push_back(use);
      arguments[use.parameter].operandUse |= use.operand;
      arguments[use.parameter].expandedUses += !use.withOperator;
    }
    for (unsigned i = 0; i < count; ++i) {
      Argument &a = arguments[i];
      llvm::ArrayRef<clang::Token> tokens = argumentTokens(args, i);
      a.first = args.getUnexpArgument(i)->getLocation();
      // What the scan finds matters at an operand use (665), to an argument expanded twice
      // or more (666), and to one never expanded when it may modify something (2666).
      if (!a.operandUse && a.expandedUses < 2 && !(a.expandedUses == 0 && holdsModification(tokens)))
        continue;
      a.scan = scanMacroBodyOperators(tokens, [&](const clang::Token &t) {
        const clang::MacroInfo *m = pp_.getMacroInfo(t.getIdentifierInfo());
        return m && m->isFunctionLike();
      });
      a.unexpanded = a.expandedUses == 0 && a.scan.modifies && !isDeclarationFragment(tokens);
    }
    // Uses in exclusive branches, in an argument a nested macro drops, or in the operand of
    // sizeof or typeof (`sizeof ((e) ? 1 : 0)` beside `if (e)`) are not evaluated twice; the
    // branches are found only when some argument needs them.
    std::vector<BranchPath> branches;
    llvm::SmallVector<llvm::SmallVector<size_t, 2>, 4> counted(count);
    auto functionLikeMacro = [&](const clang::Token &t) -> const clang::MacroInfo * {
      const clang::IdentifierInfo *ii = t.getIdentifierInfo();
      const clang::MacroInfo *m = ii && ii->hasMacroDefinition() ? pp_.getMacroInfo(ii) : nullptr;
      return m && m->isFunctionLike() ? m : nullptr;
    };
    for (const ParameterUse &use : parameterUses) {
      Argument &a = arguments[use.parameter];
      const size_t j = use.index;
      if (a.scan.expression && !a.scan.prefixOnly && use.operand)
        at(a.first).report(diag::unparenthesized_exp_argument_to_macro) << (use.parameter + 1) << macroName;
      if (use.withOperator) {
        a.withOperator = true;
        continue;
      }
      if (a.scan.sideEffects) {
        if (isDroppedByNestedMacro(body, j, functionLikeMacro) || isInUnevaluatedOperand(body, j))
          continue;
        if (branches.empty())
          branches = replacementBranches(body);
        llvm::SmallVector<size_t, 2> &earlier = counted[use.parameter];
        bool again = llvm::any_of(earlier, [&](size_t k) { return !areExclusive(branches[k], branches[j]); });
        earlier.push_back(j);
        if (again && a.uses++ == 0)
          at(a.first).report(diag::repeated_macro_argument_with_side_effects) << (use.parameter + 1) << macroName;
      }
    }
    for (unsigned p = 0; p < count; ++p)
      if (arguments[p].unexpanded)
        at(arguments[p].first).report(diag::unexpanded_macro_argument_with_side_effects)
            << (p + 1) << macroName
            << (arguments[p].withOperator ? "parameter is only used with #/## operators"
                                          : "parameter is not referenced in the expansion");
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  /// This unit's number among all the run's units, for the definitions kept across them.
  const unsigned long long unit_ = nextUnit.fetch_add(1);
  const std::vector<LintMacroDefinition> commandLineDefinitions_;
  size_t commandLineIndex_ = 0;
  std::vector<LintMacroDefinition> inForce_;
  size_t inForceLength_ = 0, inForceHistorySize_ = 0;
  llvm::DenseMap<clang::FileID, Relock> pendingRelocks_;
  std::vector<OptionDirective> optionDirectives_;
  llvm::DenseSet<const clang::MacroDirective *> withdrawn_, settlers_;
  /// The directives the front end read while it skipped, since the last skipped region.
  llvm::DenseSet<unsigned> readWhileSkipping_;
  llvm::DenseMap<const clang::MacroDirective *, const clang::MacroDirective *> lockCopies_;
  MacroClashTable clashes_;
  bool secureReported_ = false;
  /// The name of the directive being read was checked when its file was not found.
  bool nameChecked_ = false;
  std::unique_ptr<clang::DiagnosticsEngine> quiet_;
  /// This instance builds a precompiled header: nothing goes into the directive log.
  const bool generatingPch_;
  /// Whether another unit may compare its macro definitions with this one's. The run's
  /// only module, which neither builds nor reads a precompiled header or modules, is the
  /// only unit that records any: its definitions are not copied.
  const bool comparesAcrossUnits_;
};

void followMacroEnvironment() {
  for (LintPPCallbacks *callbacks : liveCallbacks)
    callbacks->followMacroEnvironment();
}

} // namespace

void installLintPPCallbacks(clang::CompilerInstance &ci) {
  macroEnvironmentHook.store(&followMacroEnvironment);
  auto callbacks = std::make_unique<LintPPCallbacks>(ci);
  LintPPCallbacks *watcher = callbacks.get();
  addLintCallbacks(ci.getPreprocessor(), std::move(callbacks));
  // The preprocessor owns its callbacks and outlives its token watchers. The tokens are
  // only looked at for deprecated keywords: none is, until an entry is added, and only
  // identifiers and keywords are handed on.
  static const TokenKinds words = [] {
    TokenKinds kinds;
    kinds.set(clang::tok::identifier);
    for (size_t k = 0; k < keywordKinds.size(); ++k)
      if (keywordKinds[k])
        kinds.set(k);
    return kinds;
  }();
  addTokenWatcher(ci.getPreprocessor(), watcher, &DeprecationTable::anyEntryAddedFlag(), nullptr, &words);
}

} // namespace tarvex
