/*
 * Keeps records of function semantics under printed names and finds the one that applies to a
 * clang declaration. Registries share one table set until one of them needs tables of its own, so
 * copying a registry is cheap. A lookup turns the declaration into keys, tries them from the most
 * specific to the plain name, and screens out names without a record through a hash set of last
 * words. Generation numbers tie the lookup cache to the state of a registry: a changed number
 * makes the cache drop its pointers. The records can also be written out as LaTeX table rows.
 */
#include "semantics/SemanticsRegistry.h"

#include "core/TextServices.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>

namespace tarvex {

namespace {
std::atomic<SemanticsValidator> activeValidator{nullptr};
} // namespace

// A null validator switches validation off: validateSemantics then accepts every record.
void setSemanticsValidator(SemanticsValidator validator) { activeValidator = validator; }

bool validateSemantics(const std::string &function, const FunctionSemantics &record,
                       const std::string &option, const UniversalLocation *where) {
  // Loaded once, so the null test and the call see the same pointer even if another thread
  // replaces the validator in between.
  SemanticsValidator validator = activeValidator;
  return !validator || validator(function, record, option, where);
}

namespace {
// One counter serves all registries, so no two calls hand out the same number. The first number
// given is 1.
std::atomic<uint64_t> lastGeneration{0};
uint64_t newGeneration() { return ++lastGeneration; }
} // namespace

SemanticsRegistry::SemanticsRegistry() : tables_(builtinTables()), generation_(newGeneration()) {}

// Starts from empty tables instead of the built-in ones. builtinTables needs this while it fills
// them, since the default constructor would enter the same static initialization again.
SemanticsRegistry::SemanticsRegistry(EmptyTables)
    : tables_(std::make_shared<Tables>()), generation_(newGeneration()) {}

const std::shared_ptr<SemanticsRegistry::Tables> &SemanticsRegistry::builtinTables() {
  // Every driver instance (one a run, and one each run carries to its modules) starts from
  // these records; the registries that share them copy them before any use.
  static const std::shared_ptr<Tables> tables = [] {
    SemanticsRegistry built{EmptyTables{}};
    addBuiltinSemantics(built);
    // Only the table pointer outlives the temporary registry. The static keeps its own reference
    // from then on, so a registry holding these tables sees a use count of at least 2 and copies
    // them in ownTables before it writes.
    return built.tables_;
  }();
  return tables;
}

SemanticsRegistry::SemanticsRegistry(const SemanticsRegistry &other)
    : tables_(other.tables_), generation_(newGeneration()) {}

SemanticsRegistry::SemanticsRegistry(SemanticsRegistry &&other)
    : tables_(std::move(other.tables_)), generation_(newGeneration()) {
  // The moved-from registry gets fresh empty tables because the other methods dereference tables_
  // without a null check.
  other.tables_ = std::make_shared<Tables>();
}

// Shares the tables of the other registry, as copy construction does. The new generation makes a
// cache filled from the previous tables start over.
SemanticsRegistry &SemanticsRegistry::operator=(const SemanticsRegistry &other) {
  tables_ = other.tables_;
  generation_ = newGeneration();
  return *this;
}

// Returns tables that no other registry holds, copying them first if they are shared. It is const
// because read paths that hand out record pointers need it too. After a copy the records have new
// addresses, hence the new generation.
SemanticsRegistry::Tables &SemanticsRegistry::ownTables() const {
  if (tables_.use_count() == 1) {
    // The other holders' last reads happen before their release of the tables.
    std::atomic_thread_fence(std::memory_order_acquire);
    return *tables_;
  }
  tables_ = std::make_shared<Tables>(*tables_);
  generation_ = newGeneration();
  return *tables_;
}

namespace {

/// The last word of a record's name: a trailing parameter list (balanced parentheses) cut
/// off, then everything up to the last "::".
llvm::StringRef lastWordOf(llvm::StringRef name) {
  // In "ns::f(void (*)(int))" the scan from the right raises and lowers the depth until it is back
  // at 0 at the first "(", which leaves "ns::f" and finally "f". Stopping at the nearest "(" would
  // cut inside the parameter list.
  if (name.ends_with(")")) {
    int depth = 0;
    for (size_t i = name.size(); i-- > 0;) {
      if (name[i] == ')')
        ++depth;
      else if (name[i] == '(' && --depth == 0) {
        name = name.take_front(i);
        break;
      }
    }
  }
  if (name.find(':') == llvm::StringRef::npos) // a plain identifier, most often
    return name;
  for (size_t i = name.size(); i-- > 1;)
    if (name[i] == ':' && name[i - 1] == ':')
      return name.drop_front(i + 1);
  return name;
}

/// Whether every key of `decl` ends in its plain identifier: a function that is no
/// template specialization (whose printed name carries its arguments), named by an
/// identifier (no constructor, destructor, operator or conversion).
bool keysEndInIdentifier(const clang::FunctionDecl &decl) {
  // The identifier test also matters to lookupSemantics, which calls getName() on the declaration:
  // clang allows that only for names that are plain identifiers.
  return decl.getDeclName().isIdentifier() && !decl.getPrimaryTemplate() &&
         decl.getTemplateSpecializationKind() != clang::TSK_ExplicitSpecialization;
}

} // namespace

FunctionSemantics &SemanticsRegistry::getOrCreateSemantics(const std::string &name) {
  Tables &tables = ownTables();
  auto [it, added] = tables.functionSemantics.try_emplace(name);
  // A new record can make a cached "not found" answer wrong, so the generation changes. Finding an
  // existing record leaves it alone. The last word must be entered with the record, or the hash
  // test in hasSemanticsNamed would hide it.
  if (added) {
    generation_ = newGeneration();
    tables.lastWords.insert(lastWordOf(name));
  }
  return it->second;
}

// Reads the tables even while they are shared, without copying them, since no pointer into them
// leaves this method.
bool SemanticsRegistry::hasSemanticsNamed(const std::string &name) const {
  // Most names asked about (macro names, for one) have no record: their last word is
  // not among the records' ones, which a hash lookup tells before the ordered map.
  return tables_->lastWords.contains(lastWordOf(name)) && tables_->functionSemantics.count(name) != 0;
}

const FunctionSemantics *SemanticsRegistry::findSemanticsNamed(const std::string &name) const {
  // Takes tables of its own although this only reads: findSemantics casts away const on the result
  // and lets its caller write to the record, which must not reach other registries.
  const Tables &tables = ownTables();
  auto it = tables.functionSemantics.find(name);
  return it == tables.functionSemantics.end() ? nullptr : &it->second;
}

void SemanticsRegistry::eraseSemantics(const std::string &name) {
  // An unknown name returns here, before the tables are copied or the generation changes.
  if (!hasSemanticsNamed(name))
    return;
  // The last word stays in lastWords, since other records may end in it. A leftover word costs one
  // search of the map and does not change an answer.
  ownTables().functionSemantics.erase(name);
  // Cached pointers to the erased record would dangle without this.
  generation_ = newGeneration();
}

FunctionSemantics &SemanticsRegistry::getOrCreateMemberSemantics(const std::string &className,
                                                                 const std::string &member) {
  ownTables().classMemberNames[className].insert(member);
  return getOrCreateSemantics(className + "::" + member);
}

const std::set<std::string> *
SemanticsRegistry::findClassMemberNames(const std::string &className) const {
  const Tables &tables = ownTables();
  auto it = tables.classMemberNames.find(className);
  return it == tables.classMemberNames.end() ? nullptr : &it->second;
}

std::string SemanticsRegistry::getQualifiedName(const clang::FunctionDecl &decl) {
  clang::PrintingPolicy policy = decl.getASTContext().getPrintingPolicy();
  policy.SuppressTemplateArgsInCXXConstructors = true;
  std::string name;
  llvm::raw_string_ostream out(name);
  // A constructor or destructor of a class template prints the template's parameters after
  // its name ("unique_lock<M>"); its semantics are known by the class's plain name.
  if (llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(decl)) {
    // The class name is written by hand from the record declaration, so no template parameters
    // follow it; a destructor gets its "~" in front.
    decl.printNestedNameSpecifier(out, policy);
    out << (llvm::isa<clang::CXXDestructorDecl>(decl) ? "~" : "")
        << llvm::cast<clang::CXXRecordDecl>(decl.getDeclContext())->getName();
    return name;
  }
  decl.printQualifiedName(out, policy);
  return name;
}

SemanticsKeys SemanticsRegistry::buildSemanticsKeys(const clang::FunctionDecl &decl) {
  SemanticsKeys keys;
  keys.name = getQualifiedName(decl);
  // The signature is built from the declaration's own name and parameters, before the branches
  // below may replace keys.name by the name of the template pattern.
  keys.signature = keys.name + parameterListText(decl);
  // An explicit specialization is a function of its own, not an instance of the template.
  if (decl.getTemplateSpecializationKind() == clang::TSK_ExplicitSpecialization)
    return keys;
  if (const clang::FunctionTemplateDecl *primary = decl.getPrimaryTemplate()) {
    const clang::FunctionDecl *pattern = primary->getTemplatedDecl();
    // For a member template of a class template, the primary found here is itself an instance.
    // Going back to the template it came from gives names and parameters as written in the source.
    if (const clang::FunctionTemplateDecl *member = primary->getInstantiatedFromMemberTemplate()) {
      pattern = member->getTemplatedDecl();
      keys.name = getQualifiedName(*pattern);
    }
    keys.templateMoniker = keys.name + parameterListText(*pattern);
  }
  // A plain member function of a class template instance is likewise known by the member it was
  // instantiated from.
  if (const clang::FunctionDecl *member = decl.getInstantiatedFromMemberFunction()) {
    keys.name = getQualifiedName(*member);
    keys.templateMoniker = keys.name + parameterListText(*member);
  }
  return keys;
}

// The first key with a record wins: the exact signature, then the template pattern's signature,
// then the plain name. A record for one overload thus overrides the one shared by all overloads of
// that name.
const FunctionSemantics *SemanticsRegistry::lookupSemantics(const clang::FunctionDecl &decl) const {
  // Rejects most functions without printing any key or copying shared tables. It is valid only for
  // declarations whose keys all end in the identifier, which is what keysEndInIdentifier checks.
  if (keysEndInIdentifier(decl) && !tables_->lastWords.contains(decl.getName()))
    return nullptr;
  SemanticsKeys keys = buildSemanticsKeys(decl);
  if (const FunctionSemantics *found = findSemanticsNamed(keys.signature))
    return found;
  if (!keys.templateMoniker.empty())
    if (const FunctionSemantics *found = findSemanticsNamed(keys.templateMoniker))
      return found;
  return findSemanticsNamed(keys.name);
}

// Remembers the result for each declaration address, including null for functions without a
// record. If the lookup itself makes the registry copy shared tables, the generation moves past
// the one stored here, and the next call clears the map and looks up again.
const FunctionSemantics *SemanticsLookupCache::lookup(const SemanticsRegistry &registry,
                                                      const clang::FunctionDecl &decl) {
  if (registry.generation() != generation_) {
    found_.clear();
    generation_ = registry.generation();
  }
  auto [it, fresh] = found_.try_emplace(&decl, nullptr);
  if (fresh)
    it->second = registry.lookupSemantics(decl);
  return it->second;
}

FunctionSemantics &SemanticsRegistry::findSemantics(const clang::FunctionDecl &decl) {
  if (const FunctionSemantics *found = lookupSemantics(decl))
    return const_cast<FunctionSemantics &>(*found);
  // A missing record is created under the plain name, not the signature, so it applies to every
  // overload that has no more specific record.
  return getOrCreateSemantics(buildSemanticsKeys(decl).name);
}

bool SemanticsRegistry::hasSemantics(const clang::FunctionDecl &decl) const {
  return lookupSemantics(decl) != nullptr;
}

FunctionSemantics &SemanticsRegistry::getOrCreateSignatureSemantics(const clang::FunctionDecl &decl) {
  return getOrCreateSemantics(buildSemanticsKeys(decl).signature);
}

// Asks for the exact signature only, without the fallback to the template or plain name that
// hasSemantics has.
bool SemanticsRegistry::hasSignatureSemantics(const clang::FunctionDecl &decl) const {
  return hasSemanticsNamed(buildSemanticsKeys(decl).signature);
}

namespace {

/// The argument flags in the order the manual lists them (the domain bits apart).
constexpr uint64_t kLatexFlagOrder[] = {
    Arg_custodial,           Arg_non_custodial,      Arg_type,
    Arg_pod,                 Arg_inout,              Arg_chneg,
    Arg_stream_read,         Arg_stream_write,       Arg_stream_push,
    Arg_stream_pos,          Arg_stream_flush,       Arg_stream_close,
    Arg_stream_wide,         Arg_stream_byte,        Arg_stream_placid,
    Arg_no_ptr_to_auto,      Arg_noliteral,          Arg_mutex,
    Arg_mutex_attribute,     Arg_thread_immune,      Arg_mutex_is_recursive,
    Arg_mutex_is_shared,     Arg_mutex_locker,       Arg_mutex_remaining,
    Arg_mutex_must_be_locked, Arg_mutex_must_be_unlocked, Arg_mutex_tag_adopt,
    Arg_mutex_tag_defer,     Arg_mutex_tag_try_to_lock, Arg_thread_create,
    Arg_thread_args,         Arg_thread_atomic,      Arg_thread_non_atomic,
};
// These bits go to the italic part, without the argument number that the other flags carry.
constexpr uint64_t kLatexDomainOrder[] = {Arg_dom_1, Arg_dom_lt0, Arg_dom_lt1, Arg_dom_ltn1,
                                          Arg_pol_0};

// Keeps names made of letters, digits, "_" and ":", so records keyed by a signature, such as
// "f(int)", are left out. The cast is needed because isalnum is undefined for negative char
// values.
bool isDumpedName(const std::string &name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
  });
}

