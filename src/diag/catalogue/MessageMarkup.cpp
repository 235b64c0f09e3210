// Placeholders and parameter-kind annotations of message texts turned into readable
// words for documentation and message lists.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "diag/catalogue/Catalogue.h"

#include "core/InternalError.h"

#include <pcre2.h>

#include <memory>

namespace tarvex {
namespace {

struct CompiledPattern {
  pcre2_code *code = nullptr;
  ~CompiledPattern() { pcre2_code_free(code); }
};

/// Replaces every non-overlapping match of `pattern` in `subject`, left to right; "$1"
/// and "$2" in `replacement` are the capture groups, every other character is literal.
std::string substituteAll(const CompiledPattern &pattern, const std::string &subject,
                          const std::string &replacement) {
  std::string out(subject.size() * 3 + 30, '\0');
  for (;;) {
    PCRE2_SIZE length = out.size();
    int rc = pcre2_substitute(
        pattern.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
        reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
        reinterpret_cast<PCRE2_UCHAR *>(out.data()), &length);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      out.resize(std::max<size_t>(length, out.size() * 2));
      continue;
    }
    TRVX_CHECK(rc >= 0); // the patterns are fixed and valid
    out.resize(length);
    return out;
  }
}

struct Step {
  const char *pattern;
  // Replacement in markdown and LaTeX form.
  const char *markdown;
  const char *latex;
};

// The emphasised capture: leading blanks captured inside the annotation, then the kind.
#define TRVX_EMPH_CAPTURE "$1__$2__", "$1\\emphZWLB$2ZWRB"
#define TRVX_EMPH_WORD(w) "__" w "__", "\\emphZWLB" w "ZWRB"

// Run three times in a row: each pass resolves one more level of nested braces.
const Step kPassSteps[] = {
    {"%diff{[^{}]*?}\\d,\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%plural{[^{}]*}\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%\\D?\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%\\D\\D?\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%select{[^{}]*?}\\d\\s*\\$\\(\\)\\$", "", ""},
    {"%diff{[^{}]*?}\\d,\\d\\s*\\$\\((\\s*)([^)]*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%plural{[^{}]*}\\d\\s*\\$\\((\\s*)([^)]*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%\\d\\s*\\$\\((\\s*)([^)]*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%\\D?\\d\\s*\\$\\((\\s*)([^)]*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%\\D\\D?\\d\\s*\\$\\((\\s*)([^)]*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%s\\d\\s*\\$\\(\\((\\s*)([^)]*?)\\)\\)\\$", "(s)", "(s)"},
    {"%select{[^{}]*?}\\d\\s*\\$\\((\\s*)(.*?)\\)\\$", TRVX_EMPH_CAPTURE},
    {"%diff{[^{}]*?}\\d,\\d", TRVX_EMPH_WORD("type_diff")},
    {"%plural{[^{}]*?}\\d", TRVX_EMPH_WORD("string")},
    {"%ordinal\\d", TRVX_EMPH_WORD("ordinal")},
    {"%s\\d", "(s)", "(s)"},
    {"%select{[^{}]*?}\\d", TRVX_EMPH_WORD("string")},
};

// Run once after the passes. A null replacement leaves the step out of that form.
const Step kFinalSteps[] = {
    {"%q\\d", TRVX_EMPH_WORD("symbol")},
    {"%Q\\d", TRVX_EMPH_WORD("symbol")},
    {"%p\\d", TRVX_EMPH_WORD("symbol")},
    {"%\\d", TRVX_EMPH_WORD("parameter")},
    {"____", "__ __", "__ __"},
    {"ZWRB\\\\emphZWLB", "ZWRB \\emphZWLB", "ZWRB \\emphZWLB"},
    {"%%", "%", "%"},
    {"'", nullptr, "\\textquotesingleZWLBZWRB"},
};
#undef TRVX_EMPH_CAPTURE
#undef TRVX_EMPH_WORD

constexpr size_t kNumPassSteps = std::size(kPassSteps);
constexpr size_t kNumSteps = kNumPassSteps + std::size(kFinalSteps);

const Step &stepAt(size_t i) {
  return i < kNumPassSteps ? kPassSteps[i] : kFinalSteps[i - kNumPassSteps];
}

/// The compiled patterns, made once (thread-safe static initialisation).
const std::unique_ptr<CompiledPattern[]> &compiledSteps() {
  static const std::unique_ptr<CompiledPattern[]> steps = [] {
    auto compiled = std::make_unique<CompiledPattern[]>(kNumSteps);
    for (size_t i = 0; i < kNumSteps; ++i) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      compiled[i].code = pcre2_compile(
          reinterpret_cast<PCRE2_SPTR>(stepAt(i).pattern), PCRE2_ZERO_TERMINATED,
          PCRE2_DOTALL | PCRE2_NEVER_UCP | PCRE2_NEVER_UTF | PCRE2_NEVER_BACKSLASH_C, &error,
          &offset, nullptr);
      TRVX_CHECK(compiled[i].code != nullptr);
    }
    return compiled;
  }();
  return steps;
}

} // namespace

std::string convertMessageMarkup(llvm::StringRef text, bool latex) {
  const auto &compiled = compiledSteps();
  std::string result = text.str();
  auto apply = [&](size_t i) {
    const char *replacement = latex ? stepAt(i).latex : stepAt(i).markdown;
    if (replacement)
      result = substituteAll(compiled[i], result, replacement);
  };
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < kNumPassSteps; ++i)
      apply(i);
  for (size_t i = kNumPassSteps; i < kNumSteps; ++i)
    apply(i);
  return result;
}

} // namespace tarvex
