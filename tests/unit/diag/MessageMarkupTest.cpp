/*
 * Checks how convertMessageMarkup turns a catalogue text with clang placeholders and annotations
 * into Markdown or LaTeX. An annotation after a placeholder supplies the emphasized word; without
 * one, the kind of placeholder decides, as %ordinal3 becoming "ordinal" shows.
 */
#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// One input with its expected output in both forms; a null latex leaves that form unchecked.
struct MarkupCase {
  const char *text;
  const char *markdown;
  const char *latex; // before the LaTeX escaping that follows in the generator
};

TEST(MessageMarkupTest, ConvertsPlaceholdersAndAnnotations) {
  // Some rows pin edge cases. An empty annotation removes its placeholder, even a whole %select.
  // Two annotated placeholders in direct succession get a space between them. A %select nested
  // three deep collapses into one word, but with a fourth level the outermost stays as written and
  // only its inner part is replaced.
  const MarkupCase cases[] = {
      {"lint comment does not contain any options", "lint comment does not contain any options",
       "lint comment does not contain any options"},
      {"%0 $(symbol)$ is typographically ambiguous with respect to '%1 $(string)$' when %2 "
       "$(detail)$",
       "__symbol__ is typographically ambiguous with respect to '__string__' when __detail__",
       "\\emphZWLBsymbolZWRB is typographically ambiguous with respect to "
       "\\textquotesingleZWLBZWRB\\emphZWLBstringZWRB\\textquotesingleZWLBZWRB when "
       "\\emphZWLBdetailZWRB"},
      {"array initializer must be an initializer list%select{| or string literal| or wide "
       "string literal}0 $()$",
       "array initializer must be an initializer list",
       "array initializer must be an initializer list"},
      {"missing 'typename' prior to dependent type name '%0$()$%1$(string)$'",
       "missing 'typename' prior to dependent type name '__string__'", nullptr},
      {"member function %p0 $(symbol)$ hides non-virtual '%2 $(string)$' member %p1 $(symbol)$",
       "member function __symbol__ hides non-virtual '__string__' member __symbol__", nullptr},
      {"%0  $(  symbol)$ z", "  __symbol__ z", nullptr},
      {"%0 $(symbol)$%1 $(type)$", "__symbol__ __type__",
       "\\emphZWLBsymbolZWRB \\emphZWLBtypeZWRB"},
      {"100%%", "100%", "100%"},
      {"%select{a|b}2", "__string__", "\\emphZWLBstringZWRB"},
      {"%ordinal3", "__ordinal__", nullptr},
      {"call%s4", "call(s)", "call(s)"},
      {"%5", "__parameter__", nullptr},
      {"%q1 and %Q2", "__symbol__ and __symbol__", nullptr},
      {"%diff{$ vs $|types}0,1", "__type_diff__", nullptr},
      {"x %select{a %select{b %select{d|e}3|f}2|g}1 y", "x __string__ y", nullptr},
      {"%select{a %select{b %select{c %select{d|e}4|f}3|g}2|h}0",
       "%select{a __string__|h}0", nullptr},
  };
  for (const MarkupCase &c : cases) {
    SCOPED_TRACE(c.text);
    // The flag picks the output: false for Markdown, true for LaTeX.
    EXPECT_EQ(convertMessageMarkup(c.text, false), c.markdown);
    if (c.latex) {
      EXPECT_EQ(convertMessageMarkup(c.text, true), c.latex);
    }
  }
}

} // namespace
