#include "diag/DiagnosticFormatter.h"

#include "diag/MessageParameters.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/TextServices.h"
#include "core/InternalError.h"
#include "core/WordScan.h"
#include "ast/WalkExtensions.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Type.h"
#include "clang/AST/DeclarationName.h"
#include "clang/AST/PrettyPrinter.h"
#include "clang/Basic/CharInfo.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/Allocator.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/Unicode.h"
#include "llvm/Support/raw_ostream.h"
#include "clang/AST/ASTContext.h"

#include <cstring>
#include <optional>
#include <vector>

namespace tarvex {

using Kind = clang::DiagnosticsEngine::ArgumentKind;

void removeAnnotations(llvm::StringRef d, llvm::SmallVectorImpl<char> &out) {
  out.clear();
  // The text between annotations is copied a run at a time.
  size_t i = 0;
  while (i < d.size() && out.size() < kMaxDescriptionLength) {
    size_t open = findCharacterPair(d, '$', '(', i);
    size_t runEnd = open == llvm::StringRef::npos ? d.size() : open;
    size_t take = std::min(runEnd - i, kMaxDescriptionLength - out.size());
    out.append(d.begin() + i, d.begin() + i + take);
    if (open == llvm::StringRef::npos || i + take < runEnd || out.size() >= kMaxDescriptionLength)
      return;
    if (!out.empty() && out.back() == ' ')
      out.pop_back();
    size_t close = findCharacterPair(d, ')', '$', open + 2);
    // An unterminated annotation swallows the text up to the last character.
    if (close == llvm::StringRef::npos) {
      out.push_back(d.back());
      return;
    }
    i = close + 2;
  }
}

const char *scanFormat(const char *begin, const char *end, char target) {
  unsigned depth = 0;
  for (const char *p = begin; p != end; ++p) {
    if (depth == 0 && *p == target)
      return p;
    if (*p == '{')
      ++depth;
    else if (*p == '}' && depth > 0)
      --depth;
    else if (*p == '%' && p + 1 != end && *(p + 1) == '%')
      ++p;
  }
  return end;
}

const char *closingBraceOfArgument(const char *begin, const char *end) {
  // Each place's answer is kept with how far its search went.
  struct Found {
    const char *at, *searchedTo; // `at` before `searchedTo`: the brace; else none up to there
  };
  thread_local llvm::DenseMap<const char *, Found> places;
  auto [entry, added] = places.try_emplace(begin, Found{nullptr, nullptr});
  Found &found = entry->second;
  if (!added) {
    // The search is the same over the same text up to the nearer end.
    if (found.at != found.searchedTo)
      return found.at < end ? found.at : end;
    if (end <= found.searchedTo)
      return end;
  }
  const char *at = scanFormat(begin, end, '}');
  found = {at, end};
  return at;
}

namespace {

/// Clang's plural conditions: "1", "[2,4]", "%100=[11,13]", separated by ','.
bool testPluralRange(uint64_t value, const char *&start, const char *end) {
  if (*start != '[') {
    uint64_t ref = 0;
    while (start != end && *start >= '0' && *start <= '9')
      ref = ref * 10 + uint64_t(*start++ - '0');
    return value == ref;
  }
  ++start;
  uint64_t low = 0, high = 0;
  while (*start >= '0' && *start <= '9')
    low = low * 10 + uint64_t(*start++ - '0');
  ++start; // ','
  while (*start >= '0' && *start <= '9')
    high = high * 10 + uint64_t(*start++ - '0');
  ++start; // ']'
  return low <= value && value <= high;
}

bool evalPluralExpr(uint64_t value, const char *start, const char *end) {
  if (*start == ':')
    return true;
  while (true) {
    char c = *start;
    if (c == '%') {
      ++start;
      uint64_t mod = 0;
      while (*start >= '0' && *start <= '9')
        mod = mod * 10 + uint64_t(*start++ - '0');
      ++start; // '='
      uint64_t v = mod ? value % mod : value;
      if (testPluralRange(v, start, end))
        return true;
    } else if (testPluralRange(value, start, end)) {
      return true;
    }
    start = std::find(start, end, ',');
    if (start == end)
      return false;
    ++start;
  }
}

/// The front end's escaping of a string argument: printable text and whitespace as they
/// are, an unprintable code point as "<U+XXXX>", a byte that is not valid UTF-8 as "<XX>".
void appendEscaped(llvm::StringRef s, llvm::SmallVectorImpl<char> &out) {
  // The stream is made only for a character that is not written as it stands.
  std::optional<llvm::raw_svector_ostream> stream;
  auto os = [&]() -> llvm::raw_svector_ostream & {
    if (!stream)
      stream.emplace(out);
    return *stream;
  };
  const auto *p = reinterpret_cast<const llvm::UTF8 *>(s.data());
  const auto *end = p + s.size();
  while (p != end) {
    // A run of printable characters and blanks goes in as it stands (the stream writes
    // through to `out` at once). It is looked at eight characters at a time while they are
    // all printable ASCII.
    const llvm::UTF8 *run = p;
    while (p != end) {
      uint64_t word;
      if (end - p >= 8 && (std::memcpy(&word, p, 8), isPrintableAsciiWord(word)))
        p += 8;
      else if (clang::isPrintable(*p) || clang::isWhitespace(*p))
        ++p;
      else
        break;
    }
    if (p != run) {
      out.append(reinterpret_cast<const char *>(run), reinterpret_cast<const char *>(p));
      continue;
    }
    if (llvm::isLegalUTF8Sequence(p, end)) {
      const llvm::UTF8 *begin = p;
      const llvm::UTF8 *codePointEnd = p + llvm::getNumBytesForUTF8(*p);
      llvm::UTF32 codePoint = 0;
      llvm::UTF32 *target = &codePoint;
      llvm::ConvertUTF8toUTF32(&p, codePointEnd, &target, target + 1, llvm::strictConversion);
      if (llvm::sys::unicode::isPrintable(int(codePoint)) || llvm::sys::unicode::isFormatting(int(codePoint)))
        out.append(reinterpret_cast<const char *>(begin), reinterpret_cast<const char *>(codePointEnd));
      else
        os() << "<U+" << llvm::format_hex_no_prefix(codePoint, 4, /*Upper=*/true) << ">";
      p = codePointEnd;
      continue;
    }
    os() << "<" << llvm::format_hex_no_prefix(*p++, 2, /*Upper=*/true) << ">";
  }
}

void appendOrdinal(uint64_t v, llvm::SmallVectorImpl<char> &out) {
  llvm::raw_svector_ostream os(out);
  os << v;
  uint64_t lastTwo = v % 100;
  if (lastTwo >= 11 && lastTwo <= 13)
    os << "th";
  else
    switch (v % 10) {
    case 1: os << "st"; break;
    case 2: os << "nd"; break;
    case 3: os << "rd"; break;
    default: os << "th"; break;
    }
}

void appendTypeSuffix(const clang::NamedDecl *nd, llvm::SmallVectorImpl<char> &out) {
  const auto *vd = llvm::dyn_cast<clang::ValueDecl>(nd);
  if (!vd)
    return;
  clang::QualType declared = vd->getType();
  clang::QualType canonical = declared.getCanonicalType();
  canonical = clang::QualType(canonical.getTypePtr(), declared.getLocalFastQualifiers());
  llvm::raw_svector_ostream os(out);
  os << " of type '" << canonical.getAsString() << "' ";
}

/// A named declaration as the front end prints it in a message: in single quotes, with
/// template arguments, qualified unless the modifier says Q, with the parameter types of a
/// function when it says p.
/// The messages of value tracking about the value of one variable or data member: a data
/// member is named by itself there (the object it belongs to is the one being walked).
bool namesMemberAlone(unsigned diagID) {
  static const unsigned kMessages[] = {
      diag::vt_likely_uninit_sym, diag::vt_potentially_uninit_sym,
      diag::likely_uninit_pointee_to_const_sym, diag::vt_always_null_sym,
      diag::vt_potentially_null_sym, diag::member_not_init_after_con,
      diag::member_maybe_not_init_after_con, diag::member_not_init_after_init_sem_func,
      diag::member_not_init_con_with_unknown_call};
  for (unsigned id : kMessages)
    if (id == diagID)
      return true;
  return false;
}

/// Messages that name a type as written, an alias template's specialization included,
/// without what it stands for ("aka").
bool namesTypeAsWritten(unsigned diagID) { return diagID == diag::qualifier_before_typedef_type; }

/// `t` with every type name of a built-in type, itself or pointed to, replaced by the
/// type it names: a library function reads the same whatever header or module declared it
/// (`size_t` is "unsigned long"; `FILE` stays the name of its record).
clang::QualType withArithmeticTypesSpelled(clang::QualType t, const clang::ASTContext &ast) {
  if (t.getCanonicalType()->isBuiltinType())
    return t.getCanonicalType();
  if (const auto *pointer = t->getAs<clang::PointerType>())
    return ast.getQualifiedType(
        ast.getPointerType(withArithmeticTypesSpelled(pointer->getPointeeType(), ast)),
        t.getLocalQualifiers());
  return t;
}

/// How a declaration is named: qualified or not, with the parameter types of a function or
/// not, with the type of a value or not.
struct DeclarationStyle {
  bool qualified = true, parameters = false, withType = false;
  unsigned bits() const { return unsigned(qualified) | unsigned(parameters) << 1 | unsigned(withType) << 2; }
};

DeclarationStyle declarationStyle(const clang::NamedDecl *nd, llvm::StringRef modifier, bool memberAlone,
                                  bool withType) {
  bool qualified = true, parameters = false;
  if (modifier.empty() || modifier == "q") {
  } else if (modifier == "Q") {
    qualified = false;
  } else if (modifier == "p" || modifier == "pq" || modifier == "qp") {
    parameters = true;
  } else if (modifier == "pQ" || modifier == "Qp") {
    qualified = false;
    parameters = true;
  } else {
    TRVX_UNREACHABLE();
  }
  if (memberAlone && modifier.empty() && llvm::isa<clang::FieldDecl, clang::IndirectFieldDecl>(nd))
    qualified = false;
  return {qualified, parameters, withType};
}

/// The innermost partial specialization that is `nd` or encloses it.
const clang::ClassTemplatePartialSpecializationDecl *enclosingPartialSpecialization(const clang::NamedDecl *nd) {
  for (const clang::DeclContext *dc = llvm::dyn_cast<clang::DeclContext>(nd) ? llvm::cast<clang::DeclContext>(nd)
                                                                              : nd->getDeclContext();
       dc; dc = dc->getParent())
    if (const auto *partial = llvm::dyn_cast<clang::ClassTemplatePartialSpecializationDecl>(dc))
      return partial;
  return nullptr;
}

/// The name of `nd`, qualified or not. The front end names a partial specialization by
/// its canonical arguments, whose parameters have no names ("type-parameter-0-0"): a
/// partial specialization, and what it encloses, are named by the arguments as written.
void printDeclarationName(const clang::NamedDecl *nd, const clang::PrintingPolicy &policy, bool qualified,
                          llvm::raw_ostream &os) {
  const clang::ClassTemplatePartialSpecializationDecl *partial = enclosingPartialSpecialization(nd);
  const clang::ASTTemplateArgumentListInfo *written = partial ? partial->getTemplateArgsAsWritten() : nullptr;
  if (!written || (!qualified && nd != partial)) {
    nd->getNameForDiagnostic(os, policy, qualified);
    return;
  }
  std::string arguments = "<";
  llvm::raw_string_ostream args(arguments);
  for (unsigned i = 0; i < written->NumTemplateArgs; ++i) {
    if (i)
      args << ", ";
    (*written)[i].getArgument().print(policy, args, /*IncludeType=*/true);
  }
  args << '>';
  if (qualified)
    partial->getSpecializedTemplate()->printQualifiedName(os, policy);
  else
    os << partial->getName();
  os << arguments;
  if (nd == partial)
    return;
  // The names between the specialization and the declaration, outermost first.
  llvm::SmallVector<const clang::NamedDecl *, 4> inner{nd};
  for (const clang::DeclContext *dc = nd->getDeclContext(); dc && dc != partial; dc = dc->getParent())
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(dc))
      inner.push_back(named);
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
    os << "::";
    // The specialization's own constructors (templates too) and destructor are named after
    // it as written.
    const clang::NamedDecl *shown = *it;
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(shown))
      shown = t->getTemplatedDecl();
    if (llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(shown) && shown->getDeclContext() == partial)
      os << (llvm::isa<clang::CXXDestructorDecl>(shown) ? "~" : "") << partial->getName() << arguments;
    else
      (*it)->getNameForDiagnostic(os, policy, /*Qualified=*/false);
  }
}

