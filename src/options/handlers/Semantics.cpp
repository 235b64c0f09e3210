// Function-semantics options: -sem, -function, -printf, -scanf, the conditional -cond, and the debugging options
// -parse-semantic-expression and -generate-semantics-latex.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "hooks/HookRaisers.h"
#include "options/LintGlobalContext.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/TextUtilities.h"
#include "options/OptionRegistry.h"
#include "semantics/CondExpression.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/Basic/CharInfo.h"
#include "llvm/ADT/StringRef.h"

#include <climits>

namespace tarvex {

namespace {

// Edits the semantic records that the registry of the current lint keeps per function, and runs
// conditional option lists. The -sem handler turns each argument after the function name into
// marks, argument flags or expressions on one record, while -function copies, resets or erases a
// record or one part of it. Edits that thread analysis has to agree to go through changeSemantics,
// which rolls a refused one back; -printf and -scanf write their one field directly. The -cond
// handler evaluates its expression and feeds the chosen list back to the option registry, which
// may reach -cond again.
SemanticsRegistry &registryInForce() { return currentLint().globalContext().semanticsRegistry; }

template <class T>
void reportSemError(const OptionInvocation &invocation, llvm::StringRef message,
                    llvm::StringRef subject, const T &token) {
  reportAt(invocation.location, diag::sem_opt_error) << message << subject << token;
}

/// A bare-name keyword of -sem: what it does and whether thread analysis validates it.
struct NameKeyword {
  const char *name;
  void (*apply)(FunctionSemantics &);
  // When true, using the keyword makes changeSemantics put the finished record to
  // validateSemantics; when false, the keyword alone does not cause that check.
  bool validated;
};

// The field's own name becomes the keyword through stringification, so renaming a listed field of
// FunctionSemantics also changes what must be written in -sem. Keywords that differ from their
// field, or do more than set one field to true, are full entries.
#define TRVX_MARK(field, validated) {#field, [](FunctionSemantics &s) { s.field = true; }, validated}
// Opposites clear each other: async_signal_safe drops async_signal_unsafe and the reverse, so the
// later argument wins. A plain signal_handler likewise clears exception_signal_handler, while the
// exception form sets both.
constexpr NameKeyword kNameKeywords[] = {
    TRVX_MARK(cleanup, false),
    TRVX_MARK(initializer, false),
    TRVX_MARK(pure, false),
    TRVX_MARK(r_no, true),
    TRVX_MARK(r_null, false),
    TRVX_MARK(dangerous, false),
    TRVX_MARK(no_specific_walk, false),
    {"nowalk", [](FunctionSemantics &s) { s.no_specific_walk = true; }, false},
    {"async_signal_safe",
     [](FunctionSemantics &s) { s.async_signal_safe = true, s.async_signal_unsafe = false; }, false},
    {"async_signal_unsafe",
     [](FunctionSemantics &s) { s.async_signal_unsafe = true, s.async_signal_safe = false; }, false},
    {"signal_handler",
     [](FunctionSemantics &s) { s.signal_handler = true, s.exception_signal_handler = false; }, true},
    {"exception_signal_handler",
     [](FunctionSemantics &s) { s.signal_handler = s.exception_signal_handler = true; }, true},
    {"locker_create", [](FunctionSemantics &s) { s.setLockerCreate(); }, true},
    {"locker_destroy", [](FunctionSemantics &s) { s.setLockerDestroy(); }, true},
    {"locker_owns", [](FunctionSemantics &s) { s.setLockerOwns(); }, true},
    TRVX_MARK(no_thread, true),
    TRVX_MARK(thread, true),
    TRVX_MARK(thread_mono, true),
    TRVX_MARK(thread_protected, true),
    TRVX_MARK(thread_lock, true),
    TRVX_MARK(thread_unlock, true),
    TRVX_MARK(thread_safe, true),
    TRVX_MARK(thread_unsafe, true),
    TRVX_MARK(thread_not, true),
};
#undef TRVX_MARK

/// Applies a bare-name keyword; false when the name is none.
bool applyNameKeyword(FunctionSemantics &s, const std::string &name, bool &validated) {
  for (const NameKeyword &keyword : kNameKeywords)
    if (name == keyword.name) {
      keyword.apply(s);
      // Or-ed rather than assigned, since one flag collects over all arguments of the option: pure
      // after thread must not cancel the check that thread asked for.
      validated |= keyword.validated;
      return true;
    }
  // Kind 0 is left out, unlike in the try-lock loop below; -function with part 0 is what sets the
  // kind back to 0.
  for (int32_t kind = 1; kind <= 24; ++kind)
    if (name == threadSemanticName(kind)) {
      s.threadSemanticKind = kind;
      validated = true;
      return true;
    }
  for (int32_t kind = 0; kind <= 6; ++kind)
    if (name == tryLockKindName(kind)) {
      s.tryLockKind = kind;
      validated = true;
      return true;
    }
  return false;
}

// The .def file expands to one test per flag; a flag whose keyword column is false never matches.
// The result 0 means no such keyword, which the caller uses directly as its condition.
uint64_t argumentFlagKeyword(const std::string &name) {
#define TRVX_ARGUMENT_FLAG(bit, flag, keyword)                                                     \
  if (keyword && name == #flag)                                                                    \
    return bit;
#include "semantics/ArgumentFlags.def"
#undef TRVX_ARGUMENT_FLAG
  return 0;
}

// Keywords whose call form takes names instead of an argument index, so applyCallKeyword skips the
// index check and the limit of one argument for them. All but thread_only also stand in the table
// of bare names.
bool isThreadNameKeyword(const std::string &name) {
  return name == "thread_unsafe" || name == "thread_only" || name == "thread_not" ||
         name == "thread" || name == "thread_mono";
}

/// The integer that an argument written as a literal, possibly signed, stands for.
std::optional<int64_t> literalValue(const sem::SemExpression &e) {
  if (e.getKind() == sem::NodeKind::IntegerLiteral)
    return static_cast<const sem::IntegerLiteral &>(e).value;
  // Signs may nest, so the operand is evaluated first, and one that is no literal makes the whole
  // result empty. Operator 2 passes the value through and 3 negates it: 5 under two negations
  // gives -5, then 5.
  if (e.getKind() == sem::NodeKind::Unary) {
    const auto &unary = static_cast<const sem::UnaryExpression &>(e);
    std::optional<int64_t> operand = literalValue(*unary.operand);
    if (operand && unary.op == 2)
      return operand;
    // INT64_MIN has no positive counterpart and negating it would overflow, so it becomes
    // INT64_MAX.
    if (operand && unary.op == 3)
      return *operand == INT64_MIN ? INT64_MAX : -*operand;
  }
  return std::nullopt;
}

const std::string *nameOf(const sem::SemExpression &e) {
  return e.getKind() == sem::NodeKind::Identifier
             ? &static_cast<const sem::IdentifierExpression &>(e).name
             : nullptr;
}

/// keyword(arguments...), a semantic argument of -sem written as a call.
void applyCallKeyword(FunctionSemantics &s, const sem::CallExpr &call, const std::string &text,
                      const OptionInvocation &invocation, bool &validated) {
  const std::string &keyword = call.callee->name;
  if (call.arguments.empty())
    return reportSemError(invocation, "missing argument for semantic", text, ")");
  bool threadNames = isThreadNameKeyword(keyword);
  if (!threadNames && call.arguments.size() > 1)
    return reportSemError(invocation, "too many arguments for semantic", text, ",");
  int32_t argument = 0;
  const sem::SemExpression &first = *call.arguments.front();
  // Index keywords accept a literal from 0 to INT32_MAX, or the name t, which leaves the argument
  // at 0. So printf(2) stores 2 and printf(-1) is refused. The index is checked before the
  // keyword, so an unknown keyword with a bad index is reported for the index alone.
  if (!threadNames) {
    const std::string *name = nameOf(first);
    if (std::optional<int64_t> value = literalValue(first)) {
      if (*value < 0 || *value > INT32_MAX)
        return reportSemError(invocation, "invalid argument index", keyword, *value);
      argument = int32_t(*value);
    } else if (!name || *name != "t")
      return reportSemError(invocation, "invalid argument expression", keyword, "(");
  }
  if (uint64_t bit = argumentFlagKeyword(keyword)) {
    s.addArgumentFlags(argument, bit);
    validated = true;
    return;
  }
  if (keyword == "printf" || keyword == "scanf" || keyword == "signal_register") {
    (keyword == "printf"  ? s.printfFormatArgument
     : keyword == "scanf" ? s.scanfFormatArgument
                          : s.signalRegisterArgument) = argument;
    return;
  }
  if (!threadNames)
    return reportSemError(invocation, "unrecognized argument semantic", keyword, keyword);
  // Set before the names are looked at, so the record is checked even when some of them are
  // rejected below.
  validated = true;
  if (keyword == "thread_unsafe") {
    // The record holds one group, hence exactly one plain name: thread_unsafe(a, b) and
    // thread_unsafe(3) are both refused and leave threadUnsafeGroup as it was.
    const std::string *group = call.arguments.size() == 1 ? nameOf(first) : nullptr;
    if (!group)
      return reportSemError(invocation, "expected single groupid name for thread_unsafe semantic",
                            keyword, keyword);
    s.threadUnsafeGroup = *group;
    return;
  }
  // A bad entry is reported and skipped while the others still apply. thread_only and thread_not
  // collect names in sets, but thread and thread_mono share the single threadName, where the last
  // valid name stays.
  for (const auto &each : call.arguments) {
    const std::string *name = nameOf(*each);
    if (!name) {
      reportSemError(invocation, "invalid thread name for " + keyword + " semantic", keyword, keyword);
      continue;
    }
    if (keyword == "thread_only")
      s.threadOnlyNames.insert(*name);
    else if (keyword == "thread_not")
      s.threadNotNames.insert(*name);
    else
      s.threadName = *name;
  }
  if (keyword == "thread_mono")
    s.thread_mono = true;
}

/// Applies `change` to the record of `name`, created when missing. When `change` returns
/// true (it applied something thread analysis checks) and that analysis refuses the result,
/// the registry is left exactly as it was: the record is set back, or removed again when this
/// change created it.
template <class Change>
void changeSemantics(SemanticsRegistry &registry, const std::string &name,
                     const OptionInvocation &option, Change change) {
  // Has to be asked before getOrCreateSemantics, which creates the record and would hide that it
  // was missing.
  bool existed = registry.hasSemanticsNamed(name);
  FunctionSemantics &target = registry.getOrCreateSemantics(name);
  const FunctionSemantics before = target;
  // When change returns false, validation is skipped and the edit stays; validateSemantics returns
  // true when it accepts the record.
  if (!change(target) || validateSemantics(name, target, option.text, &option.location))
    return;
  if (existed)
    target = before;
  else
    registry.eraseSemantics(name);
}

// Applies the arguments from left to right to one record. A bad one is reported and skipped, so in
// -sem(f, pure, nonsense, r_null) both pure and r_null take effect. The thread check comes after
// the last argument and judges the combination.
void applySemArguments(FunctionSemantics &s, OptionInvocation &invocation, bool &validated) {
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    const std::string &text = invocation.arguments[i];
    // A keyword written alone, the commonest argument (the host configuration gives a few
    // hundred), is what the parser would read as a name: it needs no parser.
    if (clang::isValidAsciiIdentifier(text) && applyNameKeyword(s, text, validated))
      continue;
    auto parser = createSemExpressionParser(text);
    sem::SemExpressionPtr root = parser->parseExpression(0);
    // A call whose only parser error is the unknown name may still be a keyword of
    // applyCallKeyword, so that one error is forgiven; a second or different one rejects the
    // argument. The test compares message text, so the wording must stay equal to the parser's.
    bool keywordCall = root->getKind() == sem::NodeKind::Call && parser->errors.size() == 1 &&
                       parser->errors.front().first == "unknown semantic name";
    if (parser->hadError && !keywordCall) {
      for (const auto &[message, token] : parser->errors)
        reportSemError(invocation, message, invocation.text, token);
      continue;
    }
    switch (root->getKind()) {
    case sem::NodeKind::Identifier: {
      const std::string &name = static_cast<sem::IdentifierExpression &>(*root).name;
      if (!applyNameKeyword(s, name, validated))
        reportSemError(invocation, "unrecognized name", name, name);
      break;
    }
    // The range is checked before the index is narrowed to int32_t. FormN leaves the record
    // unchanged; the other forms mark the argument with ArgPointer.
    case sem::NodeKind::ArgumentIdentifier: {
      const auto &argument = static_cast<sem::ArgumentSemanticIdentifier &>(*root);
      if (argument.index > INT32_MAX)
        reportSemError(invocation, "invalid argument index", argument.text, argument.text);
      else if (argument.form != sem::FormN)
        s.addArgumentFlags(int32_t(argument.index), ArgPointer);
      break;
    }
    case sem::NodeKind::Call:
      applyCallKeyword(s, static_cast<sem::CallExpr &>(*root), text, invocation, validated);
      break;
    // What remains is a whole expression, filed by whether it mentions the return value. Neither
    // branch sets validated, so an option made only of such expressions is not put to thread
    // analysis.
    default:
      if (referencesReturnValue(root.get()))
        s.setReturnExpression(std::move(root));
      else
        s.setFunctionWideExpression(std::move(root));
    }
  }
}

// With the function name alone, as in -sem(f), the whole record of f is erased; further arguments
// add to what is already there instead of starting afresh.
void semOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.arguments.empty())
    return;
  SemanticsRegistry &registry = registryInForce();
  const std::string function = invocation.arguments.front();
  if (invocation.arguments.size() == 1)
    return registry.eraseSemantics(function);
  changeSemantics(registry, function, invocation, [&](FunctionSemantics &s) {
    bool validated = false;
    applySemArguments(s, invocation, validated);
    return validated;
  });
}

