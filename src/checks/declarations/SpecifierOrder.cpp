// The declaration specifiers of a declaration, read again from its source text once per
// declaration group: 618 for a storage class after the type, 963 for a qualifier on the
// side that the flag qb does not ask for, 2618 for another non-type specifier after the
// type, 970 for each basic type keyword outside a typedef (the int return type of main
// and the int and char of its parameters excepted), 9183 for a const or volatile written
// before a typedef name. A declaration whose specifiers name a macro is left alone: its
// expansion is not in the text.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/StringRef.h"

#include <array>

namespace tarvex {

namespace {

/// Whether the unit being walked can issue none of the messages about qualifiers and
/// basic type keywords (963, 970, 9183) anywhere: only a storage class or another non-type
/// specifier after the type can then give a message.
thread_local constinit bool typeAndQualifierMessagesSilentInUnit = false;

/// The keywords that give a storage class or another non-type specifier, without the
/// underscores of their other spellings (`__inline`, `__inline__`).
constexpr llvm::StringLiteral kStorageAndNonTypeKeywords[] = {
    "auto", "extern", "register", "static", "typedef", "explicit", "friend",
    "mutable", "virtual", "inline", "constexpr", "thread_local"};

/// A bit for each length that one of those keywords has: a word of another length is none.
constexpr uint32_t keywordLengths() {
  uint32_t bits = 0;
  for (llvm::StringRef keyword : kStorageAndNonTypeKeywords)
    bits |= uint32_t(1) << keyword.size();
  return bits;
}
constexpr uint32_t kKeywordLengths = keywordLengths();

bool isStorageOrNonTypeKeyword(llvm::StringRef word) {
  if (word.size() >= 32 || !((kKeywordLengths >> word.size()) & 1))
    return false;
  for (llvm::StringRef keyword : kStorageAndNonTypeKeywords)
    if (keyword.size() == word.size() && keyword.front() == word.front() && keyword == word)
      return true;
  return false;
}

/// What the keyword scan tells apart in a character: a letter, digit or underscore, which
/// make words; a backslash or question mark, which may begin a line splice or trigraph; or
/// anything else.
enum class ScanClass : uint8_t { Other, Word, Splice };

constexpr std::array<ScanClass, 256> scanClasses() {
  std::array<ScanClass, 256> classes{};
  for (unsigned c = 0; c < 256; ++c)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
      classes[c] = ScanClass::Word;
  classes['\\'] = classes['?'] = ScanClass::Splice;
  return classes;
}
constexpr std::array<ScanClass, 256> kScanClasses = scanClasses();

/// Whether `text` may hold such a keyword: one of its words (runs of letters, digits and
/// underscores, wherever they stand) is one, leading and trailing underscores aside, or it
/// holds a line splice or trigraph that may join one. False proves that no token of the
/// text is one. One pass over the text, a table look-up a character.
bool mayHoldStorageOrNonTypeKeyword(llvm::StringRef text) {
  const unsigned char *at = text.bytes_begin(), *const end = text.bytes_end();
  while (at != end) {
    const ScanClass kind = kScanClasses[*at];
    if (kind == ScanClass::Other) {
      ++at;
      continue;
    }
    if (kind == ScanClass::Splice) {
      if (*at == '\\' || (end - at >= 3 && at[1] == '?' && at[2] == '/'))
        return true;
      ++at;
      continue;
    }
    const unsigned char *first = at;
    while (at != end && kScanClasses[*at] == ScanClass::Word)
      ++at;
    const unsigned char *last = at;
    while (first < last && *first == '_')
      ++first;
    while (last > first && last[-1] == '_')
      --last;
    if (isStorageOrNonTypeKeyword(llvm::StringRef(reinterpret_cast<const char *>(first), size_t(last - first))))
      return true;
  }
  return false;
}

/// Where the ordinary reading of the specifiers stands with one token.
enum class SpecifierRole { Other, StorageClass, Qualifier, NonType, Type, TypeWithOperand, Tag, Declarator };

SpecifierRole roleOf(clang::tok::TokenKind kind) {
  using namespace clang::tok;
  switch (kind) {
  case kw_auto: case kw_extern: case kw_register: case kw_static: case kw_typedef:
    return SpecifierRole::StorageClass;
  case kw_const: case kw_volatile:
    return SpecifierRole::Qualifier;
  case kw_explicit: case kw_friend: case kw_mutable: case kw_virtual: case kw_inline:
  case kw_constexpr: case kw_thread_local:
    return SpecifierRole::NonType;
  case kw_void: case kw_char: case kw_short: case kw_int: case kw_long: case kw_float:
  case kw_double: case kw_signed: case kw_unsigned: case kw__Bool: case kw_bool:
  case kw__Complex: case kw_wchar_t: case kw_char8_t: case kw_char16_t: case kw_char32_t:
  case kw___int128: case kw___int64: case kw__Float16: case kw___bf16:
  case kw___float128: case kw___ibm128: case kw_half: case kw__Decimal32: case kw__Decimal64:
  case kw__Decimal128: case kw__Accum: case kw__Fract: case kw__Sat: case kw___auto_type:
    return SpecifierRole::Type;
  case kw_decltype: case kw_typeof: case kw_typeof_unqual: case kw__Atomic: case kw__BitInt:
  case kw__ExtInt:
    return SpecifierRole::TypeWithOperand;
  case kw_struct: case kw_union: case kw_enum: case kw_class: case kw___interface:
    return SpecifierRole::Tag;
  case star: case amp: case ampamp: case l_paren: case l_square: case caret: case semi:
  case equal: case comma: case colon:
    return SpecifierRole::Declarator;
  default:
    return SpecifierRole::Other;
  }
}

class SpecifierScan {
public:
  SpecifierScan(LintASTAnalyzer &analyzer, const clang::Decl *decl, clang::SourceLocation begin,
                clang::SourceLocation name)
      : analyzer_(analyzer), sm_(*analyzer.sourceManager),
        pp_(analyzer.compilerInstance->getPreprocessor()), decl_(decl), begin_(begin), name_(name) {}

