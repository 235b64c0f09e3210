// Precompiled headers (-pch, +pch): the header's precompiled form is built once per
// language with clang's own writer, on a compiler instance of its own, and every module
// of that language loads it instead of reading the header again.
#pragma once
#include "clang/Frontend/FrontendActions.h"

#include <string>

namespace tarvex {

/// Builds clang's precompiled form of the header with the module set-up of this system
/// (preprocessor hooks, served texts, reserved words).
class LintPCHAction : public clang::GeneratePCHAction {
protected:
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override;
};

/// Before the module of `ci` begins: when a precompiled header is set, makes sure that
/// its file for the module's language is there (building it under the process-wide
/// precompiled-header lock when it is missing, older than its header, made under other
/// options, or +pch asks for a fresh one) and tells `ci` to load it. A header that
/// cannot be found ends the run (message 322).
void preparePrecompiledHeader(clang::CompilerInstance &ci);

} // namespace tarvex
