#include "pp/MacroScan.h"

#include "clang/Lex/Token.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringSwitch.h"
#include "clang/Basic/IdentifierTable.h"

namespace tarvex {

namespace {

using clang::tok::TokenKind;
namespace tok = clang::tok;

bool isOperator(TokenKind k) {
  switch (k) {
  case tok::period: case tok::amp: case tok::ampamp: case tok::ampequal: case tok::star:
  case tok::starequal: case tok::plus: case tok::plusplus: case tok::plusequal:
  case tok::minus: case tok::arrow: case tok::minusminus: case tok::minusequal:
  case tok::tilde: case tok::exclaim: case tok::exclaimequal: case tok::slash:
  case tok::slashequal: case tok::percent: case tok::percentequal: case tok::less:
  case tok::lessless: case tok::lessequal: case tok::lesslessequal: case tok::greater:
  case tok::greatergreater: case tok::greaterequal: case tok::greatergreaterequal:
  case tok::caret: case tok::caretequal: case tok::pipe: case tok::pipepipe:
  case tok::pipeequal: case tok::question: case tok::colon: case tok::equal:
  case tok::equalequal: case tok::comma: case tok::periodstar: case tok::arrowstar:
    return true;
  default:
    return false;
  }
}

bool isMemberAccess(TokenKind k) {
  return k == tok::period || k == tok::arrow || k == tok::periodstar || k == tok::arrowstar;
}

bool isAssignment(TokenKind k) {
  switch (k) {
  case tok::ampequal: case tok::starequal: case tok::plusplus: case tok::plusequal:
  case tok::minusminus: case tok::minusequal: case tok::slashequal: case tok::percentequal:
  case tok::caretequal: case tok::pipeequal: case tok::equal:
    return true;
  default:
    return false;
  }
}

/// The word of an identifier or keyword token ("" for anything else). Tokens of a
/// replacement list are identifiers even where they spell keywords.
llvm::StringRef wordOf(const clang::Token &t) {
  if (const clang::IdentifierInfo *ii = t.getIdentifierInfo())
    return ii->getName();
  return {};
}

bool isStatementWord(llvm::StringRef w) {
  return llvm::StringSwitch<bool>(w)
      .Cases("auto", "break", "case", "continue", "default", "do", "else", "extern", true)
      .Cases("for", "goto", "if", "register", "return", "static", "typedef", "while", true)
      .Case("mutable", true)
      .Default(false);
}

bool isQualifierWord(llvm::StringRef w) {
  return llvm::StringSwitch<bool>(w)
      .Cases("_Complex", "_Imaginary", "export", "__attribute", "__declspec", "__cdecl", true)
      .Cases("__stdcall", "__fastcall", "__pascal", "const", "volatile", "restrict", true)
      .Default(false);
}

bool isCastWord(llvm::StringRef w) {
  return w == "const_cast" || w == "dynamic_cast" || w == "reinterpret_cast" || w == "static_cast";
}

} // namespace

MacroScanResult scanMacroBodyOperators(llvm::ArrayRef<clang::Token> tokens,
                                       llvm::function_ref<bool(const clang::Token &)> isMacroName) {
  MacroScanResult out;
  llvm::SmallVector<TokenKind, 8> brackets;
  bool start = true, opSeen = false, operandAfterOp = false, binaryOp = false, sideEffect = false,
       modifies = false;
  int opKind = 0;
  TokenKind lastOp = tok::unknown;
  const clang::Token *prev = nullptr;
  for (const clang::Token &t : tokens) {
    TokenKind k = t.getKind();
    if (k == tok::eof)
      break;
    if (isAssignment(k))
      sideEffect = modifies = true;
    if (start && isOperator(k)) {
      opSeen = true;
      opKind = 1;
      if (isMemberAccess(k))
        lastOp = k;
      prev = &t;
      continue;
    }
    if (opKind != 0 && opSeen) {
      if (k == tok::amp || k == tok::star) {
        opKind = 0;
        opSeen = false;
      } else if (isOperator(k) && lastOp == tok::amp) {
        opKind = 0;
        opSeen = false;
      } else {
        operandAfterOp = true;
        if (opKind == 2)
          binaryOp = true;
      }
    }
    if (k == tok::l_paren && prev && prev->is(tok::identifier) && !(isMacroName && isMacroName(*prev)))
      sideEffect = true;
    if (k == tok::l_square || k == tok::l_paren ||
        (k == tok::less && prev && isCastWord(wordOf(*prev))))
      brackets.push_back(k);
    lastOp = tok::unknown;
    // Only a token with an identifier spells a word: the others skip the word lists.
    const bool hasWord = t.getIdentifierInfo() != nullptr;
    const llvm::StringRef word = hasWord ? t.getIdentifierInfo()->getName() : llvm::StringRef();
    if (k == tok::l_brace || k == tok::r_brace || k == tok::semi || (hasWord && isStatementWord(word)))
      return out;
    if (brackets.empty()) {
      if ((hasWord && isQualifierWord(word)) || k == tok::comma || k == tok::r_square || k == tok::r_paren)
        return out;
      if (isMemberAccess(k)) {
        opSeen = true;
      } else if (isOperator(k)) {
        opSeen = true;
        opKind = start ? 1 : 2;
        start = false;
        lastOp = k;
      } else {
        start = false;
      }
    } else {
      start = false;
      if (k == tok::r_square || k == tok::r_paren) {
        TokenKind open = k == tok::r_square ? tok::l_square : tok::l_paren;
        if (brackets.back() != open)
          return out;
        brackets.pop_back();
      } else if (k == tok::greater && brackets.back() == tok::less) {
        brackets.pop_back();
      }
    }
    prev = &t;
  }
  if (lastOp == tok::greater)
    return out;
  out.sideEffects = sideEffect;
  out.modifies = modifies;
  if (!brackets.empty() || !operandAfterOp)
    return out;
  if (binaryOp)
    out.expression = true;
  else if (opKind == 1)
    out.expression = out.prefixOnly = true;
  return out;
}

bool holdsModification(llvm::ArrayRef<clang::Token> tokens) {
  for (const clang::Token &t : tokens) {
    if (t.is(tok::eof))
      return false;
    if (isAssignment(t.getKind()))
      return true;
  }
  return false;
}

} // namespace tarvex
