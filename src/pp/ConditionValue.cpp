#include "pp/ConditionValue.h"

#include "core/TextServices.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/LiteralSupport.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// One value of the preprocessor's arithmetic.
struct Value {
  uint64_t bits = 0;
  bool isUnsigned = false;
  bool truth() const { return bits != 0; }
  int64_t asSigned() const { return int64_t(bits); }
};

class ConditionEvaluator {
public:
  explicit ConditionEvaluator(clang::Preprocessor &pp)
      : pp_(pp), quiet_(pp.getDiagnostics().getDiagnosticIDs(), new clang::DiagnosticOptions(),
                        new clang::IgnoringDiagConsumer(), /*ShouldOwnClient=*/true) {}

  bool expand(llvm::ArrayRef<clang::Token> in, llvm::SmallVectorImpl<clang::Token> &out, int depth) {
    if (depth > 64 || out.size() > 100000)
      return false;
    for (size_t i = 0; i < in.size(); ++i) {
      const clang::Token &t = in[i];
      clang::IdentifierInfo *ii = t.getIdentifierInfo();
      if (!ii || t.is(clang::tok::numeric_constant) || t.isLiteral()) {
        out.push_back(t);
        continue;
      }
      llvm::StringRef name = ii->getName();
      if (name == "defined") {
        size_t j = i + 1;
        bool paren = j < in.size() && in[j].is(clang::tok::l_paren);
        if (paren)
          ++j;
        if (j >= in.size() || !in[j].getIdentifierInfo())
          return false;
        bool isDefined = pp_.isMacroDefined(in[j].getIdentifierInfo());
        if (paren && (++j >= in.size() || !in[j].is(clang::tok::r_paren)))
          return false;
        i = j;
        out.push_back(number(isDefined ? 1 : 0));
        continue;
      }
      if (name.starts_with("__has_") || name == "__is_target_arch" || name == "__is_identifier")
        return false;
      const clang::MacroInfo *mi = active_.contains(ii) ? nullptr : pp_.getMacroInfo(ii);
      if (!mi || mi->isBuiltinMacro()) {
        if (mi) // __LINE__ and its kin: not followed here
          return false;
        out.push_back(t); // an identifier that is no macro: 0 (true and false in C++)
        continue;
      }
      for (const clang::Token &b : mi->tokens())
        if (b.isOneOf(clang::tok::hash, clang::tok::hashhash, clang::tok::hashat))
          return false;
      llvm::SmallVector<clang::Token, 16> body;
      if (!mi->isFunctionLike()) {
        body.append(mi->tokens_begin(), mi->tokens_end());
      } else {
        size_t j = i + 1;
        if (j >= in.size() || !in[j].is(clang::tok::l_paren)) {
          out.push_back(t);
          continue;
        }
        std::vector<llvm::SmallVector<clang::Token, 4>> args(1);
        int parens = 0;
        for (++j; j < in.size(); ++j) {
          if (in[j].is(clang::tok::r_paren) && parens == 0)
            break;
          if (in[j].is(clang::tok::l_paren))
            ++parens;
          else if (in[j].is(clang::tok::r_paren))
            --parens;
          if (in[j].is(clang::tok::comma) && parens == 0 && args.size() < mi->getNumParams())
            args.emplace_back();
          else
            args.back().push_back(in[j]);
        }
        if (j >= in.size())
          return false;
        i = j;
        for (const clang::Token &b : mi->tokens()) {
          int p = b.getIdentifierInfo() ? mi->getParameterNum(b.getIdentifierInfo()) : -1;
          if (p < 0) {
            body.push_back(b);
            continue;
          }
          if (unsigned(p) >= args.size())
            continue;
          llvm::SmallVector<clang::Token, 8> expandedArg;
          if (!expand(args[unsigned(p)], expandedArg, depth + 1))
            return false;
          body.append(expandedArg.begin(), expandedArg.end());
        }
      }
      active_.insert(ii);
      bool ok = expand(body, out, depth + 1);
      active_.erase(ii);
      if (!ok)
        return false;
    }
    return true;
  }

  std::optional<Value> evaluate(llvm::ArrayRef<clang::Token> tokens) {
    tokens_ = tokens;
    pos_ = 0;
    std::optional<Value> v = conditional();
    if (!v || pos_ != tokens_.size())
      return std::nullopt;
    return v;
  }

private:
  clang::Token number(int value) {
    clang::Token t;
    t.startToken();
    t.setKind(clang::tok::numeric_constant);
    t.setLiteralData(value ? "1" : "0");
    t.setLength(1);
    return t;
  }