/// The functions named after N get N as their printf (or scanf) format argument.
void formatOption(OptionInvocation &invocation, std::string matchedName) {
  if (invocation.arguments.empty())
    return;
  // getAsInteger returns true on failure, so text that is no decimal int32_t counts as 0. For
  // -printf(2, f, g) both f and g get printfFormatArgument 2, and a missing record is created.
  int32_t n = 0;
  if (llvm::StringRef(invocation.arguments.front()).getAsInteger(10, n))
    n = 0;
  SemanticsRegistry &registry = registryInForce();
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    FunctionSemantics &s = registry.getOrCreateSemantics(invocation.arguments[i]);
    (matchedName == "-printf" ? s.printfFormatArgument : s.scanfFormatArgument) = n;
  }
}
void printfOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  formatOption(invocation, "-printf");
}
void scanfOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  formatOption(invocation, "-scanf");
}

// The part of a record that a reference selects: f is Whole, f(0) FunctionWide, f(1) Argument,
// f(r) Return and f(t) Object.
enum class SemanticPart { Whole, Argument, Return, FunctionWide, Object };

struct FunctionReference {
  std::string name;
  SemanticPart part = SemanticPart::Whole;
  // Stays 0 for Object, the same index that applyCallKeyword uses for t.
  int32_t index = 0;
  bool valid = true;
};

