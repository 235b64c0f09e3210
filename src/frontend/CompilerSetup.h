// Creation and set-up of the front-end compiler instances of module runs.
#pragma once
#include <memory>
#include <string>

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

/// Runs the module's action by hand, with the target that the sizes, alignments and type
/// flags of the context in force describe (no "N errors generated" summary): the ordinary lint,
/// or the module-interface build when `interfaceName` is not empty. True when the
/// main file could be entered. Without `parse` the main file is entered and its progress
/// line written, but it is not parsed (a later run with nothing to do for the module).
bool runModuleAction(LintCompilerInstance &ci, const std::string &interfaceName,
                     bool parse = true);

} // namespace tarvex
