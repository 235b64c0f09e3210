/*
 * Keeps the registry of strong types, reads the options that fill it and does the arithmetic on
 * their dimensions. Flag texts become bit words, and type expressions go through parseTokens,
 * which registers names as it meets them and builds products; the option handlers then set flags
 * and link parents and index types. A base type is its own single factor, and products are stored
 * once for each reduced factor list, so types can be compared by address. linkStrongTypeParent
 * refuses loops, which the ancestor walks and the tree printing rely on.
 */
#include "strong/StrongTypes.h"
#include "strong/StrongTypeRevision.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "options/OptionMessages.h"
#include "semantics/TreePrinter.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <atomic>

namespace tarvex {

// --- the registry ------------------------------------------------------------------------------

namespace {
// Shared by all registries and threads: a change in one registry also ages answers kept for
// another, which only costs a recomputation. Relaxed order suffices for the number itself, but it
// does not publish registry data to other threads.
std::atomic<uint64_t> revision{0};
} // namespace

void noteStrongTypesChanged() { revision.fetch_add(1, std::memory_order_relaxed); }
uint64_t strongTypesRevision() { return revision.load(std::memory_order_relaxed); }

StrongTypes::StrongTypes(const StrongTypes &other) { *this = other; }

StrongTypes &StrongTypes::operator=(const StrongTypes &other) {
  // The clearing below would destroy the source of a self-assignment.
  if (this == &other)
    return *this;
  noteStrongTypesChanged();
  types_.clear();
  products_.clear();
  // These entries are not taken over from the source; registerStrongTypedef adds them as typedefs
  // are met.
  enumerations.clear();
  defaultFlags = other.defaultFlags;
  // Types point at each other, so all of them are copied first and the pointers translated
  // afterwards. The map leads from each source type to its copy, and at() fails for a pointer to a
  // type the source registry does not own.
  std::map<const StrongType *, StrongType *> copies;
  for (const auto &[name, type] : other.types_)
    copies[type.get()] = (types_[name] = std::make_unique<StrongType>(*type)).get();
  std::vector<StrongType *> products;
  // Products wait outside their map because the dimension is the key, and it still points at the
  // source's types until remap has run.
  for (const auto &[dimension, type] : other.products_) {
    products.push_back(new StrongType(*type));
    copies[type.get()] = products.back();
  }
  auto mapped = [&](StrongType *type) -> StrongType * { return type ? copies.at(type) : nullptr; };
  auto remap = [&](StrongType &type) {
    for (StrongFactor &factor : type.dimension)
      factor.first = mapped(factor.first);
    for (StrongType *&child : type.children)
      child = mapped(child);
    type.indexType = mapped(type.indexType);
    type.parent = mapped(type.parent);
  };
  for (auto &[name, type] : types_)
    remap(*type);
  for (StrongType *product : products) {
    remap(*product);
    products_[product->dimension].reset(product);
  }
  booleanType = mapped(other.booleanType);
  return *this;
}

// A new base type gets itself as its only factor, so Meter has the dimension {Meter, 1}; name()
// tells a base from a product by this. References stay valid when more types are added, since the
// map holds owning pointers. Creation does not bump the revision.
StrongType &StrongTypes::getOrCreate(llvm::StringRef name) {
  std::unique_ptr<StrongType> &slot = types_[name.str()];
  if (!slot) {
    slot = std::make_unique<StrongType>();
    slot->setName(name.str());
    slot->dimension.emplace_back(slot.get(), 1);
  }
  return *slot;
}

// The dimension must be in the reduced form that productOf makes, sorted by name without repeated
// bases or zero exponents, or equal products would get separate types. The argument compound
// counts only when the product is first created; without it the flags stay unset.
StrongType &StrongTypes::getOrCreateProduct(std::vector<StrongFactor> dimension, bool compound) {
  std::unique_ptr<StrongType> &slot = products_[dimension];
  if (!slot) {
    slot = std::make_unique<StrongType>();
    slot->dimension = std::move(dimension);
    if (compound)
      slot->flags = defaultFlags | StrongFlag::Compound;
  }
  return *slot;
}

std::vector<const StrongType *> StrongTypes::typesByName() const {
  std::vector<const StrongType *> all;
  for (const auto &[name, type] : types_)
    all.push_back(type.get());
  if (products_.empty())
    return all;
  for (const auto &[dimension, type] : products_)
    all.push_back(type.get());
  // Products were appended behind the named types, so the mixed list has to be sorted as a whole.
  std::stable_sort(all.begin(), all.end(),
                   [](const StrongType *a, const StrongType *b) { return a->name() < b->name(); });
  return all;
}

StrongType *StrongTypes::find(llvm::StringRef name) const {
  auto it = types_.find(name.str());
  return it == types_.end() ? nullptr : it->second.get();
}

// Default flags, set by a strong option without types, make every name strong, registered or not.
bool StrongTypes::isStrongTypeName(llvm::StringRef name) const {
  return !strongFlagLetters(defaultFlags).empty() || find(name) != nullptr;
}

StrongTypes &strongTypes() { return currentLint().globalContext().strongTypes; }

// --- flag words ----------------------------------------------------------------------------------

namespace {

struct Letter {
  char letter;
  uint32_t bits;
};
// A letter's bits depend on where it stands: c after A concerns assigned constants, c after J
// joined constants, and c on its own sets both.
constexpr Letter kAssignLetters[] = {{'a', StrongFlag::AssignAssignment},
                                     {'c', StrongFlag::AssignConstant},
                                     {'i', StrongFlag::AssignInit},
                                     {'p', StrongFlag::AssignCall},
                                     {'r', StrongFlag::AssignReturn},
                                     {'z', StrongFlag::AssignZero}};
constexpr Letter kJoinLetters[] = {{'-', StrongFlag::NonDimensional},
                                   {'a', StrongFlag::NonDimensional},
                                   {'c', StrongFlag::JoinConstant},
                                   {'d', StrongFlag::Dimensional},
                                   {'e', StrongFlag::JoinEquality},
                                   {'m', StrongFlag::JoinMultiplicative},
                                   {'n', StrongFlag::Neutral},
                                   {'o', StrongFlag::JoinAdditive},
                                   {'r', StrongFlag::JoinRelational},
                                   {'z', StrongFlag::JoinZero}};
constexpr Letter kAloneLetters[] = {{'@', StrongFlag::Compound},
                                    {'B', StrongFlag::BooleanChecked},
                                    {'C', StrongFlag::AssignConstant | StrongFlag::JoinConstant},
                                    {'c', StrongFlag::AssignConstant | StrongFlag::JoinConstant},
                                    {'X', StrongFlag::Extract},
                                    {'b', StrongFlag::BooleanUnchecked},
                                    {'f', StrongFlag::OneBitNotBoolean},
                                    {'l', StrongFlag::Library}};

template <size_t N> const Letter *findLetter(const Letter (&table)[N], char c) {
  for (const Letter &letter : table)
    if (letter.letter == c)
      return &letter;
  return nullptr;
}

/// The letters of the word in bit order (the letter written for each bit).
constexpr char kBitLetters[] = "AirpaczXJermdnaoczBblf@";

} // namespace

// A and J each open a run of modifiers, other letters stand alone. AczJmB reads as A with c and z,
// then J with m, then B.
uint32_t parseStrongFlags(llvm::StringRef text, const UniversalLocation &where) {
  uint32_t word = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i++];
    if (c == 'A' || c == 'J') {
      word |= c == 'A' ? StrongFlag::Assign : StrongFlag::Join;
      while (i < text.size()) {
        const Letter *sub = c == 'A' ? findLetter(kAssignLetters, text[i])
                                     : findLetter(kJoinLetters, text[i]);
        // The character that ends a run is not consumed, so the outer loop reads it as a flag of
        // its own.
        if (!sub)
          break;
        word |= sub->bits;
        ++i;
      }
      continue;
    }
    if (const Letter *alone = findLetter(kAloneLetters, c)) {
      word |= alone->bits;
      continue;
    }
    // The bad character is reported and skipped, and the rest of the text still takes effect.
    reportBadOption(where, text, std::string("'") + c + "' is not a valid strong flag");
  }
  constexpr uint32_t d = StrongFlag::Dimensional, n = StrongFlag::Neutral,
                     a = StrongFlag::NonDimensional;
  // d gives way when exactly one of n and a accompanies it, so Jdn ends as n alone. With all three
  // present d stays, and the check below reports the conflict but leaves the bits in the word.
  if ((word & d) && (((word & n) != 0) != ((word & a) != 0)))
    word &= ~d;
  if (((word & d) != 0) + ((word & n) != 0) + ((word & a) != 0) > 1) {
    std::string present;
    for (auto [bitValue, letter] : {std::pair{d, 'd'}, std::pair{n, 'n'}, std::pair{a, 'a'}})
      if (word & bitValue)
        present += letter;
    reportBadOption(where, text,
                    "a strong type cannot have multiple dimensionalities; choose one of '" +
                        present + "' for your 'J' flag");
  }
  // A Join word does not leave without a dimensionality: it gets d under the flag dd and a
  // otherwise.
  if ((word & StrongFlag::Join) && !(word & (d | n | a)))
    word |= currentContext().isOn(Flag::dd) ? d : a;
  constexpr uint32_t booleans = StrongFlag::BooleanChecked | StrongFlag::BooleanUnchecked;
  // The registry is asked before the option's own type is set, so an earlier Boolean type keeps
  // its place and the new claim loses its letters.
  if ((word & booleans) && strongTypes().booleanType) {
    reportBadOption(where, text,
                    "only one type may be designated as the boolean type, create a type "
                    "hierarchy with the -parent option if you need to relate multiple boolean "
                    "types together");
    word &= ~booleans;
  }
  return word;
}

