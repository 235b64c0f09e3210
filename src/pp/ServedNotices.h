// Messages about syntax that the served text of a file took out (an absolute address after
// '@', the language string of a linkage specification in C): each is reported when the
// front end reads on past its place, unless a conditional excludes the region it stands in.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Reports the served notices of every file the module's preprocessor reads.
void installServedNotices(clang::CompilerInstance &ci);

} // namespace tarvex
