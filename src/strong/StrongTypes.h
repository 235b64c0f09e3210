// Strong types: typedef names that count as types of their own. The registry of one thread
// (each worker thread works on its own copy), the 24-bit flag words and their letters, the
// parent hierarchy, index types, and the dimensional algebra of products and quotients.
#pragma once
#include "core/UniversalLocation.h"

#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace clang {
class EnumDecl;
}

namespace tarvex {

/// Bits of a strong flag word.
namespace StrongFlag {
enum : uint32_t {
  Assign = 0x000001,            // A: assignments to the type are checked (632)
  AssignInit = 0x000002,        // i after A
  AssignReturn = 0x000004,      // r after A
  AssignCall = 0x000008,        // p after A
  AssignAssignment = 0x000010,  // a after A
  AssignConstant = 0x000020,    // c after A
  AssignZero = 0x000040,        // z after A
  Extract = 0x000080,           // X: extraction from the type is checked (633)
  Join = 0x000100,              // J: joins are checked (634, 638, 639)
  JoinEquality = 0x000200,      // e after J
  JoinRelational = 0x000400,    // r after J
  JoinMultiplicative = 0x000800,// m after J
  Dimensional = 0x001000,       // d after J
  Neutral = 0x002000,           // n after J
  NonDimensional = 0x004000,    // a or - after J
  JoinAdditive = 0x008000,      // o after J
  JoinConstant = 0x010000,      // c after J
  JoinZero = 0x020000,          // z after J
  BooleanChecked = 0x040000,    // B
  BooleanUnchecked = 0x080000,  // b
  Library = 0x100000,           // l
  OneBitNotBoolean = 0x200000,  // f
  Compound = 0x400000,          // @
};
} // namespace StrongFlag

struct StrongType;
/// A base type and its exponent in a product or quotient.
using StrongFactor = std::pair<StrongType *, int>;

struct StrongType {
  /// The base types multiplied (positive exponents) and divided (negative ones), by name;
  /// a base type has itself with exponent 1 as its only factor.
  std::vector<StrongFactor> dimension;
  /// The name; a product's or quotient's is spelled from its factors when first asked for,
  /// so that building one costs the number of its distinct factors, not its length.
  const std::string &name() const;
  void setName(std::string text) { name_ = std::move(text); }
  /// Absent: the registry's default word stands in.
  std::optional<uint32_t> flags;
  /// 0x01: a constant without strong type is an acceptable index.
  uint8_t indexFlags = 0;
  StrongType *indexType = nullptr;
  StrongType *parent = nullptr;
  /// The link to the parent was made by -father.
  bool strictLink = false;
  std::vector<StrongType *> children;
  /// Named or produced by an option (only these are suggested as factors).
  bool declaredByOption = false;

private:
  mutable std::string name_;
};

class StrongTypes {
public:
  StrongTypes() = default;
  StrongTypes(const StrongTypes &other);
  StrongTypes &operator=(const StrongTypes &other);
  ~StrongTypes() = default;

  /// Nothing is strong: no type is registered and the default word is 0. The checks
  /// return at once then.
  bool isEmpty() const { return types_.empty() && defaultFlags == 0; }
  StrongType &getOrCreate(llvm::StringRef name);
  StrongType *find(llvm::StringRef name) const;
  /// Every typedef name is strong while the default word has a letter; else a registered one.
  bool isStrongTypeName(llvm::StringRef name) const;
  uint32_t effectiveFlags(const StrongType &type) const {
    return type.flags ? *type.flags : defaultFlags;
  }
  bool has(const StrongType *type, uint32_t bits) const {
    return type && (effectiveFlags(*type) & bits) != 0;
  }
  /// The registered types by name: the named ones and the products and quotients.
  std::vector<const StrongType *> typesByName() const;
  bool hasTypes() const { return !types_.empty() || !products_.empty(); }
  /// The product or quotient of the factors, made when first asked for; `compound` marks
  /// a new one as a compound.
  StrongType &getOrCreateProduct(std::vector<StrongFactor> dimension, bool compound);

  uint32_t defaultFlags = 0;
  StrongType *booleanType = nullptr;
  /// Enumerations named by a strong typedef: their enumerators carry the strong type.
  std::map<const clang::EnumDecl *, StrongType *> enumerations;

private:
  std::map<std::string, std::unique_ptr<StrongType>> types_;
  /// Products and quotients of two or more factors, by their factors.
  std::map<std::vector<StrongFactor>, std::unique_ptr<StrongType>> products_;
};

/// The registry of the calling thread.
StrongTypes &strongTypes();

// --- flag words ------------------------------------------------------------------------------
/// Reads the letters of -strong's first argument; bad letters give message 72 at `where`.
uint32_t parseStrongFlags(llvm::StringRef text, const UniversalLocation &where);
/// The letters of a word, in bit order, without group letters before sub-letters.
std::string strongFlagLetters(uint32_t flags);
/// Reads -index's flags: c and d set 0x01; others give message 72.
uint8_t parseStrongIndexFlags(llvm::StringRef text, const UniversalLocation &where);

// --- hierarchy -------------------------------------------------------------------------------
/// Whether `ancestor` is reached from `of` by parent links (`of` itself excluded).
bool isStrongAncestor(const StrongType *ancestor, const StrongType *of);
/// Whether a value of `a` may stand where `b` is expected.
bool isStrongSubtypeOf(const StrongType *a, const StrongType *b);
void linkStrongTypeParent(StrongType &child, StrongType &parent, bool strict,
                          const UniversalLocation &where);
void linkStrongIndexType(StrongType &type, StrongType &indexType, uint8_t indexFlags,
                         const UniversalLocation &where);

// --- expressions and dimensional algebra -----------------------------------------------------
/// Parses `A`, `A*B`, `(A*B)/C`, `1/A`; none for a dimensionless result; message 463 and the
/// type PARSE_ERROR for bad text.
StrongType *parseStrongTypeExpression(llvm::StringRef text, const UniversalLocation &where);
StrongType *multiplyStrongTypes(StrongType &a, StrongType &b);
StrongType *divideStrongTypes(StrongType &a, StrongType &b);
StrongType *invertStrongType(StrongType &a);
bool isDimensionalStrongType(const StrongType *type);
/// A declared type F with source*F == target (multiply) or source/F == target (divide).
struct StrongFactorSuggestion {
  StrongType *factor = nullptr;
  bool divide = false;
};
StrongFactorSuggestion suggestStrongFactor(StrongType &source, StrongType &target);

// --- options and reports ---------------------------------------------------------------------
void handleStrongOption(llvm::StringRef flags, const std::vector<std::string> &items,
                        const UniversalLocation &where);
void handleIndexOption(llvm::StringRef flags, llvm::StringRef indexType,
                       const std::vector<std::string> &types, const UniversalLocation &where);
void linkStrongTypeHierarchy(llvm::StringRef parent, const std::vector<std::string> &children,
                             bool strict, const UniversalLocation &where);
/// The registry written back as option text.
std::string printStrongOptions();
/// The hierarchy as a tree, roots in registry order.
std::string writeStrongTypeHierarchy(bool compact);

} // namespace tarvex
