// Function values (kind 5), bound member functions (kind 10) and member locators (kind 13).
#pragma once
#include "vt/Value.h"

namespace clang {
class CXXMethodDecl;
class FunctionDecl;
class ValueDecl;
} // namespace clang

namespace tarvex {

/// What printing a value needs of the walk that owns the storage cells: the value a cell
/// holds, looked up by tag (without shadow copies). The walk of a thread installs itself
/// here while it runs (`currentCellValues`).
class CellValueSource {
public:
  virtual const Value *cellValue(Tag tag) const = 0;

protected:
  ~CellValueSource() = default;
};

/// The calling thread's cell-value source; null outside a walk.
CellValueSource *&currentCellValues();

/// The value of the cell that stands for a function.
class FunctionValue final : public ValueBase<FunctionValue, ValueKind::Function> {
public:
  /// Internal error when `function` is null.
  explicit FunctionValue(const clang::FunctionDecl *function);
  /// The unqualified declared name followed by "()".
  std::string toString(unsigned depth) const override;

  const clang::FunctionDecl *function;
};

/// A member function named together with the object it is called on.
class BoundMemberFunctionValue final
    : public ValueBase<BoundMemberFunctionValue, ValueKind::BoundMemberFunction> {
public:
  /// Internal error when `objectTag` is 0.
  BoundMemberFunctionValue(Tag objectTag, const clang::CXXMethodDecl *method, bool constMethod);
  /// The object's value, ".", the method's name (or "?"), "()".
  std::string toString(unsigned depth) const override;

  Tag objectTag;
  /// For a call through "->": the variable the pointer operand was read from, else 0.
  Tag pointerTag = 0;
  /// Null for a call through a member pointer whose member is not a method.
  const clang::CXXMethodDecl *method;
  /// Without a method: the member-pointer type names a const member function.
  bool constMethod;
};

/// The value of a pointer to member, such as &S::x.
class MemberLocatorValue final : public ValueBase<MemberLocatorValue, ValueKind::MemberLocator> {
public:
  /// Internal error unless `member` is a field or a member function.
  explicit MemberLocatorValue(const clang::ValueDecl *member);
  /// "&" followed by the member's qualified name.
  std::string toString(unsigned depth) const override;

  const clang::ValueDecl *member;
};

} // namespace tarvex