  void run() {
    if (!begin_.isFileID() || !name_.isFileID())
      return;
    auto [file, beginOffset] = analyzer_.fileSpans.decompose(sm_, begin_);
    auto [nameFile, nameOffset] = analyzer_.fileSpans.decompose(sm_, name_);
    if (file != nameFile || nameOffset <= beginOffset || nameOffset - beginOffset > kMaxSpecifierText)
      return;
    // The declarations of a unit stand mostly in one file: its text is found once.
    if (file != analyzer_.specifierScanFile || analyzer_.specifierScanFile.isInvalid()) {
      bool invalid = false;
      llvm::StringRef text = sm_.getBufferData(file, &invalid);
      analyzer_.specifierScanFile = file;
      analyzer_.specifierScanText = invalid ? llvm::StringRef() : text;
    }
    const llvm::StringRef buffer = analyzer_.specifierScanText;
    if (buffer.data() == nullptr)
      return;
    // With only the storage-class and non-type messages issuable, a text without their
    // keywords has nothing to report: it is not lexed.
    if (typeAndQualifierMessagesSilentInUnit &&
        !mayHoldStorageOrNonTypeKeyword(buffer.slice(beginOffset, nameOffset)))
      return;
    const clang::SourceLocation fileStart = sm_.getLocForStartOfFile(file);
    clang::Lexer lexer(fileStart, pp_.getLangOpts(), buffer.begin(), buffer.begin() + beginOffset, buffer.end());
    // Lex the whole run first: a macro anywhere in it leaves the declaration alone.
    llvm::SmallVector<clang::Token, 16> tokens;
    clang::Token tok;
    lexer.LexFromRawLexer(tok);
    while (true) {
      // The raw lexer places its tokens at their offsets from the start of the file.
      if (tok.is(clang::tok::eof) || tok.getLocation().getRawEncoding() - fileStart.getRawEncoding() >= nameOffset)
        break;
      if (tok.is(clang::tok::hash) && tok.isAtStartOfLine()) {
        if (!skipDirective(lexer, tok))
          return;
        continue;
      }
      if (tok.is(clang::tok::raw_identifier)) {
        clang::IdentifierInfo *ii = pp_.LookUpIdentifierInfo(tok);
        if (ii && pp_.isMacroDefined(ii))
          return;
      }
      tokens.push_back(tok);
      lexer.LexFromRawLexer(tok);
    }
    // What the checks compare the tokens with is found only for a text they read.
    findTypedefName(decl_);
    findMainExemptions(decl_);
    check(tokens);
  }

private:
  static constexpr unsigned kMaxSpecifierText = 4096;