FunctionReference parseFunctionReference(const std::string &text, const OptionInvocation &invocation) {
  FunctionReference reference;
  llvm::StringRef rest = llvm::StringRef(text).trim();
  size_t open = rest.find('(');
  reference.name = rest.substr(0, open).rtrim().str();
  if (open == llvm::StringRef::npos)
    return reference;
  llvm::StringRef inside = rest.substr(open + 1);
  bool closed = inside.consume_back(")");
  llvm::SmallVector<llvm::StringRef, 2> arguments;
  // Splitting empty text still gives one empty piece, so front() is valid for f() too, which then
  // fails the number test.
  inside.split(arguments, ',');
  llvm::StringRef argument = arguments.front().trim();
  int64_t index = -1;
  // An unclosed parenthesis or a second item passes over all three forms to the error below: f(1
  // and f(1,2) are both invalid.
  if (closed && arguments.size() == 1) {
    if (argument == "r") {
      reference.part = SemanticPart::Return;
      return reference;
    }
    if (argument == "t") {
      reference.part = SemanticPart::Object;
      return reference;
    }
    if (!argument.getAsInteger(10, index) && index >= 0 && index <= INT32_MAX) {
      reference.part = index == 0 ? SemanticPart::FunctionWide : SemanticPart::Argument;
      reference.index = int32_t(index);
      return reference;
    }
  }
  reference.valid = false;
  reportSubOptionError("invalid argument index", invocation.nameText, reference.name,
                       "argument index must be a non-negative integer, 'r', or 't'",
                       invocation.location);
  return reference;
}

void functionOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.arguments.empty())
    return;
  SemanticsRegistry &registry = registryInForce();
  FunctionReference source = parseFunctionReference(invocation.arguments.front(), invocation);
  if (!source.valid)
    return;
  // Returns true to changeSemantics whatever the change did, so edits made through it are
  // validated and undone when refused.
  auto checkedChange = [&](const std::string &name, auto change) {
    changeSemantics(registry, name, invocation, [&](FunctionSemantics &s) {
      change(s);
      return true;
    });
  };
  if (invocation.arguments.size() == 1) {
    // Without this test, getOrCreateSemantics below would create a record only to clear part of
    // it.
    if (!registry.hasSemanticsNamed(source.name))
      return;
    switch (source.part) {
    case SemanticPart::Whole:
      return registry.eraseSemantics(source.name);
    case SemanticPart::Return:
      return registry.getOrCreateSemantics(source.name).resetReturnSemantics();
    case SemanticPart::Argument:
    case SemanticPart::Object:
      return checkedChange(source.name, [&](FunctionSemantics &s) { s.clearArgumentFlags(source.index); });
    case SemanticPart::FunctionWide:
      return checkedChange(source.name, [](FunctionSemantics &s) {
        s.functionWideExpression.reset();
        s.functionKind = 0;
        s.threadSemanticKind = 0;
      });
    }
  }
  if (!registry.hasSemanticsNamed(source.name)) {
    reportAt(invocation.location, diag::no_prior_func_sem) << source.name << invocation.text;
    return;
  }
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    FunctionReference target = parseFunctionReference(invocation.arguments[i], invocation);
    if (!target.valid)
      continue;
    // A target without parentheses takes over the source's part and index: -function(f(1), g)
    // copies to argument 1 of g, and -function(f(1), g(2)) to argument 2. With plain f as the
    // source, g(2) is a mismatch and is skipped.
    if (invocation.arguments[i].find('(') == std::string::npos) {
      target.part = source.part;
      target.index = source.index;
    }
    if (target.part != source.part) {
      reportBadOption(invocation, "inconsistent semantic specifications; 'to' function argument "
                                  "must match 'from' function argument if provided");
      continue;
    }
    // Taken afresh for every target: creating a target may move nothing, but keeps it simple.
    const FunctionSemantics from = *registry.findSemanticsNamed(source.name);
    switch (source.part) {
    case SemanticPart::Whole:
      registry.getOrCreateSemantics(target.name) = from;
      break;
    case SemanticPart::Argument:
    case SemanticPart::Object:
      checkedChange(target.name, [&](FunctionSemantics &s) {
        s.setArgumentFlags(target.index, from.argumentFlags(source.index));
      });
      break;
    case SemanticPart::Return:
      checkedChange(target.name, [&](FunctionSemantics &s) { s.copyReturnSemantics(from); });
      break;
    case SemanticPart::FunctionWide:
      checkedChange(target.name, [&](FunctionSemantics &s) { s.copyFunctionWideExpression(from); });
      break;
    }
  }
}

