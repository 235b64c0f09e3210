// The function semantics known by name, and which record applies to a declaration met in a
// translation unit: under its signature moniker, its template moniker or its name moniker.
#pragma once
#include "semantics/FunctionSemantics.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace clang {
class FunctionDecl;
}

namespace tarvex {

class UniversalLocation;

struct SemanticsKeys {
  std::string name;
  std::string signature;
  std::string templateMoniker; // empty unless the declaration comes from a template
};

/// The thread analysis's consistency check of a record; accepts until that analysis exists.
/// Returns false after reporting what is inconsistent: as messages at the option `where`,
/// or, for a record of the built-in table (`where` null), as lines on the error stream.
using SemanticsValidator = bool (*)(const std::string &function, const FunctionSemantics &record,
                                    const std::string &option, const UniversalLocation *where);
void setSemanticsValidator(SemanticsValidator validator);
bool validateSemantics(const std::string &function, const FunctionSemantics &record,
                       const std::string &option, const UniversalLocation *where);

class SemanticsRegistry {
public:
  /// Filled with the built-in semantics: those of the process, built once, which the new
  /// registry shares as a copy does until it hands out or changes a record.
  SemanticsRegistry();
  /// A copy is a registry of its own: it takes a generation no other registry had. The
  /// records are copied when first needed: until either registry hands out or changes a
  /// record, or `ownRecords` is called, the two share them.
  SemanticsRegistry(const SemanticsRegistry &other);
  SemanticsRegistry &operator=(const SemanticsRegistry &other);
  /// Takes the other's records, under a generation no registry had; the other is only
  /// destroyed.
  SemanticsRegistry(SemanticsRegistry &&other);

  /// Changes whenever a record is added or erased (which record applies to a declaration
  /// may change then), never otherwise; unique over the process, so that the generation
  /// alone tells apart the states of every registry.
  uint64_t generation() const { return generation_; }

  /// Copies the records this registry shares with others, if it does. A module's copy of
  /// the driver's registry is made whole this way on the module's own thread, rather than
  /// on the thread that starts the modules one after another.
  void ownRecords() const { (void)ownTables(); }

  FunctionSemantics &getOrCreateSemantics(const std::string &name);
  bool hasSemanticsNamed(const std::string &name) const;
  /// The record under the name, or null; never creates one.
  const FunctionSemantics *findSemanticsNamed(const std::string &name) const;
  void eraseSemantics(const std::string &name);
  FunctionSemantics &getOrCreateMemberSemantics(const std::string &className,
                                                const std::string &member);
  const std::set<std::string> *findClassMemberNames(const std::string &className) const;

  static SemanticsKeys buildSemanticsKeys(const clang::FunctionDecl &decl);
  static std::string getQualifiedName(const clang::FunctionDecl &decl);
  /// The record that applies, created empty under the name moniker when none exists.
  FunctionSemantics &findSemantics(const clang::FunctionDecl &decl);
  /// The record that applies, or null; never creates one.
  const FunctionSemantics *lookupSemantics(const clang::FunctionDecl &decl) const;
  bool hasSemantics(const clang::FunctionDecl &decl) const;
  FunctionSemantics &getOrCreateSignatureSemantics(const clang::FunctionDecl &decl);
  bool hasSignatureSemantics(const clang::FunctionDecl &decl) const;

  /// The LaTeX table of every record for the manual; false with the reason in `error` when
  /// the file could not be written (the caller reports it).
  bool writeSemanticsLatex(const std::string &fileName, std::string &error) const;

  const std::map<std::string, FunctionSemantics> &all() const { return ownTables().functionSemantics; }
  const std::map<std::string, std::set<std::string>> &classes() const { return ownTables().classMemberNames; }

private:
  struct Tables {
    std::map<std::string, FunctionSemantics> functionSemantics;
    std::map<std::string, std::set<std::string>> classMemberNames;
    /// The last word of every record's name, its parameter list and qualifiers cut off
    /// ("f" of "ns::f(int)"); kept when a record is erased. A function named by a plain
    /// identifier whose identifier is not among them has no record.
    llvm::StringSet<> lastWords;
  };
  /// The tables to hand out from or to change: copied first while another registry shares
  /// them, under a new generation (what was found in them is no longer this registry's).
  /// A registry is used by one thread at a time.
  Tables &ownTables() const;
  /// With tables of its own, empty.
  struct EmptyTables {};
  explicit SemanticsRegistry(EmptyTables);
  /// The built-in records, made on first use and never changed.
  static const std::shared_ptr<Tables> &builtinTables();

  /// Shared between copies while none hands out or changes a record; never changed, and
  /// nothing in them handed out, while shared.
  mutable std::shared_ptr<Tables> tables_;
  mutable uint64_t generation_;
};

/// The records that apply to the declarations of one unit, as `lookupSemantics` finds them,
/// kept until the registry's generation changes.
class SemanticsLookupCache {
public:
  const FunctionSemantics *lookup(const SemanticsRegistry &registry, const clang::FunctionDecl &decl);

private:
  uint64_t generation_ = 0;
  llvm::DenseMap<const clang::FunctionDecl *, const FunctionSemantics *> found_;
};

/// Fills a registry with the built-in semantics; returns the number of names that carry
/// thread semantics and were registered as plain names.
unsigned addBuiltinSemantics(SemanticsRegistry &registry);

} // namespace tarvex