std::string strongFlagLetters(uint32_t flags) {
  std::string letters;
  // The bound equals the number of letters in kBitLetters. A new flag needs both extended, with
  // its letter at the position of its bit.
  for (unsigned bitIndex = 0; bitIndex < 23; ++bitIndex)
    if (flags & (1u << bitIndex))
      letters += kBitLetters[bitIndex];
  return letters;
}

uint8_t parseStrongIndexFlags(llvm::StringRef text, const UniversalLocation &where) {
  uint8_t flags = 0;
  for (char c : text) {
    // Both letters set the same bit, so printStrongOptions writes a d back as c.
    if (c == 'c' || c == 'd')
      flags |= 0x01;
    else
      reportBadOption(where, text, std::string("'") + c + "' is not a valid strong index flag");
  }
  return flags;
}

// --- hierarchy -----------------------------------------------------------------------------------

bool isStrongAncestor(const StrongType *ancestor, const StrongType *of) {
  // The walk begins at the parent, so a type is not its own ancestor, and a null on either side
  // gives false.
  for (const StrongType *p = of ? of->parent : nullptr; p; p = p->parent)
    if (p == ancestor)
      return true;
  return false;
}

bool isStrongSubtypeOf(const StrongType *a, const StrongType *b) {
  // Two nulls count as equal too, so a caller that wants a real strong type has to test for null
  // itself.
  if (a == b)
    return true;
  if (!a || !b)
    return false;
  if (isStrongAncestor(b, a))
    return true;
  // Under hd a base also passes for its descendant, as when Length is given where its child Meter
  // is wanted. strictLink describes the link from t to its parent, so the climb from b stops at
  // the first strict link.
  if (currentContext().isOn(Flag::hd))
    for (const StrongType *t = b; t->parent && !t->strictLink;) {
      t = t->parent;
      if (t == a)
        return true;
    }
  return false;
}

