// Which code counts as library code: the header classes of +libclass, the directory,
// header and module patterns of +libdir/-libdir, +libh/-libh and +libm/-libm, the
// one-shot -library mark of the next module, and whether the region of the context that
// holds this group is library code. One group per option context, copied with it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

/// Pattern lists that come in pairs (library / not library): adding patterns to one
/// list takes every identical string out of the other, so the later option wins.
struct LibraryPatternPair {
  std::vector<std::string> library;
  std::vector<std::string> nonLibrary;

  void add(const std::vector<std::string> &patterns, bool toLibrary);
};

/// What the front end knows of one file it enters through an include directive.
struct IncludedFileFacts {
  /// The search directory the file was found in; empty when it was found beside its
  /// includer or by an absolute name.
  std::string_view directory;
  std::string_view fileName; // as written in the directive
  bool angled = false;
  bool cplusplus = false;
};

class LintLibraryOptions {
public:
  enum : uint8_t { ClassAll = 1, ClassAngle = 2, ClassAnsi = 4, ClassForeign = 8, ClassMask = 15 };

  /// Sets the class a +libclass word names ("all", "angle", "ansi", "foreign");
  /// false for any other word (nothing changes).
  bool setLibraryClass(std::string_view word);
  void clearLibraryClasses() { classes_ &= uint8_t(~ClassMask); }
  uint8_t libraryClasses() const { return classes_ & ClassMask; }

  LibraryPatternPair directories; // +libdir, -libdir
  LibraryPatternPair headers;     // +libh, -libh
  LibraryPatternPair modules;     // +libm, -libm

  /// -library: the next module is library code.
  bool moduleIsLibrary = false;

  /// The region of the context holding this group is library code.
  bool inLibrary() const { return inLibrary_; }
  void setInLibrary(bool on) { inLibrary_ = on; }

  /// Classifies a file entered by inclusion. `forced` is the flag `lb` of the context
  /// in force; `foldCase` its flag `ff` (patterns then ignore letter case).
  bool isLibraryFile(const IncludedFileFacts &file, bool forced, bool foldCase) const;
  /// Whether a module of this name is library code (-library, +libm).
  bool isLibraryModule(std::string_view moduleName, bool foldCase) const;

  /// The standard header names that the class `ansi` recognises.
  static bool isAnsiHeaderName(std::string_view name, bool cplusplus);

private:
  uint8_t classes_ = ClassAngle | ClassForeign;
  bool inLibrary_ = false;
};

/// True when `text` equals an entry or matches one as a file-name wild-card pattern.
bool matchesAnyPattern(const std::vector<std::string> &patterns, std::string_view text, bool foldCase);

} // namespace tarvex