  /// Reads past a directive line among the specifiers (`tok` its `#`), leaving in `tok`
  /// the first token after it: the parser read none of its tokens. False for a directive
  /// after which the text need not be what the parser read: a conditional one other than
  /// `#endif` (text it skips would be read as specifiers) and an inclusion. An `#endif`
  /// closes the part that the declaration's first specifier stands in, which was read, and
  /// goes on in the part around it.
  static bool skipDirective(clang::Lexer &lexer, clang::Token &tok) {
    lexer.LexFromRawLexer(tok);
    if (tok.isAtStartOfLine() || tok.is(clang::tok::eof))
      return true; // a null directive
    if (!tok.is(clang::tok::raw_identifier))
      return false;
    const llvm::StringRef name = tok.getRawIdentifier();
    if (name != "endif" && name != "define" && name != "undef" && name != "pragma" && name != "line")
      return false;
    do
      lexer.LexFromRawLexer(tok);
    while (!tok.is(clang::tok::eof) && !tok.isAtStartOfLine());
    return true;
  }

  void check(llvm::ArrayRef<clang::Token> tokens) {
    bool typeGiven = false;
    bool typedefWritten = false;
    clang::SourceLocation constLoc, volatileLoc;
    llvm::SmallDenseMap<unsigned, unsigned, 4> basicTypeUses;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const clang::Token &tok = tokens[i];
      clang::tok::TokenKind kind = tok.getKind();
      if (kind == clang::tok::kw___attribute || kind == clang::tok::kw___declspec ||
          kind == clang::tok::kw_alignas || kind == clang::tok::kw__Alignas || kind == clang::tok::kw_asm) {
        i = skipGroup(tokens, i + 1);
        continue;
      }
      if (kind == clang::tok::l_square && i + 1 < tokens.size() && tokens[i + 1].is(clang::tok::l_square)) {
        i = skipGroup(tokens, i);
        continue;
      }
      switch (roleOf(kind)) {
      case SpecifierRole::Declarator:
        return;
      case SpecifierRole::StorageClass:
        if (typeGiven)
          analyzer_.diagAtLocation(tok.getLocation(), diag::storage_class_after_type);
        typedefWritten |= kind == clang::tok::kw_typedef;
        break;
      case SpecifierRole::Qualifier: {
        (kind == clang::tok::kw_const ? constLoc : volatileLoc) = tok.getLocation();
        bool before = currentContext().flag(Flag::qb) > 0;
        if (typeGiven && before)
          analyzer_.diagAtLocation(tok.getLocation(), diag::qualifier_after_type) << spelling(tok);
        else if (!typeGiven && !before)
          analyzer_.diagAtLocation(tok.getLocation(), diag::qualifier_before_type) << spelling(tok);
        break;
      }
      case SpecifierRole::NonType:
        if (typeGiven)
          analyzer_.diagAtLocation(tok.getLocation(), diag::other_specifier_after_type)
              << tok.getIdentifierInfo()->getName();
        break;
      case SpecifierRole::Type:
        typeGiven = true;
        // A repeated keyword that the front end rejects as a duplicate (long long aside)
        // was no specifier it accepted.
        if (isBasicTypeKeyword(kind) && ++basicTypeUses[kind] > (kind == clang::tok::kw_long ? 2u : 1u))
          break;
        if (!typedefWritten && isBasicTypeKeyword(kind) && !exempt(tokens, i))
          analyzer_.diagAtLocation(tok.getLocation(), diag::modifier_or_type_outside_typedef)
              << clang::tok::getTokenName(kind);
        break;
      case SpecifierRole::TypeWithOperand:
        typeGiven = true;
        if (i + 1 < tokens.size() && tokens[i + 1].is(clang::tok::l_paren))
          i = skipGroup(tokens, i + 1);
        break;
      case SpecifierRole::Tag:
        typeGiven = true;
        i = skipTagName(tokens, i + 1);
        break;
      case SpecifierRole::Other:
        if (kind == clang::tok::identifier) {
          // A type name, perhaps qualified and with template arguments.
          typeGiven = true;
          if (typedefNameLoc_.isValid() && tok.getLocation() == typedefNameLoc_) {
            if (constLoc.isValid())
              reportQualifierBeforeTypedef(constLoc, "const");
            if (volatileLoc.isValid())
              reportQualifierBeforeTypedef(volatileLoc, "volatile");
          }
          while (i + 1 < tokens.size() &&
                 (tokens[i + 1].isOneOf(clang::tok::coloncolon, clang::tok::identifier, clang::tok::kw_template) ||
                  tokens[i + 1].is(clang::tok::less)))
            i = tokens[i + 1].is(clang::tok::less) ? skipGroup(tokens, i + 1) : i + 1;
        }
        break;
      }
    }
  }