void appendDeclaration(const clang::NamedDecl *nd, DeclarationStyle style, llvm::SmallVectorImpl<char> &out) {
  const clang::PrintingPolicy &policy = nd->getASTContext().getPrintingPolicy();
  llvm::raw_svector_ostream os(out);
  os << '\'';
  printDeclarationName(nd, policy, style.qualified, os);
  const auto *fd = style.parameters ? nd->getAsFunction() : nullptr;
  if (fd) {
    const bool library = fd->getFirstDecl()->getBuiltinID() != 0;
    const auto *proto = fd->getType()->getAs<clang::FunctionProtoType>();
    if (!proto) {
      os << "()";
    } else if (proto->getNumParams() == 0) {
      os << (proto->isVariadic() ? "(...)" : "(void)");
    } else {
      os << "(";
      for (unsigned i = 0; i < proto->getNumParams(); ++i)
        os << (i ? ", " : "")
           << (library ? withArithmeticTypesSpelled(proto->getParamType(i), nd->getASTContext())
                       : proto->getParamType(i))
                  .getAsString(policy);
      if (proto->isVariadic())
        os << ", ...";
      os << ")";
    }
  }
  os << '\'';
  if (style.withType)
    appendTypeSuffix(nd, out);
}

/// Types and declarations as the front end prints them in a message, kept while a unit is
/// walked (its tree is complete: a name no longer changes). A type's text depends only on
/// the engine, the type, whether the message named it before and the message's other types,
/// which the key holds; a declaration's on the declaration and the style it is named in.
/// Outside a walk nothing is kept, since a later unit may reuse the addresses of this one's
/// nodes. A declaration's text lies in the unit's own store: the map holds its place only,
/// so that growing the map moves no strings.
/// The key of a type's text for a message that names at most two types (most do): the
/// engine, the type, whether it was named before in the message, and the message's types.
struct PrintedTypeKey {
  const void *engine;
  intptr_t type;
  intptr_t others[2];
  unsigned char count; // of the message's types; 0xff and 0xfe: the map's own keys
  bool repeated;
};
struct PrintedTypeKeyInfo {
  static PrintedTypeKey getEmptyKey() { return {nullptr, 0, {0, 0}, 0xff, false}; }
  static PrintedTypeKey getTombstoneKey() { return {nullptr, 0, {0, 0}, 0xfe, false}; }
  static unsigned getHashValue(const PrintedTypeKey &k) {
    using Pair = std::pair<intptr_t, intptr_t>;
    return llvm::DenseMapInfo<std::pair<Pair, Pair>>::getHashValue(
        {{k.type ^ reinterpret_cast<intptr_t>(k.engine), k.others[0]},
         {k.others[1], intptr_t(k.count) << 1 | intptr_t(k.repeated)}});
  }
  static bool isEqual(const PrintedTypeKey &a, const PrintedTypeKey &b) {
    return a.engine == b.engine && a.type == b.type && a.others[0] == b.others[0] && a.others[1] == b.others[1] &&
           a.count == b.count && a.repeated == b.repeated;
  }
};