std::string joined(const std::set<std::string> &names) {
  std::string text;
  for (const std::string &name : names)
    text += (text.empty() ? "" : ",") + name;
  return text;
}

// Appends to both strings: words in main end with a space, entries in italic start with "*". Index
// 0 is written as "t", so a pointer flag gives "tp" there and "2p" for argument 2.
void latexLists(const FunctionSemantics &s, std::string &main, std::string &italic) {
  auto word = [&](const std::string &w) { main += w + " "; };
  for (int32_t i = 0; i <= 9; ++i) {
    uint64_t flags = s.argumentFlags(i);
    if (!flags)
      continue;
    std::string n = i == 0 ? "t" : std::to_string(i);
    if (flags & ArgPointer)
      word(n + "p");
    for (uint64_t bit : kLatexFlagOrder)
      if (flags & bit)
        word(std::string(argumentFlagName(bit)) + "(" + n + ")");
    for (uint64_t bit : kLatexDomainOrder)
      if (flags & bit)
        italic += "*" + std::string(argumentFlagName(bit)) + " ";
  }
  const std::pair<bool, const char *> marks[] = {
      {s.no_specific_walk, "no_specific_walk"},
      {s.async_signal_safe, "async_signal_safe"},
      {s.async_signal_unsafe, "async_signal_unsafe"},
      {s.exception_signal_handler, "exception_signal_handler"},
      {!s.exception_signal_handler && s.signal_handler, "signal_handler"},
      {s.dangerous, "dangerous"},
      {s.r_null, "r_null"},
      {s.r_no, "r_no"},
      {s.thread, "thread"},
      {s.thread_mono, "thread_mono"},
      {s.no_thread, "no_thread"},
      {s.thread_protected, "thread_protected"},
      {s.thread_lock, "thread_lock"},
      {s.thread_unlock, "thread_unlock"},
      {s.thread_safe, "thread_safe"},
      {s.thread_unsafe, "thread_unsafe"},
  };
  for (const auto &[set, name] : marks)
    if (set)
      word(name);
  if (!s.threadUnsafeGroup.empty())
    word("thread_unsafe(" + s.threadUnsafeGroup + ")");
  if (!s.threadOnlyNames.empty())
    word("thread_only(" + joined(s.threadOnlyNames) + ")");
  if (s.thread_not)
    word("thread_not");
  if (!s.threadNotNames.empty())
    word("thread_not(" + joined(s.threadNotNames) + ")");
  // An argument number of 0 means unset and prints nothing; 2 for the first entry prints
  // "printf(2)".
  const std::pair<int32_t, const char *> numbers[] = {{s.printfFormatArgument, "printf"},
                                                      {s.scanfFormatArgument, "scanf"},
                                                      {s.signalRegisterArgument, "signal_register"}};
  for (const auto &[n, name] : numbers)
    if (n)
      word(std::string(name) + "(" + std::to_string(n) + ")");
  if (s.tryLockKind >= 1 && s.tryLockKind <= 6)
    word(tryLockKindName(s.tryLockKind));
  if (s.threadSemanticKind)
    word(threadSemanticName(s.threadSemanticKind));
  if (s.functionKind)
    italic += "*" + std::string(functionKindName(s.functionKind));
}

} // namespace