  /// A typedef is named as written (its name, without what it stands for); an alias
  /// template specialization as the type it is.
  void reportQualifierBeforeTypedef(clang::SourceLocation at, const char *qualifier) {
    LintDiagBuilder builder = analyzer_.diagAtLocation(at, diag::qualifier_before_typedef_type);
    builder << qualifier;
    if (typedefName_)
      builder << typedefName_;
    else
      builder << typedefType_;
  }

  static bool isBasicTypeKeyword(clang::tok::TokenKind kind) {
    using namespace clang::tok;
    switch (kind) {
    case kw_char: case kw_short: case kw_int: case kw_long: case kw_signed: case kw_unsigned:
    case kw_float: case kw_double: case kw__Bool: case kw_bool: case kw_wchar_t:
      return true;
    default:
      return false;
    }
  }

  /// The int of main's return type (the keyword right before the name main), and the int
  /// and char of the parameters of a main declared with a prototype.
  bool exempt(llvm::ArrayRef<clang::Token> tokens, size_t i) const {
    clang::tok::TokenKind kind = tokens[i].getKind();
    if (mainParameter_)
      return kind == clang::tok::kw_int || kind == clang::tok::kw_char;
    if (kind != clang::tok::kw_int)
      return false;
    if (i + 1 < tokens.size())
      return tokens[i + 1].is(clang::tok::identifier) && tokens[i + 1].getIdentifierInfo()->isStr("main");
    return nameIsMain_;
  }