void linkStrongTypeParent(StrongType &child, StrongType &parent, bool strict,
                          const UniversalLocation &where) {
  noteStrongTypesChanged();
  StrongTypes &registry = strongTypes();
  StrongType *current = &child;
  // Climbs past compound parents and attaches the new parent above them. If Velocity stands for
  // Meter/Sec, putting it under Speed makes Meter/Sec the child of Speed; replacing the parent of
  // Velocity instead would lose its meaning, which addFactors reads from that link.
  while (current->parent && current->parent != &parent &&
         (registry.effectiveFlags(*current->parent) & StrongFlag::Compound))
    current = current->parent;
  if (current->parent == &parent)
    return;
  // The old link is cut before the loop test, so a refused loop leaves the type without a parent.
  if (StrongType *old = current->parent) {
    reportAt(where, diag::strong_parent_index_reassign)
        << 0 << current->name() << old->name() << parent.name();
    llvm::erase(old->children, current);
    current->parent = nullptr;
  }
  // A type under itself or under its own descendant would make the walks along parent endless.
  if (current == &parent || isStrongAncestor(current, &parent)) {
    reportAt(where, diag::strong_type_loop) << current->name() << parent.name();
    return;
  }
  current->parent = &parent;
  current->strictLink = strict;
  parent.children.push_back(current);
}