/// A message of the catalogue as formatted, with what formatting recorded of its parameters.
struct FormattedMessage {
  std::string text;
  bool mayHoldBlankRun = false;
  std::vector<std::string> strings;
  std::vector<const clang::NamedDecl *> symbols;
  std::vector<clang::QualType> types;
};

/// The most messages kept per unit (and of no location, per thread); messages past them are
/// formatted each time.
constexpr size_t kMaxFormattedMessages = size_t(1) << 16;

struct PrintedTexts {
  const clang::ASTContext *context = nullptr;
  llvm::StringMap<std::string> types;
  /// The same for messages of at most two types, the text in `declarationStore`.
  llvm::DenseMap<PrintedTypeKey, llvm::StringRef, PrintedTypeKeyInfo> fewTypes;
  llvm::DenseMap<std::pair<const clang::NamedDecl *, unsigned>, llvm::StringRef> declarations;
  llvm::BumpPtrAllocator declarationStore;
  /// Whole messages by `formattedMessageKey`: at high warning levels most messages repeat
  /// one of a few texts (the same types, operators and names over and over).
  llvm::StringMap<FormattedMessage> messages;
};
thread_local PrintedTexts printedTexts;

void releasePrintedTexts() {
  printedTexts.types.clear();
  printedTexts.fewTypes.clear();
  printedTexts.declarations.clear();
  printedTexts.declarationStore.Reset();
  printedTexts.messages.clear();
  printedTexts.context = nullptr;
}

