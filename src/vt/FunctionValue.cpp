// Function values, bound member functions and member locators.
#include "vt/FunctionValue.h"

#include "core/InternalError.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex {

// Prints the values that name functions and members, and holds the thread's pointer to the source
// of cell values. The pointer is returned by reference so that a walk can install itself by
// assignment; printing a bound member function reads it to find the object's value.
CellValueSource *&currentCellValues() {
  static thread_local CellValueSource *source = nullptr;
  return source;
}

FunctionValue::FunctionValue(const clang::FunctionDecl *function) : function(function) {
  TRVX_CHECK(function != nullptr);
}

std::string FunctionValue::toString(unsigned depth) const {
  return function->getNameAsString() + "()";
}

BoundMemberFunctionValue::BoundMemberFunctionValue(Tag objectTag,
                                                   const clang::CXXMethodDecl *method,
                                                   bool constMethod)
    : objectTag(objectTag), method(method), constMethod(constMethod) {
  TRVX_CHECK(objectTag != 0);
}

std::string BoundMemberFunctionValue::toString(unsigned depth) const {
  std::string object = "<...>";
  // Each nested object prints one level deeper, so this limit ends the recursion. At the limit no
  // cell is looked up and no source is needed.
  if (depth < kMaxPrintDepth) {
    CellValueSource *cells = currentCellValues();
    TRVX_CHECK(cells != nullptr);
    const Value *value = cells->cellValue(objectTag);
    TRVX_CHECK(value != nullptr);
    object = value->toString(depth + 1);
  }
  return object + "." + (method ? method->getNameAsString() : std::string("?")) + "()";
}

MemberLocatorValue::MemberLocatorValue(const clang::ValueDecl *member) : member(member) {
  TRVX_CHECK(member != nullptr);
  // Static data members are VarDecls in Clang, so they fail this check.
  TRVX_CHECK(llvm::isa<clang::FieldDecl>(member) || llvm::isa<clang::CXXMethodDecl>(member));
}

std::string MemberLocatorValue::toString(unsigned depth) const {
  return "&" + member->getQualifiedNameAsString();
}

} // namespace tarvex