void linkStrongIndexType(StrongType &type, StrongType &indexType, uint8_t indexFlags,
                         const UniversalLocation &where) {
  noteStrongTypesChanged();
  // Naming the same index type again changes nothing, not even the index flags.
  if (type.indexType == &indexType)
    return;
  if (type.indexType)
    reportAt(where, diag::strong_parent_index_reassign)
        << 1 << type.name() << type.indexType->name() << indexType.name();
  type.indexType = &indexType;
  type.indexFlags = indexFlags;
}

// --- dimensional algebra -------------------------------------------------------------------------

namespace {

bool compareStrongTypeNames(const StrongType *a, const StrongType *b) {
  return a->name() < b->name();
}

/// The factors with positive exponents (`sign` 1) or negative ones (-1), each base as often
/// as its exponent says, joined by '*'; `count` receives how many there are.
std::string joinFactorNames(const std::vector<StrongFactor> &dimension, int sign, size_t &count) {
  std::string text;
  count = 0;
  for (const auto &[base, exponent] : dimension)
    for (int i = 0; i < exponent * sign; ++i, ++count) {
      if (!text.empty())
        text += "*";
      text += base->name();
    }
  return text;
}

// Writes a form that parseTokens can read back: {Meter 1, Sec -2} gives Meter/(Sec*Sec), {Sec -1}
// gives 1/Sec, and a lone numerator gets no parentheses.
std::string dimensionName(const std::vector<StrongFactor> &dimension) {
  size_t up = 0, down = 0;
  std::string numerator = joinFactorNames(dimension, 1, up);
  std::string denominator = joinFactorNames(dimension, -1, down);
  auto part = [](const std::string &text, size_t count) {
    return count > 1 ? "(" + text + ")" : text;
  };
  if (down == 0)
    return numerator;
  if (up == 0)
    return "1/" + part(denominator, down);
  return part(numerator, up) + "/" + part(denominator, down);
}

/// The factors of a type raised to `power` (1 or -1), with a factor whose parent is a
/// compound standing for that compound's factors; `up` and `down` count the factors that
/// multiply and divide, before any cancels.
void addFactors(const StrongType &type, int power, std::vector<StrongFactor> &out, size_t &up,
                size_t &down) {
  StrongTypes &registry = strongTypes();
  // With Velocity standing for {Meter 1, Sec -1}, a factor Velocity of exponent 2 and a power of
  // -1 yield Meter -2 and Sec 2, adding 2 to both counts. Only the direct parent is expanded.
  for (const auto &[base, exponent] : type.dimension) {
    StrongType *alias = base->parent;
    const bool expand = alias && (registry.effectiveFlags(*alias) & StrongFlag::Compound);
    for (const auto &[factor, times] : expand ? alias->dimension : std::vector<StrongFactor>{{base, 1}}) {
      int e = times * exponent * power;
      out.emplace_back(factor, e);
      (e > 0 ? up : down) += size_t(e > 0 ? e : -e);
    }
  }
}

// Reduces the factors and returns null if everything cancels, which means a dimensionless result
// rather than an error.
StrongType *productOf(std::vector<StrongFactor> factors, size_t up, size_t down) {
  // Each base once, by name, without the ones that cancel.
  std::stable_sort(factors.begin(), factors.end(),
                   [](const StrongFactor &a, const StrongFactor &b) {
                     return compareStrongTypeNames(a.first, b.first);
                   });
  std::vector<StrongFactor> dimension;
  for (const StrongFactor &factor : factors) {
    // Merging looks only at the last entry, which works because the sort has put equal bases next
    // to each other. A base whose exponent reaches 0 is removed at once.
    if (!dimension.empty() && dimension.back().first == factor.first)
      dimension.back().second += factor.second;
    else
      dimension.push_back(factor);
    if (dimension.back().second == 0)
      dimension.pop_back();
  }
  if (dimension.empty())
    return nullptr;
  // One base to the power 1 is the registered base itself, so Meter*Sec/Sec gives back Meter and
  // not a product of one factor.
  if (dimension.size() == 1 && dimension.front().second == 1)
    return dimension.front().first;
  return &strongTypes().getOrCreateProduct(std::move(dimension), up >= 2 || down > 0);
}

StrongType *combineFactors(const StrongType &a, const StrongType &b, int power) {
  std::vector<StrongFactor> factors;
  size_t up = 0, down = 0;
  addFactors(a, 1, factors, up, down);
  addFactors(b, power, factors, up, down);
  return productOf(std::move(factors), up, down);
}

} // namespace

