// What the message renderer reads and calls outside itself: the settings of the option
// context in force, the run-wide message count, the issue decision for the notes it
// attaches, and the end of the run after a fatal message.
#pragma once
#include "diag/render/FormatSettings.h"
#include "core/UniversalLocation.h"

#include "llvm/ADT/ArrayRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clang {
class Decl;
class NamedDecl;
} // namespace clang

namespace tarvex {

/// Flag values and small settings of the current option context that the renderer reads.
struct RenderFlags {
  int capitalizeCategories = 0;      // cc
  bool supplementalAsInfo = false;   // in
  bool honourLineDirectives = true;  // ln
  int fullFileNames = 0;             // fn
  bool printableSourceText = false;  // cn
  bool inhibitSupplemental = false;  // ia
  int continueOnErrorDirective = 0;  // ce (takes effect above 1)
  int continueOnStaticAssert = 0;    // cs (takes effect above 1)
  int tabWidth = 8;                  // -t
  bool debugMode = false;            // -debug

  bool operator==(const RenderFlags &) const = default;
};

/// One frame of the specific walks of value tracking that led to a message.
struct SpecificWalkFrame {
  const clang::NamedDecl *function = nullptr;
  UniversalLocation callLocation;
  std::string description;
};

/// The specific walks the calling thread is inside: value tracking installs one while it
/// walks called bodies; the renderer asks for the frames only when a message is printed.
class SpecificWalkSource {
public:
  virtual ~SpecificWalkSource() = default;
  /// Outermost first.
  virtual std::vector<SpecificWalkFrame> frames() const = 0;
};
/// The calling thread's source of specific walks (null: none).
SpecificWalkSource *&threadSpecificWalkSource();

/// What the issue decision and the parameter dump of a note see.
struct NoteParameters {
  std::vector<std::string> strings;
  std::vector<const clang::NamedDecl *> symbols;
  std::string text;
  UniversalLocation location;
};

/// Numbers of the notes the renderer attaches.
enum : unsigned {
  kMessageLimitNumber = 315,
  kExpandedFromMacroNumber = 893,
  kDuringSpecificWalkNumber = 894,
  kInInstantiationOfNumber = 897,
};

class RenderEnvironment {
public:
  virtual ~RenderEnvironment() = default;

  /// Presentation settings of the option context in force.
  virtual const FormatSettings &settings() = 0;
  virtual RenderFlags flags() = 0;
  /// Messages counted so far in the whole run (notes and supplemental messages included).
  virtual uint64_t countedMessages() = 0;
  /// Time since the start of the program, as text.
  virtual std::string elapsedTime() = 0;
  /// Name of the diagnostic being printed and whether it has the front end's own text
  /// (debug mode only).
  virtual std::string diagnosticName() { return std::string(); }
  virtual bool isFrontEndDiagnostic() { return false; }
  /// The renderer prints a message of its own (a note it attaches, the limit message): that
  /// message is the diagnostic being printed until restoreDiagnostic() is given the value
  /// returned here.
  virtual unsigned beginOwnMessage(unsigned messageNumber) { return 0; }
  virtual void restoreDiagnostic(unsigned previous) {}

  /// The issue decision for a note the renderer attaches (numbers above): true when it is
  /// to be printed, in which case it has been counted and its parameters dumped as asked.
  /// `loaded`: the location lies in a precompiled part of the source.
  virtual bool issueNote(unsigned messageNumber, const NoteParameters &params, bool loaded) = 0;
  /// Specific walks around the message, outermost first.
  virtual std::vector<SpecificWalkFrame> specificWalkFrames() { return {}; }
  /// Template instantiations the checks are inside, outermost first.
  virtual std::vector<const clang::Decl *> instantiationStack() { return {}; }

  /// A fatal message was printed: remember it for the exit status.
  virtual void recordFatalMessage(unsigned messageNumber) = 0;
  /// Ends the run after a fatal message (removing a precompiled header being written).
  virtual void endRunAfterFatal() = 0;
};

/// The environment of the calling thread: its current option context, its Lint and the
/// run-wide services.
RenderEnvironment &threadRenderEnvironment();

} // namespace tarvex