/// Whether no argument of `info` stands for a node, a name or a type of a tree.
bool printsAlikeInEveryUnit(const clang::Diagnostic &info) {
  for (unsigned i = 0; i < info.getNumArgs(); ++i)
    switch (info.getArgKind(i)) {
    case clang::DiagnosticsEngine::ak_std_string:
    case clang::DiagnosticsEngine::ak_c_string:
    case clang::DiagnosticsEngine::ak_sint:
    case clang::DiagnosticsEngine::ak_uint:
    case clang::DiagnosticsEngine::ak_tokenkind:
    case clang::DiagnosticsEngine::ak_qual:
      break;
    default:
      return false;
    }
  return true;
}

/// The texts of the unit being walked (null outside a walk).
PrintedTexts *unitPrintedTexts() {
  const clang::ASTContext *context = currentASTContextSlot();
  if (!context)
    return nullptr;
  if (printedTexts.context != context) {
    releasePrintedTexts();
    printedTexts.context = context;
    releaseAtUnitEnd(&releasePrintedTexts);
  }
  return &printedTexts;
}

/// A declaration as a message names it, from the unit's texts where it was named before.
void appendNamedDeclaration(const clang::NamedDecl *nd, DeclarationStyle style, llvm::SmallVectorImpl<char> &out) {
  PrintedTexts *texts = unitPrintedTexts();
  if (!texts) {
    appendDeclaration(nd, style, out);
    return;
  }
  auto [entry, added] = texts->declarations.try_emplace({nd, style.bits()});
  if (added) {
    llvm::SmallString<64> text;
    appendDeclaration(nd, style, text);
    entry->second = llvm::StringRef(text).copy(texts->declarationStore);
  }
  out.append(entry->second.begin(), entry->second.end());
}

class Formatter {
public:
  /// `stableText`: the description formatted stays in place all run long.
  Formatter(const clang::Diagnostic &info, bool withTypes, MessageParameters *params, bool stableText = false)
      : info_(info), withTypes_(withTypes), stableText_(stableText), params_(params) {
    for (unsigned i = 0; i < info.getNumArgs(); ++i)
      if (info.getArgKind(i) == clang::DiagnosticsEngine::ak_qualtype)
        qualTypeVals_.push_back(info.getRawArg(i));
  }

  /// Formats the whole description into `out` and answers whether the text may hold two
  /// blanks in a row. `descriptionBlankRun`: whether the description's own text does; a run
  /// that its text does not hold touches the output of a placeholder at the top level (or
  /// stands around one that printed nothing), so only those places are read.
  bool formatWhole(const char *p, const char *end, llvm::SmallVectorImpl<char> &out, bool descriptionBlankRun) {
    const size_t base = out.size();
    format(p, end, out, true);
    if (descriptionBlankRun)
      return true;
    for (const auto &[start, stop] : printedSpans_) {
      const size_t from = start > base ? start - 1 : base;
      const size_t to = std::min(stop + 1, out.size());
      if (from < to && hasBlankRun(llvm::StringRef(out.data() + from, to - from)))
        return true;
    }
    return false;
  }