const std::string &StrongType::name() const {
  // A product's name is built on first use and kept. A base without a name has to be excluded,
  // since dimensionName would ask the same type for its name again without end.
  if (name_.empty() && !(dimension.size() == 1 && dimension.front().first == this))
    name_ = dimensionName(dimension);
  return name_;
}

StrongType *multiplyStrongTypes(StrongType &a, StrongType &b) { return combineFactors(a, b, 1); }

StrongType *divideStrongTypes(StrongType &a, StrongType &b) { return combineFactors(a, b, -1); }

// Turns Sec into 1/Sec and Meter/Sec into Sec/Meter, by adding the factors with the power -1.
StrongType *invertStrongType(StrongType &a) {
  std::vector<StrongFactor> factors;
  size_t up = 0, down = 0;
  addFactors(a, -1, factors, up, down);
  return productOf(std::move(factors), up, down);
}

bool isDimensionalStrongType(const StrongType *type) {
  return strongTypes().has(type, StrongFlag::Dimensional | StrongFlag::Compound);
}

// Looks for a declared type that converts source to target. Multiplying by target/source or
// dividing by source/target both give the target, so a child of the inverse is returned with false
// and a child of the quotient with true. The inverse is tried first, and only the first child of
// each is considered. Types of equal dimension have no quotient and get no suggestion.
StrongFactorSuggestion suggestStrongFactor(StrongType &source, StrongType &target) {
  StrongType *quotient = divideStrongTypes(source, target);
  if (!quotient)
    return {};
  StrongType *inverse = invertStrongType(*quotient);
  if (inverse && !inverse->children.empty() && inverse->children.front()->declaredByOption)
    return {inverse->children.front(), false};
  if (!quotient->children.empty() && quotient->children.front()->declaredByOption)
    return {quotient->children.front(), true};
  return {};
}

namespace {

constexpr llvm::StringLiteral kBlanks = " \t\r\n\f\v";

enum class TokenKind { Open, Close, Multiply, Divide, Name };
struct StrongToken {
  TokenKind kind;
  // Null for operators and parentheses, and also for the name 1, the dimensionless operand.
  StrongType *type = nullptr;
};

// Takes one token off the front of the text, which must not be empty or begin with a blank. A name
// is registered as soon as it is read, so it stays in the registry even if the rest fails to
// parse.
StrongToken nextStrongToken(llvm::StringRef &text) {
  switch (text.front()) {
  case '(': text = text.drop_front(); return {TokenKind::Open};
  case ')': text = text.drop_front(); return {TokenKind::Close};
  case '*': text = text.drop_front(); return {TokenKind::Multiply};
  case '/': text = text.drop_front(); return {TokenKind::Divide};
  default: break;
  }
  size_t end = text.find_first_of(" ()*/");
  llvm::StringRef name = text.substr(0, end);
  text = text.substr(name.size());
  if (name == "1")
    return {TokenKind::Name, nullptr};
  return {TokenKind::Name, &strongTypes().getOrCreate(name)};
}

/// The shunting-yard parse; an error text or the result.
std::string parseTokens(llvm::StringRef text, StrongType *&result) {
  // output collects the postfix order: Meter/(Sec*Sec) becomes Meter Sec Sec * /, which the second
  // half evaluates on a stack of values.
  std::vector<StrongToken> operators, output;
  for (;;) {
    text = text.trim(kBlanks);
    if (text.empty())
      break;
    StrongToken token = nextStrongToken(text);
    switch (token.kind) {
    case TokenKind::Open:
      operators.push_back(token);
      break;
    case TokenKind::Close:
      for (;;) {
        if (operators.empty())
          return "unmatched right parenthesis";
        StrongToken top = operators.back();
        operators.pop_back();
        if (top.kind == TokenKind::Open)
          break;
        output.push_back(top);
      }
      break;
    case TokenKind::Multiply:
    case TokenKind::Divide:
      // Both operators rank the same, so popping the earlier one first groups from the left: a/b*c
      // means (a/b)*c. An open parenthesis stops the popping.
      while (!operators.empty() && (operators.back().kind == TokenKind::Multiply ||
                                    operators.back().kind == TokenKind::Divide)) {
        output.push_back(operators.back());
        operators.pop_back();
      }
      operators.push_back(token);
      break;
    case TokenKind::Name:
      output.push_back(token);
      break;
    }
  }
  while (!operators.empty()) {
    if (operators.back().kind == TokenKind::Open)
      return "unmatched left parenthesis";
    output.push_back(operators.back());
    operators.pop_back();
  }
  if (output.empty())
    return "vacuous expression";
  std::vector<StrongType *> values;
  for (const StrongToken &token : output) {
    if (token.kind == TokenKind::Name) {
      values.push_back(token.type);
      continue;
    }
    bool divide = token.kind == TokenKind::Divide;
    if (values.size() < 2)
      return std::string("missing operand for operator ") + (divide ? "/" : "*");
    // The right operand was pushed last and comes off first; swapping the two would invert every
    // quotient.
    StrongType *right = values.back();
    values.pop_back();
    StrongType *left = values.back();
    values.pop_back();
    // A null operand counts as 1. It leaves the other side as it is, except that 1/Sec has to
    // invert Sec, and two nulls stay null.
    StrongType *value = nullptr;
    if (left && right)
      value = divide ? divideStrongTypes(*left, *right) : multiplyStrongTypes(*left, *right);
    else if (left)
      value = left;
    else if (right)
      value = divide ? invertStrongType(*right) : right;
    values.push_back(value);
  }
  // Names side by side, as in Meter Sec, leave more than one value behind.
  if (values.size() > 1)
    return "consecutive names with no intervening operator";
  if (values.empty())
    return "vacuous expression";
  result = values.front();
  return std::string();
}

} // namespace

