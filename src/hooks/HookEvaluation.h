// Field values and walks of hook frames: the records that non-syntax events carry, the
// dispatch of a field to the evaluator of the innermost frame, and the walks that push
// frames for related nodes.
#pragma once
#include "core/UniversalLocation.h"
#include "diag/catalogue/Catalogue.h"
#include "hooks/ValueTrackingView.h"

#include "clang/AST/Type.h"

#include <cstdint>
#include <map>
#include <string>

namespace clang {
class ASTContext;
class Decl;
class Expr;
class MacroInfo;
class Stmt;
} // namespace clang

namespace tarvex {

class LintHookManager;
struct HookFrame;
struct MessageParameters;

/// The subject of a message event.
struct MessageHookRecord {
  unsigned number = 0;
  MessageType type = MessageType::None;
  std::string text;     // without the appended texts
  std::string appended; // the -append texts
  UniversalLocation location;
  bool frozen = false;
  bool unsuppressible = false;
  const MessageParameters *parameters = nullptr;
  /// The expression or statement the message is about, or null.
  const clang::Stmt *node = nullptr;
};

/// The subject of header_open and module_open.
struct FileHookRecord {
  std::string path;
  std::string name;
};

/// The subject of shutdown.
struct ExitHookRecord {
  int32_t fatalError = 0;
  uint64_t exitCode = 0;
  uint64_t total = 0;
  std::map<unsigned, uint32_t> countsByNumber;
};

/// The subject of verb_msg.
struct VerbosityHookRecord {
  std::string text;
  std::string contextName;
};

/// The subject of macro_define and macro_undef.
struct MacroHookRecord {
  std::string name;
  const clang::MacroInfo *info = nullptr;
};

/// The text of field `field` for the innermost frame; empty when it has no value there
/// (or when no frame exists). `k` is the zero-based index of the reference; for
/// msg_count it is the message number as written (0: the total).
std::string evaluateHookField(LintHookManager &manager, int field, int64_t k);
/// Pushes a frame for the node that walk `field` reaches from the innermost frame and
/// answers 1, or answers 0 and pushes nothing.
int evaluateHookWalk(LintHookManager &manager, int field, int64_t k);

/// The location fields (line, column, file, is_library, is_macro_loc, is_module_loc,
/// macro_depth, macro_name, thread_id).
std::string evaluateLocationField(const UniversalLocation &location, int field, int64_t k);

// The evaluators of syntax-tree frames.
std::string evaluateExpressionField(const clang::Expr *expr, int field, const HookFrame &frame);
std::string evaluateStatementField(const clang::Stmt *stmt, int field);
std::string evaluateTypeField(clang::QualType type, int field, const HookFrame &frame);
std::string evaluateDeclarationField(int event, const clang::Decl *decl, int field);

/// The syntax-tree context the evaluators ask (constant evaluation, sizes, parents).
clang::ASTContext *hookASTContext();

/// The text forms shared by the evaluators.
inline std::string hookBool(bool value) { return value ? "true" : "false"; }
std::string hookIdentity(const void *node);

/// A type carried in a frame's subject word, and back.
inline const void *typeSubject(clang::QualType type) { return type.getAsOpaquePtr(); }
inline clang::QualType subjectType(const void *subject) {
  return clang::QualType::getFromOpaquePtr(const_cast<void *>(subject));
}

} // namespace tarvex
