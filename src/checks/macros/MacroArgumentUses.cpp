#include "checks/macros/MacroArgumentUses.h"

#include "clang/Basic/IdentifierTable.h"
#include "clang/Lex/MacroInfo.h"
#include "llvm/ADT/StringSwitch.h"

#include <algorithm>
#include <optional>

namespace tarvex {

namespace {

bool isWord(const clang::Token &t, llvm::StringRef word) {
  const clang::IdentifierInfo *ii = t.getIdentifierInfo();
  return ii && ii->getName() == word;
}

bool opens(clang::tok::TokenKind k) {
  return k == clang::tok::l_paren || k == clang::tok::l_square || k == clang::tok::l_brace;
}

bool closes(clang::tok::TokenKind k) {
  return k == clang::tok::r_paren || k == clang::tok::r_square || k == clang::tok::r_brace;
}

/// The index of the bracket closing the one opened at `open`, or the size when none does.
size_t matching(llvm::ArrayRef<clang::Token> body, size_t open) {
  int depth = 0;
  for (size_t k = open; k < body.size(); ++k) {
    if (opens(body[k].getKind()))
      ++depth;
    else if (closes(body[k].getKind()) && --depth == 0)
      return k;
  }
  return body.size();
}

/// Climbs out through the brackets around the token at `index`: calls `visit` with each
/// opening bracket that encloses it, innermost first, and the number of commas between that
/// bracket and the token at the bracket's own level, until `visit` gives an answer.
std::optional<bool> climbEnclosing(llvm::ArrayRef<clang::Token> body, size_t index,
                                   llvm::function_ref<std::optional<bool>(size_t, unsigned)> visit) {
  int depth = 0;
  unsigned commas = 0;
  for (size_t k = index; k-- > 0;) {
    clang::tok::TokenKind kind = body[k].getKind();
    if (closes(kind)) {
      ++depth;
    } else if (opens(kind)) {
      if (depth > 0) {
        --depth;
        continue;
      }
      if (std::optional<bool> answer = visit(k, commas))
        return answer;
      commas = 0;
    } else if (depth == 0 && kind == clang::tok::comma) {
      ++commas;
    }
  }
  return std::nullopt;
}

/// The keywords whose operand is not evaluated (the type of `typeof (e)` alone is asked).
bool takesUnevaluatedOperand(const clang::Token &t) {
  const clang::IdentifierInfo *ii = t.getIdentifierInfo();
  if (!ii)
    return false;
  return llvm::StringSwitch<bool>(ii->getName())
      .Cases("sizeof", "_Alignof", "alignof", "__alignof", "__alignof__", true)
      .Cases("typeof", "__typeof", "__typeof__", "typeof_unqual", "__typeof_unqual__", true)
      .Case("decltype", true)
      .Default(false);
}

} // namespace

std::vector<BranchPath> replacementBranches(llvm::ArrayRef<clang::Token> body) {
  std::vector<BranchPath> paths(body.size());
  uint32_t choices = 0;
  // An arm is open over the half-open token range [begin, end).
  struct Arm {
    size_t begin, end;
    uint32_t choice;
    uint8_t arm;
  };
  std::vector<Arm> arms;
  for (size_t k = 0; k < body.size(); ++k) {
    // `if (c) { A } else { B }`: A and B exclude one another.
    if (isWord(body[k], "if") && k + 1 < body.size() && body[k + 1].is(clang::tok::l_paren)) {
      size_t close = matching(body, k + 1);
      if (close + 1 < body.size() && body[close + 1].is(clang::tok::l_brace)) {
        size_t thenEnd = matching(body, close + 1);
        if (thenEnd + 2 < body.size() && isWord(body[thenEnd + 1], "else") &&
            body[thenEnd + 2].is(clang::tok::l_brace)) {
          uint32_t choice = ++choices;
          arms.push_back({close + 1, thenEnd + 1, choice, 0});
          arms.push_back({thenEnd + 2, matching(body, thenEnd + 2) + 1, choice, 1});
        }
      }
    }
    // `c ? A : B`: A runs to the ':' at its depth, B to what closes or ends the operand.
    if (body[k].is(clang::tok::question)) {
      int depth = 0, nested = 0;
      size_t colon = body.size();
      for (size_t m = k + 1; m < body.size() && colon == body.size(); ++m) {
        clang::tok::TokenKind kind = body[m].getKind();
        if (opens(kind))
          ++depth;
        else if (closes(kind) && --depth < 0)
          break;
        else if (depth == 0 && kind == clang::tok::question)
          ++nested;
        else if (depth == 0 && kind == clang::tok::colon && nested-- == 0)
          colon = m;
      }
      if (colon == body.size())
        continue;
      size_t end = colon + 1;
      for (depth = 0; end < body.size(); ++end) {
        clang::tok::TokenKind kind = body[end].getKind();
        if (opens(kind))
          ++depth;
        else if (closes(kind) && --depth < 0)
          break;
        else if (depth == 0 && (kind == clang::tok::comma || kind == clang::tok::semi))
          break;
      }
      uint32_t choice = ++choices;
      arms.push_back({k + 1, colon, choice, 0});
      arms.push_back({colon + 1, end, choice, 1});
    }
  }
  for (const Arm &arm : arms)
    for (size_t k = arm.begin; k < arm.end && k < body.size(); ++k)
      paths[k].push_back({arm.choice, arm.arm});
  return paths;
}

bool areExclusive(const BranchPath &a, const BranchPath &b) {
  for (const auto &[choice, arm] : a)
    for (const auto &[otherChoice, otherArm] : b)
      if (choice == otherChoice && arm != otherArm)
        return true;
  return false;
}

bool isDroppedByNestedMacro(llvm::ArrayRef<clang::Token> body, size_t index,
                            llvm::function_ref<const clang::MacroInfo *(const clang::Token &)> functionLikeMacro) {
  // An opening parenthesis around the token that follows the name of a function-like
  // macro: the token is in the argument numbered by the commas before it. A macro that
  // expands the argument hands it on, so a macro around that call may still drop it.
  return climbEnclosing(body, index, [&](size_t open, unsigned argument) -> std::optional<bool> {
           const clang::MacroInfo *inner =
               body[open].is(clang::tok::l_paren) && open > 0 ? functionLikeMacro(body[open - 1]) : nullptr;
           if (!inner)
             return std::nullopt;
           unsigned parameters = inner->getNumParams();
           // The arguments from the last parameter of a variadic macro on are its variable part.
           if (inner->isVariadic() && parameters > 0)
             argument = std::min(argument, parameters - 1);
           if (argument >= parameters)
             return false;
           const clang::IdentifierInfo *param = inner->params()[argument];
           llvm::ArrayRef<clang::Token> tokens = inner->tokens();
           for (size_t k = 0; k < tokens.size(); ++k)
             if (tokens[k].getIdentifierInfo() == param && !(k > 0 && tokens[k - 1].is(clang::tok::hash)))
               return std::nullopt;
           // Never used, or only turned into a string literal by '#'.
           return true;
         })
      .value_or(false);
}

bool isInUnevaluatedOperand(llvm::ArrayRef<clang::Token> body, size_t index) {
  if (index > 0 && isWord(body[index - 1], "sizeof"))
    return true;
  // An opening parenthesis around the token that follows one of the keywords.
  return climbEnclosing(body, index, [&](size_t open, unsigned) -> std::optional<bool> {
           if (body[open].is(clang::tok::l_paren) && open > 0 && takesUnevaluatedOperand(body[open - 1]))
             return true;
           return std::nullopt;
         })
      .value_or(false);
}

bool isDeclarationFragment(llvm::ArrayRef<clang::Token> argument) {
  // Names and keywords alike (`int`, `size_t`).
  auto named = [](const clang::Token &t) { return t.getIdentifierInfo() != nullptr; };
  if (argument.size() < 3 || !named(argument[0]))
    return false;
  for (size_t k = 1; k < argument.size(); ++k) {
    if (!argument[k].is(clang::tok::equal))
      continue;
    // The `=` follows a declarator name, which follows a type name or a '*'.
    return k >= 2 && named(argument[k - 1]) && (named(argument[k - 2]) || argument[k - 2].is(clang::tok::star));
  }
  return false;
}

} // namespace tarvex
