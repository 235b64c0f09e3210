// What the walk asks of a called function before it follows a call into its body, read from
// the syntax tree alone: the same for every call of the function in the unit, so gathered
// once per function and kept for the unit's walks.
#pragma once

#include <llvm/ADT/SmallVector.h>

#include <cstdint>

namespace clang {
class FunctionDecl;
class ParmVarDecl;
class QualType;
class Stmt;
} // namespace clang

namespace tarvex::vt::walk {

/// How a parameter of type `t` lets the callee reach what the argument names: 0 not at
/// all (by value, or a pointer to a function), 1 read only (pointer or reference to
/// const), 2 read and write.
unsigned parameterReach(clang::QualType t);

struct CalleeFacts {
  /// A parameter of the function as the call names it (its declaration, which may not be
  /// the definition), with what a call asks of it for each argument.
  struct Parameter {
    const clang::ParmVarDecl *decl;
    /// `parameterReach` of its type.
    uint8_t reach;
    /// Declared as an array (its type before the adjustment to a pointer).
    bool array;
  };
  llvm::SmallVector<Parameter, 4> parameters;
  /// Some parameter is declared as an array (most functions have none).
  bool arrayParameter = false;
  /// `callee->hasBody(definition)`, and the definition it names (null without a body).
  bool hasBody = false;
  const clang::FunctionDecl *definition = nullptr;
  /// The definition's body, and whether the walk may read it: not invalid, not dependent.
  const clang::Stmt *body = nullptr;
  bool readable = false;
  unsigned params = 0;
  bool variadic = false;
  /// A member function (of a lambda's class, which the walk never follows).
  bool method = false;
  bool lambdaMember = false;
  /// The levels of calls the walk may follow beyond its limit for this callee: constexpr,
  /// consteval or a literal operator, and a constructor, each one more.
  uint8_t extraDepth = 0;
  /// `callee->isNoReturn()`: a call of it does not return.
  bool noReturn = false;
  /// The argument a standard deallocation named in a call ends (see
  /// `standardDeallocationArgument`), -1 for any other function.
  int8_t deallocatedArgument = -1;
  /// Returns bool; a const member function; a comparison operator.
  bool predicate = false;
  bool constMethod = false;
  bool comparison = false;
  /// `isLibraryDecl(definition)`, kept by the walk the first time it asks (0: not asked
  /// yet, 1: no, 2: yes): the answer is the unit's from then on.
  uint8_t library = 0;
  /// Whether a call of the function is a call of the library: its first declaration is a
  /// library declaration, or the front end knows it as a standard library function. Kept
  /// as `library` is, with or without a body.
  uint8_t libraryCallee = 0;
  /// The front end knows the function as a standard library function (an attribute it
  /// gives only where the declared type is the standard one).
  bool standardLibrary = false;
  /// The number of statements and expressions of the body (see `StaticWrites::size`),
  /// kept once asked.
  bool sized = false;
  uint64_t bodySize = 0;
  /// What a walk of the body sets up for each parameter of the definition, the same for
  /// every call: kept by the first walk of the body (`bodyParametersRead`).
  struct BodyParameter {
    /// A reference: it names the cells of its argument.
    bool reference;
    /// A value of a type the walk tracks, with local storage: it gets a cell of its own.
    bool ownCell;
    /// The integer type of that cell: its width (0 for none) and signedness.
    bool isUnsigned;
    unsigned width;
  };
  bool bodyParametersRead = false;
  llvm::SmallVector<BodyParameter, 4> bodyParameters;
};

/// The argument whose storage a call of `callee` deallocates when the callee is one of the
/// standard library's deallocations called by name: 0 for the global `operator delete` and
/// `operator delete[]`, the pointer argument of a `deallocate` member of a class of namespace
/// std (`std::allocator` and its base, `std::allocator_traits`, the memory resources); -1 for
/// any other function.
int standardDeallocationArgument(const clang::FunctionDecl *callee);
/// The facts of `callee` in the syntax tree of `generation` (see `unitGeneration`), gathered
/// at the first call of the thread's walks of that tree. The reference holds while the
/// thread's walks ask of the same tree.
CalleeFacts &calleeFacts(const clang::FunctionDecl *callee, unsigned generation);
/// The facts read anew, without the unit's kept ones.
CalleeFacts readCalleeFacts(const clang::FunctionDecl *callee);

} // namespace tarvex::vt::walk