/// Parses the argument and dumps its tree to standard error, after a line when it failed.
void parseSemanticExpressionOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.arguments.empty())
    return;
  auto parser = createSemExpressionParser(invocation.arguments.front());
  sem::SemExpressionPtr root = parser->parseExpression(0);
  llvm::raw_ostream &err = threadErrs();
  if (parser->hadError)
    err << "an error was encountered while parsing the provided expression\n";
  printSemTree(*root, /*compact=*/false, err);
  err.flush();
}

void generateSemanticsLatexOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.arguments.empty())
    return;
  std::string error;
  const std::string &file = invocation.arguments.front();
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << file << "writing semantics listing";
    return;
  }
  // A file named "-" is standard output: the messages before it go out first.
  threadOuts().flush();
  if (!registryInForce().writeSemanticsLatex(file, error))
    reportAt(invocation.location, diag::cannot_open_file) << file << error;
}

/// -cond options inside the option lists of -cond, at most.
constexpr unsigned kCondNestingLimit = 16;
// Counts the -cond lists now running on this thread. runHookOptionList can come back into
// condOption, and this counter is what bounds that recursion.
thread_local unsigned condNesting = 0;

/// -cond(expression, true-options [, false-options]): evaluates the expression and runs one
/// list; a list keeps the origin of the option, so a lint comment's list stays one.
void condOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  if (invocation.arguments.size() < 2)
    return;
  auto parser = createCondExpressionParser(invocation.arguments.front());
  cond::CondExpressionPtr root = parser->parseExpression(0);
  if (parser->hadError) {
    for (const auto &[message, token] : parser->errors)
      reportAt(invocation.location, diag::cond_error) << message + " at token " + token;
    return;
  }
  // With 16 lists already running, a 17th -cond is reported and dropped before its expression is
  // evaluated.
  if (condNesting >= kCondNestingLimit) {
    reportAt(invocation.location, diag::cond_error) << std::string("conditional options nested too deeply");
    return;
  }
  CondEvaluationContext context;
  // Messages raised during evaluation are placed at this option's location. They do not stop the
  // handler, which goes on with the value it gets back.
  context.report = [&](CondMessage message, const std::string &text) {
    reportAt(invocation.location,
             message == CondMessage::RegexError ? diag::regex_error : diag::cond_error)
        << text;
  };
  double value = evaluateCondExpression(context, *root);
  // A non-zero value picks the second argument. Zero picks the third, or an empty list when there
  // is none, so -cond(0, -e714) suppresses nothing.
  std::string chosen = value != 0 ? invocation.arguments[1]
                       : invocation.arguments.size() > 2 ? invocation.arguments[2]
                                                         : std::string();
  chosen = expandDollarReferences(chosen, context);
  ++condNesting;
  // The lists read the fields of a hook event and end at -accept or -reject; they keep
  // the origin of the option, so a lint comment's list stays one.
  runHookOptionList(registry, chosen, invocation.origin, invocation.location);
  --condNesting;
}

} // namespace

void registerSemanticsHandlers(OptionHandlerTable &table) {
  table.add("-sem", semOption);
  table.add("-function", functionOption);
  table.add("-printf", printfOption);
  table.add("-scanf", scanfOption);
  table.add("-cond", condOption);
  table.add("-parse-semantic-expression", parseSemanticExpressionOption);
  table.add("-generate-semantics-latex", generateSemanticsLatexOption);
}

} // namespace tarvex
