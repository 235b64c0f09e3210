// Creation and set-up of the front-end compiler instances of module runs.
#pragma once
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
class DiagnosticsEngine;
class LangOptions;
class TargetInfo;
} // namespace clang

namespace tarvex {

class Lint;
class LintCompilerInstance;
struct LanguageVersions;
class LintContext;

/// A compiler instance for `fileName` (none when empty) set up from the context in force
/// on the calling thread: target, language, diagnostics with the system's consumer, file and source
/// managers over a file system that traces every file the header search tries.
std::unique_ptr<LintCompilerInstance> createCompilerInstance(const std::string &fileName);
/// The same for a C++ (`isCpp`) or a C unit, whatever the file's name says.
std::unique_ptr<LintCompilerInstance> createCompilerInstance(const std::string &fileName, bool isCpp);

/// Gives `ci` the target that the sizes, alignments and type flags of the context in
/// force describe.
void prepareTarget(clang::CompilerInstance &ci);

/// Header search: clang's own directories off; `-i`, late directories, then ".".
void applyIncludeDirectories(clang::CompilerInstance &ci, const LintContext &context);

/// The target of the run's triple when clang knows it, else the host's (the caller then
/// writes the sizes, alignments and integer types of the options into it).
clang::TargetInfo *createLintTarget(clang::DiagnosticsEngine &diags);

/// The language options that clang's own driver and compiler invocation derive for the
/// C (`isCpp` false) or C++ version of `versions` on `triple`: the base every module's
/// options start from. Derived once per run and language version.
const clang::LangOptions &languageDefaults(bool isCpp, const LanguageVersions &versions,
                                           const std::string &triple);

/// The paths looked for when the front end asks for `path`: blanks around the path and
/// its components removed; a name without extension (no '.', or its last '.' followed by
/// '/') completed by ".h" first (`completeWithH` 1, the flag dh) or only (2 and above).
std::vector<std::string> includeCandidates(const std::string &path, int32_t completeWithH);

/// Runs the module's action by hand, with the target that the sizes, alignments and type
/// flags of the context in force describe (no "N errors generated" summary): the ordinary lint,
/// or the module-interface build when `interfaceName` is not empty. True when the
/// main file could be entered. Without `parse` the main file is entered and its progress
/// line written, but it is not parsed (a later run with nothing to do for the module).
bool runModuleAction(LintCompilerInstance &ci, const std::string &interfaceName,
                     bool parse = true);

} // namespace tarvex