// Null is a valid result, for a dimensionless text such as Meter/Meter. A failed parse returns the
// shared type PARSE_ERROR instead, so callers that skip nulls still go on with it.
StrongType *parseStrongTypeExpression(llvm::StringRef text, const UniversalLocation &where) {
  llvm::StringRef trimmed = text.trim(kBlanks);
  StrongType *result = nullptr;
  std::string error = parseTokens(trimmed, result);
  if (error.empty())
    return result;
  reportAt(where, diag::strong_parse_error) << trimmed << error;
  return &strongTypes().getOrCreate("PARSE_ERROR");
}

// --- options -------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kBooleanLetters = StrongFlag::BooleanChecked | StrongFlag::BooleanUnchecked;

/// The word of an option, keeping the type's own compound mark.
void imbue(StrongType &type, uint32_t word) {
  noteStrongTypesChanged();
  // The mark has to survive new flags, because linkStrongTypeParent and addFactors recognise
  // compounds by the effective flags. A type whose flags were not yet set takes the word whole,
  // including an @ written in the option.
  uint32_t mark = type.flags ? (*type.flags & StrongFlag::Compound) : 0;
  type.flags = type.flags ? ((word & ~StrongFlag::Compound) | mark) : word;
  type.declaredByOption = true;
}

} // namespace

void handleStrongOption(llvm::StringRef flags, const std::vector<std::string> &items,
                        const UniversalLocation &where) {
  noteStrongTypesChanged();
  StrongTypes &registry = strongTypes();
  uint32_t word = parseStrongFlags(flags, where);
  // These messages do not stop the option: the types are still processed, and the default still
  // loses the Boolean letters below.
  if (word & kBooleanLetters) {
    if (items.empty())
      reportAt(where, diag::suspicious_option) << flags << "the default strong type cannot be boolean";
    else if (items.size() >= 2)
      reportAt(where, diag::suspicious_option)
          << flags << "only one strong type should be provided when using a boolean flag";
  }
  for (const std::string &item : items) {
    size_t equals = item.find('=');
    if (equals == std::string::npos) {
      StrongType *type = parseStrongTypeExpression(item, where);
      // A dimensionless item is skipped before the Boolean letters are used up, so the next single
      // type can still receive them.
      if (!type)
        continue;
      imbue(*type, word);
      if (word & kBooleanLetters)
        registry.booleanType = type;
      // Later items must not become the Boolean type as well, so the first one takes the letters
      // out of the word.
      word &= ~kBooleanLetters;
      continue;
    }
    // Velocity=Meter/Sec makes the product the parent of Velocity, and through that link
    // addFactors later replaces Velocity by Meter and 1/Sec.
    std::string leftText = item.substr(0, equals), rightText = item.substr(equals + 1);
    StrongType *alias = parseStrongTypeExpression(leftText, where);
    StrongType *meaning = parseStrongTypeExpression(rightText, where);
    // Both sides are parsed before this test, so one item can draw a message for each side.
    for (auto [side, text] : {std::pair{alias, &leftText}, std::pair{meaning, &rightText}})
      if (!side)
        reportAt(where, diag::strong_parse_error) << *text << "result is dimensionless";
    if (!alias || !meaning)
      continue;
    linkStrongTypeParent(*alias, *meaning, false, where);
    uint32_t pairWord = word & ~kBooleanLetters;
    imbue(*alias, pairWord);
    imbue(*meaning, pairWord);
  }
  // Without types the word becomes the default, and isStrongTypeName then accepts every name if
  // the word has any letter.
  if (items.empty())
    registry.defaultFlags = word & ~kBooleanLetters;
}

