// Library regions: the files a module reads are classified as library code or not when
// the front end enters them; where the classification changes, an option region starts
// (at the file's first character, and again where its includer resumes), and that
// region's context carries the library state. Messages and checks then read the state
// from the context in force, at no cost of their own.
#pragma once

namespace clang {
class CompilerInstance;
class FileID;
class SourceManager;
} // namespace clang

namespace tarvex {

class UniversalLocation;

// --- the library-state stack of the thread's driver instance (one entry per file being
// read, the module at the bottom); each change is applied to the context in force.
void pushLibraryState(bool state);
/// Pops and applies the state below; the bottom entry stays.
void popLibraryState();
/// Replaces the top entry and applies it.
void setLibraryState(bool state);
bool topLibraryStateIs(bool state);
/// The top entry differs from the one below (a lone entry: whether it is library).
bool libraryStateChanged();
/// Sets the library state of the context in force.
void setInLibraryRegion(bool state);
/// -library inside a file being read: that file, the one holding `at`, is library code
/// from there on.
void markFileLibraryFrom(const UniversalLocation &at);

/// Where the library boundaries of the files being read are written as lint comments
/// (preprocessed output): called with the library state of the code that follows each
/// boundary; none by default.
using LibraryMarkerWriter = void (*)(void *target, bool library);
void setLibraryMarkerWriter(LibraryMarkerWriter writer, void *target);

/// Installs, on the preprocessor of `ci`, the callbacks that classify every file the
/// front end enters and keep the library regions of the unit.
void installLibraryClassifier(clang::CompilerInstance &ci);

/// Whether `file` of the unit read through `sm` was classified as library code when it
/// was entered (false for a file never entered). Constant time.
bool isLibraryFile(const clang::SourceManager &sm, clang::FileID file);

} // namespace tarvex
