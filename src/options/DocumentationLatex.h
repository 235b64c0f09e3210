// LaTeX sources of the manual, written from the option registry, the flag table and the
// message catalogue: options by group, the option reference, flags, the flag reference,
// messages by number and the version macros. Each returns the whole text of its file.
#pragma once
#include <string>

namespace tarvex {

class OptionRegistry;

std::string generateOptionsHelpLatex(const OptionRegistry &registry);
std::string generateOptionReferenceLatex(const OptionRegistry &registry);
std::string generateFlagHelpLatex(const OptionRegistry &registry);
std::string generateFlagReferenceLatex(const OptionRegistry &registry);
std::string generateMessageHelpLatex(const OptionRegistry &registry);
std::string generateVersionLatex(const OptionRegistry &registry);

} // namespace tarvex