void handleIndexOption(llvm::StringRef flags, llvm::StringRef indexText,
                       const std::vector<std::string> &types, const UniversalLocation &where) {
  noteStrongTypesChanged();
  uint8_t indexFlags = parseStrongIndexFlags(flags, where);
  StrongType *index = parseStrongTypeExpression(indexText, where);
  // A dimensionless index ends the option before any of the listed types is parsed, so their names
  // are not registered either.
  if (!index)
    return;
  index->declaredByOption = true;
  for (const std::string &text : types)
    if (StrongType *type = parseStrongTypeExpression(text, where)) {
      // Index options leave the flags of a type alone and only mark it as declared, so imbue is
      // not used.
      type->declaredByOption = true;
      linkStrongIndexType(*type, *index, indexFlags, where);
    }
}

void linkStrongTypeHierarchy(llvm::StringRef parentText, const std::vector<std::string> &children,
                             bool strict, const UniversalLocation &where) {
  noteStrongTypesChanged();
  StrongType *parent = parseStrongTypeExpression(parentText, where);
  if (!parent)
    return;
  parent->declaredByOption = true;
  for (const std::string &text : children)
    if (StrongType *child = parseStrongTypeExpression(text, where)) {
      // The mark, and not the link alone, is what allows suggestStrongFactor to offer a type as a
      // factor.
      child->declaredByOption = true;
      linkStrongTypeParent(*child, *parent, strict, where);
    }
}

std::string printStrongOptions() {
  const StrongTypes &registry = strongTypes();
  std::string text = "/* Strong options */\n";
  // The list includes products under their computed names, so each link printed below refers to a
  // name that the type expression parser can read.
  for (const StrongType *type : registry.typesByName()) {
    const std::string &name = type->name();
    text += "-strong(" + strongFlagLetters(registry.effectiveFlags(*type)) + ", " + name + ")\n";
    if (type->parent)
      text += std::string(type->strictLink ? "-father" : "-parent") + "(" + type->parent->name() +
              ", " + name + ")\n";
    if (type->indexType)
      text += std::string("-index(") + ((type->indexFlags & 0x01) ? "c" : "") + ", " +
              type->indexType->name() + ", " + name + ")\n";
  }
  std::string defaults = strongFlagLetters(registry.defaultFlags);
  if (!defaults.empty())
    text += "-strong(" + defaults + ")\n";
  return text;
}

namespace {

// Prints the type and then its children one level deeper. Each pushLevel needs its popLevel, or
// the following siblings would be printed at the wrong depth.
void printStrongType(TreePrinter &printer, const StrongType &type, bool isLast) {
  printer.beginNode(isLast) << type.name() << "\n";
  printer.pushLevel();
  for (size_t i = 0; i < type.children.size(); ++i)
    printStrongType(printer, *type.children[i], i + 1 == type.children.size());
  printer.popLevel();
}

} // namespace

std::string writeStrongTypeHierarchy(bool compact) {
  std::string text;
  llvm::raw_string_ostream out(text);
  TreePrinter printer(compact, out);
  for (const StrongType *type : strongTypes().typesByName()) {
    // A type with a parent is printed beneath it, so starting from the roots alone shows each type
    // once.
    if (type->parent)
      continue;
    // Every root is a tree of its own and therefore the last node at its level.
    printStrongType(printer, *type, true);
    if (!compact)
      out << "\n";
  }
  // The stream may still hold characters back, so it is flushed before the string is returned.
  out.flush();
  return text;
}

} // namespace tarvex
