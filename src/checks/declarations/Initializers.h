// Questions about brace-enclosed initializers that several check families ask.
#pragma once

namespace clang {
class InitListExpr;
}

namespace tarvex {

/// Whether the list is the `{0}` idiom: one element, which (parentheses and casts removed)
/// is the integer literal 0, `nullptr`, or again such a list: `{0}`, `{ (0) }`, `{{0}}`,
/// `{nullptr}`, but not `{0, 0}`, `{0u + 0}` or `{'\0'}`. A semantic form is judged by its
/// syntactic form; one without a syntactic form is not the idiom.
bool isZeroInitializer(const clang::InitListExpr *list);

} // namespace tarvex