  void format(const char *p, const char *end, llvm::SmallVectorImpl<char> &out, bool record) {
    ++depth_;
    auto leave = llvm::make_scope_exit([&] { --depth_; });
    while (p != end) {
      if (*p != '%') {
        const void *percent = std::memchr(p, '%', size_t(end - p));
        const char *next = percent ? static_cast<const char *>(percent) : end;
        out.append(p, next);
        p = next;
        continue;
      }
      ++p;
      if (p == end)
        break;
      if (*p == '%' || *p == '|' || *p == '$' || *p == '{' || *p == '}') {
        out.push_back(*p++);
        continue;
      }
      const size_t printedFrom = out.size();
      llvm::StringRef modifier, argument;
      if (!(*p >= '0' && *p <= '9')) {
        const char *m = p;
        while (p != end && ((*p >= 'a' && *p <= 'z') || *p == '-' || *p == 'Q'))
          ++p;
        modifier = llvm::StringRef(m, size_t(p - m));
        if (p != end && *p == '{') {
          const char *argStart = ++p;
          p = stableText_ ? closingBraceOfArgument(p, end) : scanFormat(p, end, '}');
          argument = llvm::StringRef(argStart, size_t(p - argStart));
          if (p != end)
            ++p;
        }
      }
      if (p == end || !(*p >= '0' && *p <= '9'))
        break; // malformed placeholder: stop rather than read beyond the text
      unsigned argNo = unsigned(*p++ - '0');
      if (modifier == "diff") {
        unsigned argNo2 = argNo;
        if (p != end && *p == ',' && p + 1 != end)
          argNo2 = unsigned(*(p + 1) - '0'), p += 2;
        formatDiff(argNo, argNo2, argument, out, record);
        notePrinted(printedFrom, out.size());
        continue;
      }
      if (argNo < info_.getNumArgs())
        formatArgument(argNo, modifier, argument, out, record);
      notePrinted(printedFrom, out.size());
    }
  }

private:
  /// A placeholder of the description itself printed the bytes [start, stop) of the text.
  void notePrinted(size_t start, size_t stop) {
    if (depth_ == 1)
      printedSpans_.push_back({start, stop});
  }

  void recordString(llvm::StringRef s, bool record) {
    if (record && params_)
      params_->strings.push_back(s.str());
  }

  void formatSelect(uint64_t index, llvm::StringRef argument, llvm::SmallVectorImpl<char> &out,
                    bool record) {
    auto [p, altEnd] = stableText_ ? keptAlternative(argument, index) : findAlternative(argument, index);
    size_t before = out.size();
    format(p, altEnd, out, record);
    recordString(llvm::StringRef(out.data() + before, out.size() - before), record);
  }

  /// The text of alternative `index` of a select's argument (the last one past the end).
  static std::pair<const char *, const char *> findAlternative(llvm::StringRef argument, uint64_t index) {
    const char *p = argument.begin(), *end = argument.end();
    for (; index > 0 && p != end; --index) {
      p = scanFormat(p, end, '|');
      if (p != end)
        ++p;
    }
    return {p, scanFormat(p, end, '|')};
  }

  /// As findAlternative, found once for each place of a text that stays in place all run
  /// long: the same place and length hold the same text.
  static std::pair<const char *, const char *> keptAlternative(llvm::StringRef argument, uint64_t index) {
    struct Key {
      const char *begin;
      size_t size;
      uint64_t index;
    };
    struct KeyInfo {
      static Key getEmptyKey() { return {llvm::DenseMapInfo<const char *>::getEmptyKey(), 0, 0}; }
      static Key getTombstoneKey() { return {llvm::DenseMapInfo<const char *>::getTombstoneKey(), 0, 0}; }
      static unsigned getHashValue(const Key &k) {
        return llvm::DenseMapInfo<std::pair<const char *, uint64_t>>::getHashValue({k.begin, k.index ^ (uint64_t(k.size) << 32)});
      }
      static bool isEqual(const Key &a, const Key &b) {
        return a.begin == b.begin && a.size == b.size && a.index == b.index;
      }
    };
    thread_local llvm::DenseMap<Key, std::pair<const char *, const char *>, KeyInfo> alternatives;
    auto [entry, added] = alternatives.try_emplace(Key{argument.begin(), argument.size(), index});
    if (added)
      entry->second = findAlternative(argument, index);
    return entry->second;
  }

  void formatPlural(uint64_t value, llvm::StringRef argument, llvm::SmallVectorImpl<char> &out,
                    bool record) {
    const char *p = argument.begin(), *end = argument.end();
    while (p != end) {
      const char *expEnd = std::find(p, end, ':');
      if (expEnd == end)
        return;
      if (evalPluralExpr(value, p, expEnd)) {
        const char *formEnd = scanFormat(expEnd + 1, end, '|');
        recordString(llvm::StringRef(expEnd + 1, size_t(formEnd - expEnd - 1)), record);
        format(expEnd + 1, formEnd, out, false);
        return;
      }
      p = scanFormat(expEnd + 1, end, '|');
      if (p != end)
        ++p;
    }
  }

  void formatInteger(uint64_t raw, bool isSigned, llvm::StringRef modifier, llvm::StringRef argument,
                     llvm::SmallVectorImpl<char> &out, bool record) {
    if (modifier == "select") {
      formatSelect(raw, argument, out, record);
    } else if (modifier == "s") {
      if (raw != 1)
        out.push_back('s');
    } else if (modifier == "plural") {
      formatPlural(raw, argument, out, record);
    } else if (modifier == "ordinal") {
      appendOrdinal(raw, out);
    } else {
      llvm::SmallString<24> text;
      llvm::raw_svector_ostream os(text);
      if (isSigned)
        os << int64_t(raw);
      else
        os << raw;
      out.append(text.begin(), text.end());
      recordString(text, record);
    }
  }