  const clang::Token *peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  bool accept(clang::tok::TokenKind k) {
    if (pos_ < tokens_.size() && tokens_[pos_].is(k)) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::optional<Value> primary() {
    const clang::Token *t = peek();
    if (!t)
      return std::nullopt;
    if (accept(clang::tok::l_paren)) {
      std::optional<Value> v = comma();
      if (!v || !accept(clang::tok::r_paren))
        return std::nullopt;
      return v;
    }
    if (t->is(clang::tok::numeric_constant)) {
      ++pos_;
      llvm::SmallString<32> buffer;
      bool invalid = false;
      llvm::StringRef spelling = pp_.getSpelling(*t, buffer, &invalid);
      if (invalid)
        return std::nullopt;
      clang::NumericLiteralParser literal(spelling, t->getLocation(), pp_.getSourceManager(), pp_.getLangOpts(),
                                          pp_.getTargetInfo(), quiet_);
      if (literal.hadError || !literal.isIntegerLiteral())
        return std::nullopt;
      llvm::APInt value(64, 0);
      if (literal.GetIntegerValue(value))
        return std::nullopt;
      Value v{value.getZExtValue(), literal.isUnsigned || (value.isNegative() && !literal.isUnsigned)};
      return v;
    }
    if (t->is(clang::tok::kw_true) || t->is(clang::tok::kw_false)) {
      ++pos_;
      return Value{t->is(clang::tok::kw_true) ? 1u : 0u, false};
    }
    if (t->getIdentifierInfo() && !t->isLiteral()) {
      ++pos_;
      return Value{0, false};
    }
    return std::nullopt;
  }

  std::optional<Value> unary() {
    if (accept(clang::tok::plus))
      return unary();
    if (accept(clang::tok::minus)) {
      std::optional<Value> v = unary();
      if (v)
        v->bits = uint64_t(0) - v->bits;
      return v;
    }
    if (accept(clang::tok::tilde)) {
      std::optional<Value> v = unary();
      if (v)
        v->bits = ~v->bits;
      return v;
    }
    if (accept(clang::tok::exclaim)) {
      std::optional<Value> v = unary();
      if (v)
        *v = Value{v->truth() ? 0u : 1u, false};
      return v;
    }
    return primary();
  }

  /// Binary operators by precedence level, lowest first.
  std::optional<Value> binary(int level) {
    static const std::vector<std::vector<clang::tok::TokenKind>> levels = {
        {clang::tok::pipepipe},
        {clang::tok::ampamp},
        {clang::tok::pipe},
        {clang::tok::caret},
        {clang::tok::amp},
        {clang::tok::equalequal, clang::tok::exclaimequal},
        {clang::tok::less, clang::tok::greater, clang::tok::lessequal, clang::tok::greaterequal},
        {clang::tok::lessless, clang::tok::greatergreater},
        {clang::tok::plus, clang::tok::minus},
        {clang::tok::star, clang::tok::slash, clang::tok::percent},
    };
    if (level == int(levels.size()))
      return unary();
    std::optional<Value> left = binary(level + 1);
    while (left) {
      const clang::Token *t = peek();
      if (!t)
        break;
      clang::tok::TokenKind op = t->getKind();
      const auto &ops = levels[size_t(level)];
      if (std::find(ops.begin(), ops.end(), op) == ops.end())
        break;
      ++pos_;
      std::optional<Value> right = binary(level + 1);
      if (!right)
        return std::nullopt;
      left = apply(op, *left, *right);
    }
    return left;
  }

  static std::optional<Value> apply(clang::tok::TokenKind op, Value a, Value b) {
    bool u = a.isUnsigned || b.isUnsigned;
    auto boolean = [](bool x) { return Value{x ? 1u : 0u, false}; };
    switch (op) {
    case clang::tok::pipepipe:
      return boolean(a.truth() || b.truth());
    case clang::tok::ampamp:
      return boolean(a.truth() && b.truth());
    case clang::tok::pipe:
      return Value{a.bits | b.bits, u};
    case clang::tok::caret:
      return Value{a.bits ^ b.bits, u};
    case clang::tok::amp:
      return Value{a.bits & b.bits, u};
    case clang::tok::equalequal:
      return boolean(a.bits == b.bits);
    case clang::tok::exclaimequal:
      return boolean(a.bits != b.bits);
    case clang::tok::less:
      return boolean(u ? a.bits < b.bits : a.asSigned() < b.asSigned());
    case clang::tok::greater:
      return boolean(u ? a.bits > b.bits : a.asSigned() > b.asSigned());
    case clang::tok::lessequal:
      return boolean(u ? a.bits <= b.bits : a.asSigned() <= b.asSigned());
    case clang::tok::greaterequal:
      return boolean(u ? a.bits >= b.bits : a.asSigned() >= b.asSigned());
    case clang::tok::lessless:
      if (b.bits >= 64)
        return std::nullopt;
      return Value{a.bits << b.bits, a.isUnsigned};
    case clang::tok::greatergreater:
      if (b.bits >= 64)
        return std::nullopt;
      return Value{a.isUnsigned ? a.bits >> b.bits : uint64_t(a.asSigned() >> b.bits), a.isUnsigned};
    case clang::tok::plus:
      return Value{a.bits + b.bits, u};
    case clang::tok::minus:
      return Value{a.bits - b.bits, u};
    case clang::tok::star:
      return Value{a.bits * b.bits, u};
    case clang::tok::slash:
    case clang::tok::percent:
      if (b.bits == 0 || (!u && a.asSigned() == INT64_MIN && b.asSigned() == -1))
        return std::nullopt;
      if (u)
        return Value{op == clang::tok::slash ? a.bits / b.bits : a.bits % b.bits, true};
      return Value{uint64_t(op == clang::tok::slash ? a.asSigned() / b.asSigned() : a.asSigned() % b.asSigned()),
                   false};
    default:
      return std::nullopt;
    }
  }

  std::optional<Value> conditional() {
    std::optional<Value> c = binary(0);
    if (!c || !accept(clang::tok::question))
      return c;
    std::optional<Value> a = comma();
    if (!a || !accept(clang::tok::colon))
      return std::nullopt;
    std::optional<Value> b = conditional();
    if (!b)
      return std::nullopt;
    Value r = c->truth() ? *a : *b;
    r.isUnsigned = a->isUnsigned || b->isUnsigned;
    return r;
  }

  std::optional<Value> comma() {
    std::optional<Value> v = conditional();
    while (v && accept(clang::tok::comma))
      v = conditional();
    return v;
  }

  clang::Preprocessor &pp_;
  // The front end has reported a malformed literal already.
  clang::DiagnosticsEngine quiet_;
  llvm::SmallPtrSet<const clang::IdentifierInfo *, 8> active_;
  llvm::ArrayRef<clang::Token> tokens_;
  size_t pos_ = 0;
};

} // namespace

