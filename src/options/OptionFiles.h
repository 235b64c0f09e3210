// Option files: recognising them by extension and reading them word by word.
#pragma once
#include "core/CommentText.h"
#include "core/UniversalLocation.h"

#include <string>
#include <string_view>

namespace tarvex {

class Lint;

/// Nesting limit of option files: a further file is refused while this many are open.
constexpr int kIndirectFileDepthLimit = 101;

/// True when `name` ends in '.' followed by an option-file extension of the current
/// context (".lnt" unless +lnt/-lnt changed the list; case folded under flag ff).
bool hasIndirectFileExtension(std::string_view name);

/// Reads the option file `path` and dispatches its words; `reference` is where the file
/// was named (messages about the file itself point there). Reports 307 when the file
/// cannot be read and 311 when the nesting limit is reached. The file-argument runner
/// calls it (installed by registerAllOptions) for every option file it meets.
void readOptionFile(Lint &lint, const std::string &path, const UniversalLocation &reference);

/// Reads option text that belongs to one option file: expands environment references
/// once, then parses and dispatches word by word, skipping /* */ and // comments
/// between words. `bufferName` names the text in messages.
void processIndirectFile(const std::string &text, const std::string &bufferName, uint32_t origin);

/// The offset of the next option word in `text` from `pos` on, after blanks and
/// comments; text.size() when none is left. Comments are read as the lexer reads them
/// (line splices; block comments nest under +fnc); `report`, when given, gets the
/// messages about their text (those of source comments except 9260 and 1904). A /*
/// comment that does not close runs to the end of the text; its offset is stored in
/// `unclosedComment` when given.
size_t skipBlanksAndComments(std::string_view text, size_t pos, size_t *unclosedComment = nullptr,
                             CommentReport report = nullptr);

} // namespace tarvex