  void findMainExemptions(const clang::Decl *decl) {
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl))
      if (const clang::IdentifierInfo *ii = named->getIdentifier())
        nameIsMain_ = ii->isStr("main");
    if (!llvm::isa<clang::ParmVarDecl>(decl))
      return;
    const auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl->getDeclContext());
    if (!function || !function->getIdentifier() || !function->getIdentifier()->isStr("main"))
      return;
    // Parameter declarations of an old-style definition are no parameters of a prototype.
    mainParameter_ = function->hasWrittenPrototype();
  }

  /// The typedef name (or alias template specialization) that the declaration's type is
  /// written with, unqualified; its location and type.
  void findTypedefName(const clang::Decl *decl) {
    const clang::TypeSourceInfo *info = nullptr;
    if (const auto *d = llvm::dyn_cast<clang::DeclaratorDecl>(decl))
      info = d->getTypeSourceInfo();
    else if (const auto *t = llvm::dyn_cast<clang::TypedefNameDecl>(decl))
      info = t->getTypeSourceInfo();
    if (!info)
      return;
    clang::TypeLoc tl = info->getTypeLoc();
    while (true) {
      if (auto q = tl.getAs<clang::QualifiedTypeLoc>())
        tl = q.getUnqualifiedLoc();
      else if (auto p = tl.getAs<clang::PointerTypeLoc>())
        tl = p.getPointeeLoc();
      else if (auto r = tl.getAs<clang::ReferenceTypeLoc>())
        tl = r.getPointeeLoc();
      else if (auto m = tl.getAs<clang::MemberPointerTypeLoc>())
        tl = m.getPointeeLoc();
      else if (auto a = tl.getAs<clang::ArrayTypeLoc>())
        tl = a.getElementLoc();
      else if (auto f = tl.getAs<clang::FunctionTypeLoc>())
        tl = f.getReturnLoc();
      else if (auto paren = tl.getAs<clang::ParenTypeLoc>())
        tl = paren.getInnerLoc();
      else if (auto attributed = tl.getAs<clang::AttributedTypeLoc>())
        tl = attributed.getModifiedLoc();
      else
        break;
    }
    if (auto elaborated = tl.getAs<clang::ElaboratedTypeLoc>()) {
      // A qualified name (std::size_t) is not examined.
      if (elaborated.getQualifierLoc())
        return;
      tl = elaborated.getNamedTypeLoc();
    }
    if (auto td = tl.getAs<clang::TypedefTypeLoc>()) {
      typedefNameLoc_ = td.getNameLoc();
      typedefName_ = td.getTypedefNameDecl();
    } else if (auto spec = tl.getAs<clang::TemplateSpecializationTypeLoc>()) {
      if (spec.getTypePtr()->isTypeAlias()) {
        typedefNameLoc_ = spec.getTemplateNameLoc();
        typedefType_ = spec.getType();
      }
    }
  }

  /// The name, qualifiers, template arguments and body after struct, union, enum or class;
  /// returns the index of their last token.
  size_t skipTagName(llvm::ArrayRef<clang::Token> tokens, size_t i) {
    size_t last = i - 1;
    while (i < tokens.size()) {
      const clang::Token &t = tokens[i];
      if (t.isOneOf(clang::tok::identifier, clang::tok::coloncolon, clang::tok::kw_class)) {
        last = i++;
      } else if (t.isOneOf(clang::tok::less, clang::tok::l_brace)) {
        last = i = skipGroup(tokens, i);
        ++i;
        if (t.is(clang::tok::l_brace))
          break;
      } else if (t.is(clang::tok::kw___attribute) || t.is(clang::tok::kw_alignas)) {
        last = i = skipGroup(tokens, i + 1);
        ++i;
      } else if (t.is(clang::tok::colon)) {
        // An enumeration's underlying type or a class's bases, up to the body.
        while (i < tokens.size() && tokens[i].isNot(clang::tok::l_brace))
          ++i;
        last = i = i < tokens.size() ? skipGroup(tokens, i) : tokens.size() - 1;
        break;
      } else {
        break;
      }
    }
    return last;
  }

  /// The index of the token that closes the group opened at `open` (any of ( [ { <, nested
  /// groups counted); the last index when the group does not close.
  static size_t skipGroup(llvm::ArrayRef<clang::Token> tokens, size_t open) {
    if (open >= tokens.size())
      return tokens.size() - 1;
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
      if (tokens[i].isOneOf(clang::tok::l_paren, clang::tok::l_square, clang::tok::l_brace, clang::tok::less))
        ++depth;
      else if (tokens[i].isOneOf(clang::tok::r_paren, clang::tok::r_square, clang::tok::r_brace,
                                 clang::tok::greater))
        --depth;
      else if (tokens[i].is(clang::tok::greatergreater))
        depth -= 2;
      if (depth <= 0)
        return i;
    }
    return tokens.size() - 1;
  }

  static llvm::StringRef spelling(const clang::Token &tok) { return clang::tok::getKeywordSpelling(tok.getKind()); }

  LintASTAnalyzer &analyzer_;
  const clang::SourceManager &sm_;
  clang::Preprocessor &pp_;
  const clang::Decl *decl_;
  clang::SourceLocation begin_, name_;
  clang::SourceLocation typedefNameLoc_;
  clang::QualType typedefType_;
  const clang::TypedefNameDecl *typedefName_ = nullptr;
  bool nameIsMain_ = false;
  bool mainParameter_ = false;
};

/// Once per declaration group (the declarations of a group share their first location), and
/// never for a declaration that an instantiation made.
void scanSpecifiersOnce(LintASTAnalyzer &analyzer, const clang::Decl *d, clang::SourceLocation begin,
                        clang::SourceLocation name) {
  if (d->isImplicit() || !analyzer.instantiationStack.empty() || begin == analyzer.lastSpecifierScan)
    return;
  analyzer.lastSpecifierScan = begin;
  SpecifierScan(analyzer, d, begin, name).run();
}

} // namespace

void NoteSpecifierMessageSilence(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  typeAndQualifierMessagesSilentInUnit = messagesShowNothingInUnit(*analyzer.sourceManager, {963, 970, 9183});
}

void CheckSpecifierOrder(LintASTAnalyzer &analyzer, const clang::DeclaratorDecl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    if (f->isTemplateInstantiation())
      return;
  clang::SourceLocation begin = d->getInnerLocStart();
  // A partial specialization of a variable template begins at its `template` keyword: its
  // specifiers follow the parameter list.
  if (const auto *partial = llvm::dyn_cast<clang::VarTemplatePartialSpecializationDecl>(d))
    begin = partial->getTemplateParameters()->getRAngleLoc().getLocWithOffset(1);
  scanSpecifiersOnce(analyzer, d, begin, d->getLocation());
}

void CheckTypedefSpecifierOrder(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *d) {
  if (llvm::isa<clang::TypeAliasDecl>(d))
    return;
  scanSpecifiersOnce(analyzer, d, d->getBeginLoc(), d->getLocation());
}

} // namespace tarvex