std::optional<uint64_t> evaluateConditionText(clang::Preprocessor &pp, clang::SourceRange condition) {
  clang::SourceManager &sm = pp.getSourceManager();
  // A condition that begins with a macro begins, for the front end, in that macro's body.
  clang::SourceLocation begin = condition.getBegin().isValid() ? sm.getExpansionLoc(condition.getBegin())
                                                                : condition.getBegin();
  std::optional<LocatedText> text = textAtFileLocation(sm, begin);
  if (!text)
    return std::nullopt;
  llvm::StringRef buffer = text->buffer;
  size_t startOffset = text->offset;
  // The condition runs to the end of the directive's logical line.
  clang::Lexer lexer(begin, pp.getLangOpts(), buffer.data() + startOffset, buffer.data() + startOffset,
                     buffer.data() + buffer.size());
  llvm::SmallVector<clang::Token, 16> raw;
  for (;;) {
    clang::Token t;
    bool last = lexer.LexFromRawLexer(t);
    if (t.is(clang::tok::eof) || ((!raw.empty() || t.getLocation() != begin) && t.isAtStartOfLine()))
      break;
    if (t.is(clang::tok::raw_identifier))
      pp.LookUpIdentifierInfo(t);
    raw.push_back(t);
    if (last || raw.size() > 10000)
      break;
  }
  ConditionEvaluator evaluator(pp);
  llvm::SmallVector<clang::Token, 32> expanded;
  if (!evaluator.expand(raw, expanded, 0))
    return std::nullopt;
  std::optional<Value> v = evaluator.evaluate(expanded);
  if (!v)
    return std::nullopt;
  return v->bits;
}

} // namespace tarvex