  void convertViaEngine(Kind kind, intptr_t value, llvm::StringRef modifier, llvm::StringRef argument,
                        llvm::SmallVectorImpl<char> &out) {
    PrintedTexts *texts =
        kind == clang::DiagnosticsEngine::ak_qualtype && modifier.empty() && argument.empty() ? unitPrintedTexts()
                                                                                              : nullptr;
    if (!texts) {
      info_.getDiags()->ConvertArgToString(kind, value, modifier, argument, prevArgs_, out, qualTypeVals_);
      return;
    }
    if (qualTypeVals_.size() <= 2) {
      PrintedTypeKey key{info_.getDiags(), value, {0, 0}, (unsigned char)qualTypeVals_.size(), repeatedType(value)};
      for (size_t i = 0; i < qualTypeVals_.size(); ++i)
        key.others[i] = qualTypeVals_[i];
      auto [entry, added] = texts->fewTypes.try_emplace(key);
      if (added) {
        llvm::SmallString<64> text;
        info_.getDiags()->ConvertArgToString(kind, value, modifier, argument, prevArgs_, text, qualTypeVals_);
        entry->second = llvm::StringRef(text).copy(texts->declarationStore);
      }
      out.append(entry->second.begin(), entry->second.end());
      return;
    }
    llvm::StringMap<std::string> *cache = &texts->types;
    auto [entry, added] = cache->try_emplace(printedTypeKey(value));
    if (added) {
      llvm::SmallString<64> text;
      info_.getDiags()->ConvertArgToString(kind, value, modifier, argument, prevArgs_, text, qualTypeVals_);
      entry->second = std::string(text);
    }
    out.append(entry->second.begin(), entry->second.end());
  }

  /// The engine, the type, whether an earlier argument of the message is the same type (the
  /// front end then prints no "aka"), and the message's types, as bytes.
  llvm::SmallString<64> printedTypeKey(intptr_t type) const {
    const bool repeated = repeatedType(type);
    llvm::SmallString<64> key;
    auto add = [&](const auto &v) { key.append(reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + sizeof(v)); };
    add(info_.getDiags());
    add(type);
    key.push_back(repeated ? 1 : 0);
    for (intptr_t other : qualTypeVals_)
      add(other);
    return key;
  }

  /// Whether an earlier argument of the message is the type `type`.
  bool repeatedType(intptr_t type) const {
    return llvm::any_of(prevArgs_, [&](const clang::DiagnosticsEngine::ArgumentValue &arg) {
      return arg.first == clang::DiagnosticsEngine::ak_qualtype && arg.second == type;
    });
  }

  void formatArgument(unsigned argNo, llvm::StringRef modifier, llvm::StringRef argument,
                      llvm::SmallVectorImpl<char> &out, bool record) {
    Kind kind = info_.getArgKind(argNo);
    switch (kind) {
    case clang::DiagnosticsEngine::ak_std_string: {
      const std::string &s = info_.getArgStdStr(argNo);
      appendEscaped(s, out);
      recordString(s, record);
      break;
    }
    case clang::DiagnosticsEngine::ak_c_string: {
      const char *s = info_.getArgCStr(argNo);
      llvm::StringRef text = s ? llvm::StringRef(s) : llvm::StringRef("(null)");
      appendEscaped(text, out);
      recordString(text, record);
      break;
    }
    case clang::DiagnosticsEngine::ak_sint:
      formatInteger(uint64_t(info_.getArgSInt(argNo)), true, modifier, argument, out, record);
      break;
    case clang::DiagnosticsEngine::ak_uint:
      formatInteger(info_.getArgUInt(argNo), false, modifier, argument, out, record);
      break;
    case clang::DiagnosticsEngine::ak_identifierinfo: {
      const clang::IdentifierInfo *ii = info_.getArgIdentifier(argNo);
      llvm::StringRef name = ii ? ii->getName() : llvm::StringRef("(null)");
      out.push_back('\'');
      out.append(name.begin(), name.end());
      out.push_back('\'');
      recordString(name, record);
      break;
    }
    case clang::DiagnosticsEngine::ak_tokenkind: {
      auto tk = static_cast<clang::tok::TokenKind>(info_.getRawArg(argNo));
      llvm::SmallString<32> text;
      if (const char *s = clang::tok::getPunctuatorSpelling(tk))
        text = (llvm::Twine("'") + s + "'").str();
      else if (const char *s = clang::tok::getKeywordSpelling(tk))
        text = (llvm::Twine("'") + s + "'").str();
      else if (const char *s = clang::tok::getTokenName(tk))
        text = s;
      out.append(text.begin(), text.end());
      break;
    }
    case clang::DiagnosticsEngine::ak_qual: {
      std::string s = clang::Qualifiers::fromOpaqueValue(unsigned(info_.getRawArg(argNo))).getAsString();
      out.append(s.begin(), s.end());
      break;
    }
    case clang::DiagnosticsEngine::ak_nameddecl: {
      const auto *nd = reinterpret_cast<const clang::NamedDecl *>(info_.getRawArg(argNo));
      TRVX_CHECK(nd != nullptr);
      appendNamedDeclaration(nd, declarationStyle(nd, modifier, namesMemberAlone(info_.getID()), withTypes_), out);
      if (record && params_)
        params_->symbols.push_back(nd);
      break;
    }
    case clang::DiagnosticsEngine::ak_qualtype:
      // The front end adds no "aka" to a type this message named before.
      if (namesTypeAsWritten(info_.getID()))
        prevArgs_.push_back({kind, info_.getRawArg(argNo)});
      convertViaEngine(kind, info_.getRawArg(argNo), modifier, argument, out);
      if (namesTypeAsWritten(info_.getID()))
        prevArgs_.pop_back();
      if (record && params_)
        params_->types.push_back(clang::QualType::getFromOpaquePtr(
            reinterpret_cast<void *>(info_.getRawArg(argNo))));
      break;
    case clang::DiagnosticsEngine::ak_declarationname:
      // Printed by the front end in quotes; recorded as the name itself.
      convertViaEngine(kind, info_.getRawArg(argNo), modifier, argument, out);
      recordString(clang::DeclarationName::getFromOpaqueInteger(info_.getRawArg(argNo)).getAsString(), record);
      break;
    default:
      convertViaEngine(kind, info_.getRawArg(argNo), modifier, argument, out);
      break;
    }
    prevArgs_.push_back({kind, info_.getRawArg(argNo)});
  }