bool SemanticsRegistry::writeSemanticsLatex(const std::string &fileName, std::string &error) const {
  std::error_code code;
  llvm::raw_fd_ostream out(fileName, code);
  if (code) {
    error = code.message();
    return false;
  }
  for (const auto &[name, s] : ownTables().functionSemantics) {
    // "std::f" is skipped when "f" has a record too, so the pair gives one row. The 5 is the
    // length of "std::".
    if (name.rfind("std::", 0) == 0 && hasSemanticsNamed(name.substr(5)))
      continue;
    if (!isDumpedName(name))
      continue;
    std::string main, italic;
    latexLists(s, main, italic);
    out << "\\textbf{\\texttt{" << escapeLatex(name, true, false) << "}}\\\\\n"
        << "\\hspace*{0.75cm}\\texttt{\\small " << escapeLatex(main, true, false) << "\\textit{"
        << escapeLatex(italic, true, false) << "}}\\\\\n\\hline\n";
  }
  // Closing flushes the buffer, so late write failures such as a full disk show up in has_error.
  // The error must be cleared before returning, because the stream's destructor aborts the program
  // on a pending one.
  out.close();
  if (out.has_error()) {
    error = out.error().message();
    out.clear_error();
    return false;
  }
  return true;
}

} // namespace tarvex