  void formatDiff(unsigned a, unsigned b, llvm::StringRef argument, llvm::SmallVectorImpl<char> &out,
                  bool record) {
    // "%diff{text $ and $|fallback}a,b": the text form with both types in place of '$'.
    const char *p = argument.begin(), *end = argument.end();
    const char *pipe = scanFormat(p, end, '|');
    const char *d1 = scanFormat(p, pipe, '$');
    const char *d2 = d1 == pipe ? pipe : scanFormat(d1 + 1, pipe, '$');
    bool typesOk = a < info_.getNumArgs() && b < info_.getNumArgs() &&
                   info_.getArgKind(a) == clang::DiagnosticsEngine::ak_qualtype &&
                   info_.getArgKind(b) == clang::DiagnosticsEngine::ak_qualtype;
    if (!typesOk || d1 == pipe || d2 == pipe) {
      if (pipe != end)
        format(pipe + 1, end, out, false);
      return;
    }
    format(p, d1, out, false);
    formatArgumentNoRecord(a, out);
    format(d1 + 1, d2, out, false);
    formatArgumentNoRecord(b, out);
    format(d2 + 1, pipe, out, false);
    if (record && params_) {
      params_->types.push_back(clang::QualType::getFromOpaquePtr(reinterpret_cast<void *>(info_.getRawArg(a))));
      params_->types.push_back(clang::QualType::getFromOpaquePtr(reinterpret_cast<void *>(info_.getRawArg(b))));
    }
  }

  void formatArgumentNoRecord(unsigned argNo, llvm::SmallVectorImpl<char> &out) {
    convertViaEngine(clang::DiagnosticsEngine::ak_qualtype, info_.getRawArg(argNo), "", "", out);
    prevArgs_.push_back({clang::DiagnosticsEngine::ak_qualtype, info_.getRawArg(argNo)});
  }

  const clang::Diagnostic &info_;
  bool withTypes_;
  bool stableText_;
  MessageParameters *params_;
  llvm::SmallVector<clang::DiagnosticsEngine::ArgumentValue, 8> prevArgs_;
  llvm::SmallVector<intptr_t, 4> qualTypeVals_;
  unsigned depth_ = 0; // of nested formatting (1: the description itself)
  llvm::SmallVector<std::pair<size_t, size_t>, 8> printedSpans_;
};

} // namespace

bool formatDiagnostic(const clang::Diagnostic &info, llvm::StringRef description,
                      bool withDeclarationTypes, MessageParameters *params,
                      llvm::SmallVectorImpl<char> &out) {
  // A bare "%0" with a string argument is that string.
  if (description == "%0" && info.getNumArgs() == 1 &&
      info.getArgKind(0) == clang::DiagnosticsEngine::ak_std_string) {
    const size_t base = out.size();
    appendEscaped(info.getArgStdStr(0), out);
    if (params)
      params->strings.push_back(info.getArgStdStr(0));
    return hasBlankRun(llvm::StringRef(out.data() + base, out.size() - base));
  }
  thread_local llvm::SmallString<2048> clean;
  removeAnnotations(description, clean);
  llvm::SmallString<2048> text(clean.str()); // nested formatting may not reuse the buffer
  return Formatter(info, withDeclarationTypes, params).formatWhole(text.begin(), text.end(), out, hasBlankRun(text));
}

namespace {

/// The key of a message's text among a unit's formatted messages: its id (whose description
/// stays the same all run long), the engine, whether value declarations are typed, and each
/// argument's kind and value, a string's bytes. A message formats alike for the same key
/// while the unit is walked, as its declarations and types print alike. False for a message
/// with an argument of another kind.
bool formattedMessageKey(const clang::Diagnostic &info, bool withDeclarationTypes, llvm::SmallVectorImpl<char> &key) {
  // The size is found first, so that the key is written in place with no test of its room.
  const unsigned id = info.getID();
  const clang::DiagnosticsEngine *engine = info.getDiags();
  size_t size = sizeof(id) + sizeof(engine) + 1;
  for (unsigned i = 0; i < info.getNumArgs(); ++i) {
    switch (info.getArgKind(i)) {
    case clang::DiagnosticsEngine::ak_std_string:
      size += 1 + sizeof(uint32_t) + info.getArgStdStr(i).size();
      break;
    case clang::DiagnosticsEngine::ak_c_string:
      size += 2 + sizeof(uint32_t) + (info.getArgCStr(i) ? std::strlen(info.getArgCStr(i)) : 0);
      break;
    case clang::DiagnosticsEngine::ak_sint:
    case clang::DiagnosticsEngine::ak_uint:
    case clang::DiagnosticsEngine::ak_identifierinfo:
    case clang::DiagnosticsEngine::ak_tokenkind:
    case clang::DiagnosticsEngine::ak_qual:
    case clang::DiagnosticsEngine::ak_nameddecl:
    case clang::DiagnosticsEngine::ak_qualtype:
    case clang::DiagnosticsEngine::ak_declarationname:
      size += 1 + sizeof(uint64_t);
      break;
    default:
      return false;
    }
  }
  key.resize_for_overwrite(size);
  char *at = key.data();
  auto put = [&](const void *bytes, size_t n) {
    std::memcpy(at, bytes, n);
    at += n;
  };
  auto putText = [&](llvm::StringRef text) {
    const uint32_t length = uint32_t(text.size());
    put(&length, sizeof(length));
    put(text.data(), text.size());
  };
  put(&id, sizeof(id));
  put(&engine, sizeof(engine));
  *at++ = withDeclarationTypes ? 1 : 0;
  for (unsigned i = 0; i < info.getNumArgs(); ++i) {
    const Kind kind = info.getArgKind(i);
    *at++ = char(kind);
    if (kind == clang::DiagnosticsEngine::ak_std_string) {
      putText(info.getArgStdStr(i));
    } else if (kind == clang::DiagnosticsEngine::ak_c_string) {
      const char *text = info.getArgCStr(i);
      *at++ = text ? 1 : 0;
      putText(text ? llvm::StringRef(text) : llvm::StringRef());
    } else {
      const uint64_t value = uint64_t(info.getRawArg(i));
      put(&value, sizeof(value));
    }
  }
  TRVX_CHECK(at == key.data() + key.size());
  return true;
}

} // namespace

bool formatMessage(const clang::Diagnostic &info, bool withDeclarationTypes, MessageParameters *params,
                   llvm::SmallVectorImpl<char> &out) {
  const unsigned id = info.getID();
  llvm::StringRef description = diagnosticTextOf(id);
  if (description.empty() && id < clang::diag::DIAG_UPPER_LIMIT)
    description = info.getDiags()->getDiagnosticIDs()->getDescription(id);
  // The description of an id is the same text all run long: it is stripped of its
  // annotations once per thread. The stripped texts never move, so formatting reads them
  // in place. Whether a stripped text holds two blanks in a row is found with it.
  struct Stripped {
    std::string text;
    bool blankRun = false;
  };
  thread_local std::vector<std::optional<Stripped>> stripped;
  if (id >= diagnosticIdLimit() || description == "%0")
    return formatDiagnostic(info, description, withDeclarationTypes, params, out);
  if (stripped.empty())
    stripped.resize(diagnosticIdLimit());
  std::optional<Stripped> &kept = stripped[id];
  if (!kept) {
    llvm::SmallString<2048> clean;
    removeAnnotations(description, clean);
    kept = Stripped{std::string(clean.str()), hasBlankRun(clean)};
  }
  const std::string &text = kept->text;
  const bool blankRun = kept->blankRun;
  // While a unit is walked, a message formatted before with the same arguments is read back
  // with what formatting recorded; so is a message of no location with no node of a tree
  // among its arguments, outside a walk too.
  thread_local llvm::SmallString<128> key;
  PrintedTexts *texts = unitPrintedTexts();
  llvm::StringMap<FormattedMessage> *messages = texts ? &texts->messages : nullptr;
  if (!messages && info.getLocation().isInvalid() && printsAlikeInEveryUnit(info)) {
    // Whole messages of no location whose arguments print alike in every unit, kept all
    // run long: the whole-program reports name the same calls and places over and over.
    thread_local llvm::StringMap<FormattedMessage> unlocatedMessages;
    messages = &unlocatedMessages;
  }
  if (!messages || !formattedMessageKey(info, withDeclarationTypes, key) ||
      (messages->size() >= kMaxFormattedMessages && !messages->count(key)))
    return Formatter(info, withDeclarationTypes, params, /*stableText=*/true)
        .formatWhole(text.data(), text.data() + text.size(), out, blankRun);
  auto [entry, added] = messages->try_emplace(key);
  FormattedMessage &formatted = entry->second;
  if (added) {
    MessageParameters recorded;
    llvm::SmallString<256> formattedText;
    formatted.mayHoldBlankRun = Formatter(info, withDeclarationTypes, &recorded, /*stableText=*/true)
                                    .formatWhole(text.data(), text.data() + text.size(), formattedText, blankRun);
    formatted.text.assign(formattedText.data(), formattedText.size());
    formatted.strings = std::move(recorded.strings);
    formatted.symbols = std::move(recorded.symbols);
    formatted.types = std::move(recorded.types);
  }
  out.append(formatted.text.begin(), formatted.text.end());
  if (params) {
    params->strings.insert(params->strings.end(), formatted.strings.begin(), formatted.strings.end());
    params->symbols.insert(params->symbols.end(), formatted.symbols.begin(), formatted.symbols.end());
    params->types.insert(params->types.end(), formatted.types.begin(), formatted.types.end());
  }
  return formatted.mayHoldBlankRun;
}

} // namespace tarvex
