/*
 * Checks the diagnostic catalogue through its lookup functions: a name leads to an ID, and the ID
 * leads to a number, type, text, origin, class and warning group. The fixture builds the catalogue
 * once, and the tests then query it. Some tests compare single records with literal tables, while
 * others sweep a whole ID range to verify rules that no single row can show. The death test at the
 * end has no fixture, so it initializes the catalogue itself before it applies a conflicting
 * number table.
 */
#include "diag/catalogue/Catalogue.h"
#include "diag/catalogue/CatalogueInternal.h"

#include "clang/Basic/AllDiagnostics.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tarvex;

namespace {

class CatalogueTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, not before each test. The death test below calls
  // initializeCatalogue() too, so in a run of the whole program the function must tolerate a
  // second call.
  static void SetUpTestSuite() { initializeCatalogue(); }
};

// One expected row per diagnostic name. A false textIsStock demands a text that differs from
// clang's only for stock records that are not Supplemental; for other rows it asserts nothing. A
// null text skips the exact comparison.
struct RecordCase {
  const char *name;
  unsigned number;
  MessageType type;
  bool stock;         // origin "clang"
  bool textIsStock;   // current text equals clang's wording
  const char *text;   // expected current text, or null
};

TEST_F(CatalogueTest, RecordsByName) {
  // The type is the catalogue's own and does not follow the prefix of the name: a warn_ name can
  // be an Error (6587) and an err_ name can be Info (1777). A number may also repeat, as 891 does
  // for note_matching and note_891_de.
  const RecordCase cases[] = {
      {"note_matching", 891, MessageType::Supplemental, true, false, nullptr},
      {"err_expected", 10, MessageType::Error, true, false, "expecting %0 $(detail)$"},
      {"err_abstract_type_in_decl", 4001, MessageType::Error, true, true, nullptr},
      {"warn_static_assert_message_constexpr", 6587, MessageType::Error, true, true, nullptr},
      {"err_static_assert_failed", 330, MessageType::Fatal, true, false,
       "static_assert failed%select{ %1|}0 $(string)$"},
      {"err_pp_include_too_deep", 6, MessageType::Fatal, true, true, nullptr},
      {"bad_option", 72, MessageType::Error, false, false,
       "bad option '%0 $(option)$': %1 $(detail)$"},
      {"custom_message", 8000, MessageType::Info, false, false, "%0 $(string)$"},
      {"note_891_de", 891, MessageType::Supplemental, false, false,
       "reference information %0 $(text varies)$"},
      {"explicit_cast_from_to", 0, MessageType::Error, false, false,
       "explicit cast from %0 $(type)$ to %1 $(type)$"},
      {"err_pch_pp_file_not_found", 322, MessageType::Fatal, true, false, nullptr},
      {"sizeof_in_pp", 677, MessageType::Warning, false, false, nullptr},
      {"warn_decl_shadow", 578, MessageType::Warning, false, false, nullptr},
      {"line_comment_encountered", 9260, MessageType::Note, false, false,
       "C++ style comment used"},
      {"err_template_recursion_depth_exceeded", 1777, MessageType::Info, true, false, nullptr},
      // clang 19 errors that only the appended entries number
      {"err_aix_musttail_unsupported", 6588, MessageType::Error, true, true, nullptr},
  };
  for (const RecordCase &c : cases) {
    SCOPED_TRACE(c.name);
    unsigned id = findDiagnosticByName(c.name);
    // 0 means the name was not found. The assertion leaves the whole test, because every lookup
    // below would then describe no record.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(diagnosticNameOf(id), c.name);
    EXPECT_EQ(messageNumberOf(id), c.number);
    EXPECT_EQ(messageTypeOf(id), c.type);
    EXPECT_EQ(hasStockText(id), c.stock);
    EXPECT_EQ(diagnosticOriginOf(id), c.stock ? "clang" : "lint");
    if (c.textIsStock) {
      EXPECT_EQ(diagnosticTextOf(id), stockTextOf(id));
    } else if (c.stock && c.type != MessageType::Supplemental) {
      // err_expected shows the difference: clang says "expected %0", the catalogue "expecting %0
      // $(detail)$". Supplemental records are exempt; note_matching, for one, has an empty current
      // text.
      EXPECT_NE(diagnosticTextOf(id), stockTextOf(id));
    }
    if (c.text) {
      EXPECT_EQ(diagnosticTextOf(id), c.text);
    }
    if (c.type != MessageType::None && c.type != MessageType::Supplemental) {
      EXPECT_FALSE(diagnosticTextOf(id).empty());
    }
  }
  // A clang note without number has no text of its own in the catalogue.
  EXPECT_EQ(diagnosticTextOf(clang::diag::note_matching), "");
  // The stock text stays available unchanged even where the catalogue replaces the current text.
  EXPECT_EQ(stockTextOf(clang::diag::err_expected), "expected %0");
}

// The diag:: enumerators are fixed at compile time, while names are looked up in the table at run
// time. Both must give the same ID, or code that reports by enumerator would issue another record
// than the one its name stands for.
TEST_F(CatalogueTest, CompileTimeNamesMatchTheTable) {
  EXPECT_EQ(findDiagnosticByName("bad_option"), unsigned(diag::bad_option));
  EXPECT_EQ(findDiagnosticByName("err_expected"), unsigned(diag::err_expected));
  EXPECT_EQ(unsigned(diag::err_expected), unsigned(clang::diag::err_expected));
  EXPECT_TRUE(isSystemDiagnostic(diag::bad_option));
  EXPECT_FALSE(isSystemDiagnostic(diag::err_expected));
  // Our IDs start exactly where clang's end, so a comparison with DIAG_UPPER_LIMIT is enough to
  // tell the two ranges apart.
  EXPECT_EQ(unsigned(diag::kFirstSystemDiagnostic), unsigned(clang::diag::DIAG_UPPER_LIMIT));
  // Pins the record at the boundary: if enumerators and table were shifted against each other by
  // one, another name would appear here.
  EXPECT_EQ(diagnosticNameOf(diag::kFirstSystemDiagnostic), "NUL_followed_by_X_and_hex_character");
  // Our own note_allocated_here lives beside clang's diagnostic of the same name.
  EXPECT_TRUE(isSystemDiagnostic(diag::note_allocated_here));
  // When both ranges hold a name, the lookup by name prefers our record. Clang's diagnostic is
  // then reached through its ID, as the next check does.
  EXPECT_EQ(findDiagnosticByName("note_allocated_here"), unsigned(diag::note_allocated_here));
  EXPECT_EQ(diagnosticNameOf(clang::diag::note_allocated_here), "note_allocated_here");
  EXPECT_EQ(findDiagnosticByName("no_such_diagnostic"), 0u);
}

TEST_F(CatalogueTest, IdsWithoutRecordGiveNone) {
  // Covers both ends and a gap inside: clang reserves more IDs for a component than it uses, so
  // the last one before the driver block names nothing. diagnosticIdLimit() is exclusive, so the
  // limit itself already has no record.
  for (unsigned id : {0u, unsigned(clang::diag::DIAG_START_DRIVER) - 1, diagnosticIdLimit(),
                      diagnosticIdLimit() + 100}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(messageTypeOf(id), MessageType::None);
    EXPECT_EQ(messageNumberOf(id), 0u);
    EXPECT_EQ(diagnosticTextOf(id), "");
    EXPECT_EQ(diagnosticNameOf(id), "");
    EXPECT_FALSE(hasStockText(id));
    EXPECT_FALSE(isUnsuppressible(id));
    EXPECT_FALSE(isNumberRepresentative(id));
    EXPECT_FALSE(isCompilerDiagnostic(id));
  }
}

// Custom IDs are handed out in the order of registration, and the diag:: enumerators assume one
// particular order. Each fresh DiagnosticIDs must therefore end up with the same numbering.
TEST_F(CatalogueTest, RegistrationGivesTheSameIdsInEveryInstance) {
  for (int round = 0; round < 2; ++round) {
    llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
    registerSystemDiagnostics(*ids);
    // The registered description is number and name, not the message text. getCustomDiagID returns
    // the existing ID for a level and description it already knows, so two records registered
    // under the same text would merge and every later ID would move down.
    EXPECT_EQ(ids->getDescription(diag::bad_option), "72:bad_option");
    // Records sharing a text and a level stay apart.
    EXPECT_NE(ids->getDescription(diag::fatal_error_option_suppressible),
              ids->getDescription(diag::fatal_error_option_unsuppressible));
    // A custom diagnostic that we did not register has no record.
    unsigned custom = ids->getCustomDiagID(clang::DiagnosticIDs::Warning, "made at run time");
    // IDs grow upward, so one requested after the records lands at or past the limit and the
    // lookups treat it like any other ID without a record.
    EXPECT_GE(custom, diagnosticIdLimit());
    EXPECT_EQ(messageNumberOf(custom), 0u);
    EXPECT_EQ(messageTypeOf(custom), MessageType::None);
    EXPECT_EQ(diagnosticNameOf(custom), "");
    EXPECT_EQ(diagnosticTextOf(custom), "");
    EXPECT_FALSE(hasStockText(custom));
    EXPECT_FALSE(isUnsuppressible(custom));
    EXPECT_FALSE(isNumberRepresentative(custom));
  }
}

TEST_F(CatalogueTest, SystemRecordsAreRegisteredAtTheirTypeLevel) {
  EXPECT_EQ(diagnosticClassOf(diag::bad_option), DiagnosticClass::Error);
  EXPECT_EQ(diagnosticClassOf(diag::secure_mode_violation), DiagnosticClass::Error);
  // A Supplemental record is registered as a warning, not as a note, even though its name begins
  // with note_.
  EXPECT_EQ(diagnosticClassOf(diag::note_891_de), DiagnosticClass::Warning);
  EXPECT_EQ(diagnosticClassOf(diag::empty_lint_comment), DiagnosticClass::Warning);
  EXPECT_EQ(defaultSeverityOf(diag::successful_completion), clang::diag::Severity::Warning);
  EXPECT_EQ(warningGroupOf(clang::diag::warn_unused_variable), "unused-variable");
  EXPECT_EQ(warningGroupOf(clang::diag::warn_pragma_message), "#pragma-messages");
  // An empty group is the answer for diagnostics that belong to none, here a clang error and one
  // of our own records.
  EXPECT_EQ(warningGroupOf(clang::diag::err_expected), "");
  EXPECT_EQ(warningGroupOf(diag::bad_option), "");
  // Clang's own lookup serves as the reference here, so these groups need no literal that could go
  // stale.
  for (unsigned id : {unsigned(clang::diag::warn_unused_variable), unsigned(clang::diag::warn_decl_shadow),
                      unsigned(clang::diag::ext_pp_extra_tokens_at_eol)})
    EXPECT_EQ(warningGroupOf(id), clang::DiagnosticIDs::getWarningOptionForDiag(id));
  // Records in clang's blocks keep clang's class.
  EXPECT_EQ(diagnosticClassOf(clang::diag::warn_static_assert_message_constexpr),
            DiagnosticClass::Warning);
}

TEST_F(CatalogueTest, ClangNineteenNamesMapAsPlanned) {
  // An old name, the clang ID it must resolve to, and the number of that ID. Different IDs may
  // share a number: the four-character and the multi-character literal warnings both carry 742.
  struct Rename {
    const char *oldName;
    unsigned id;
    unsigned number;
  } renames[] = {
      {"ext_unterminated_string", clang::diag::ext_unterminated_char_or_string, 2},
      {"warn_ret_stack_addr", clang::diag::warn_ret_stack_addr_ref, 604},
      {"warn_ret_local_temp_ref", clang::diag::warn_ret_local_temp_addr_ref, 1413},
      {"warn_comparison_of_mixed_enum_types", clang::diag::warn_comparison_mixed_enum_types, 2438},
      {"warn_template_spec_extra_headers", clang::diag::ext_template_spec_extra_headers, 3420},
      {"ext_four_char_character_literal", clang::diag::warn_four_char_character_literal, 742},
      {"ext_multichar_character_literal", clang::diag::warn_multichar_character_literal, 742},
  };
  for (const Rename &r : renames) {
    SCOPED_TRACE(r.oldName);
    EXPECT_EQ(findDiagnosticByName(r.oldName), r.id);
    EXPECT_EQ(messageNumberOf(r.id), r.number);
    // A renamed diagnostic is still clang's, so it keeps a stock text, unlike the records further
    // down for which clang has no successor.
    EXPECT_TRUE(hasStockText(r.id));
  }
  // The C++20 variant shares 2438 with its sibling, although the old name above resolves only to
  // the sibling.
  EXPECT_EQ(messageNumberOf(clang::diag::warn_comparison_mixed_enum_types_cxx20), 2438u);

  // Records split off one clang diagnostic are ours, and show its wording as stock text.
  struct Split {
    unsigned id;
    unsigned number;
    // The clang diagnostic whose wording is borrowed. Several records may name the same one: 176
    // and 177 both come from err_cast_pointer_from_non_pointer_int.
    unsigned source;
  } splits[] = {
      {diag::err_cast_non_pointer_int_to_function_pointer, 176,
       clang::diag::err_cast_pointer_from_non_pointer_int},
      {diag::err_cast_non_pointer_int_to_object_pointer, 177,
       clang::diag::err_cast_pointer_from_non_pointer_int},
      {diag::err_cast_function_pointer_to_non_pointer_int, 178,
       clang::diag::err_cast_pointer_to_non_pointer_int},
      {diag::err_cast_object_pointer_to_non_pointer_int, 179,
       clang::diag::err_cast_pointer_to_non_pointer_int},
      {diag::warn_ret_stack_ref, 1571, clang::diag::warn_ret_stack_addr_ref},
  };
  for (const Split &s : splits) {
    SCOPED_TRACE(diagnosticNameOf(s.id).str());
    EXPECT_TRUE(isSystemDiagnostic(s.id));
    // Both predicates hold at once: the ID lies in our range, yet the record counts as a compiler
    // diagnostic. Neither may be computed as the opposite of the other.
    EXPECT_TRUE(isCompilerDiagnostic(s.id));
    EXPECT_EQ(messageNumberOf(s.id), s.number);
    EXPECT_EQ(stockTextOf(s.id), stockTextOf(s.source));
  }
  // The clang diagnostics themselves keep the numbers of the clang error table.
  EXPECT_EQ(messageNumberOf(clang::diag::err_cast_pointer_from_non_pointer_int), 4342u);
  EXPECT_EQ(messageNumberOf(clang::diag::err_cast_pointer_to_non_pointer_int), 4343u);

  // Names clang 19 lacks and that nothing replaces become our records.
  for (unsigned id : {unsigned(diag::multiple_declarators), unsigned(diag::nul_truncated_from_string),
                      unsigned(diag::info_enum_extraneous_comma),
                      unsigned(diag::warn_temporary_array_to_pointer_decay)}) {
    EXPECT_TRUE(isSystemDiagnostic(id));
    EXPECT_TRUE(isCompilerDiagnostic(id));
    EXPECT_FALSE(hasStockText(id));
  }
  // Retired clang errors keep their numbers away from everything else.
  EXPECT_EQ(findDiagnosticByName("err_circular_inheritance"), 0u);
  // Compares each retired number with every numbered diagnostic, so reusing one for a new entry
  // fails here and prints the name of the entry that took it.
  for (unsigned number : catalogue_detail::retiredClangErrorNumbers())
    for (const auto &[n, id] : numberedDiagnostics())
      EXPECT_NE(n, number) << diagnosticNameOf(id).str();
}

TEST_F(CatalogueTest, EveryClangErrorHasANumber) {
  // Name fragments of the language modes and components that are left out. They match anywhere in
  // a name, so a fragment without a closing underscore also covers longer words that begin with
  // it.
  static const char *const excluded[] = {"_acc",   "_arc_", "_objc",  "_omp",  "_opencl",
                                         "_hlsl_", "_drv",  "_swift", "_wasm_"};
  unsigned checked = 0;
  for (unsigned id = 1; id < clang::diag::DIAG_UPPER_LIMIT; ++id) {
    // IDs in the gaps between clang's blocks have no name, and notes need no number of their own.
    if (diagnosticNameOf(id).empty() || diagnosticClassOf(id) == DiagnosticClass::Note)
      continue;
    // Asks for the default severity rather than the class, so that warnings which clang raises to
    // errors by default are included.
    auto severity = defaultSeverityOf(id);
    if (severity != clang::diag::Severity::Error && severity != clang::diag::Severity::Fatal)
      continue;
    llvm::StringRef name = diagnosticNameOf(id);
    if (std::any_of(std::begin(excluded), std::end(excluded),
                    [&](const char *part) { return name.contains(part); }))
      continue;
    ++checked;
    EXPECT_NE(messageNumberOf(id), 0u) << name.str();
  }
  // Guards against an empty pass: if names or severities came back blank, the loop would skip
  // everything and still succeed.
  EXPECT_GT(checked, 2500u);

  std::string dump;
  llvm::raw_string_ostream os(dump);
  dumpUnmappedErrors(os);
  EXPECT_EQ(dump, "");

  // The same holds at the levels of a real engine.
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs());
  clang::DiagnosticsEngine engine(ids, new clang::DiagnosticOptions());
  // The stream still appends to the same string, so the next comparison covers both calls.
  dumpUnmappedErrors(os, &engine);
  EXPECT_EQ(dump, "");
}

TEST_F(CatalogueTest, TableInvariants) {
  // The first ID met with a number fixes the type that every later ID with that number must have.
  std::map<unsigned, MessageType> typeOfNumber;
  // Counts the IDs per number that claim to represent it. A number may have none, but never two.
  std::map<unsigned, unsigned> representatives;
  unsigned unsuppressible = 0, representative = 0, typed = 0;
  for (unsigned id = 1; id < diagnosticIdLimit(); ++id) {
    if (diagnosticNameOf(id).empty())
      continue;
    SCOPED_TRACE(diagnosticNameOf(id).str());
    unsigned number = messageNumberOf(id);
    MessageType type = messageTypeOf(id);
    if (number != 0) {
      // emplace leaves an existing entry alone and returns it with fresh set to false, which is
      // when there is an earlier type to compare with.
      auto [it, fresh] = typeOfNumber.emplace(number, type);
      if (!fresh) {
        EXPECT_EQ(it->second, type) << "number " << number;
      }
    }
    unsuppressible += isUnsuppressible(id);
    if (isNumberRepresentative(id)) {
      ++representative;
      EXPECT_EQ(++representatives[number], 1u) << "two representatives of " << number;
    }
    // The rule runs one way: an unsuppressible record is Fatal, but a Fatal record need not be
    // unsuppressible.
    if (isUnsuppressible(id)) {
      EXPECT_EQ(type, MessageType::Fatal);
    }
    llvm::StringRef text = diagnosticTextOf(id);
    if (!text.empty()) {
      // Counts records with a text, whatever their type.
      ++typed;
      EXPECT_FALSE(text.ends_with(".")) << text.str();
      // Clang's own wording carries no annotations, so only texts that differ from it are checked.
      // "%0 $(detail)$" has one opener and one closer; the check compares the totals and does not
      // look at nesting.
      if (text != stockTextOf(id)) {
        EXPECT_EQ(text.count("$("), text.count(")$")) << text.str();
      }
    }
  }
  // This count and the next are exact, so marking or unmarking a record in the table means
  // changing them here as well.
  EXPECT_EQ(unsuppressible, 12u);
  EXPECT_EQ(representative, 21u);
  // A floor of 4050 texts. Its 2566 equals the 2587 - 21 in the message list test.
  EXPECT_GE(typed, 961u + 395u - 2u + 2566u + 130u);
}

// A record the front end issues in our place shares its number and type with the
// diagnostic that carries it; every other record is its own carrier.
TEST_F(CatalogueTest, FrontEndCarriersShareNumberAndType) {
  struct Case {
    unsigned ours;
    llvm::StringRef carrier;
    unsigned number;
  };
  const Case cases[] = {
      {diag::vt_return_of_auto, "warn_ret_stack_addr_ref", 604},
      {diag::redundant_backslash, "backslash_newline", 798},
      {diag::pragma_message, "warn_pragma_message", 2865},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(diagnosticNameOf(c.ours).str());
    unsigned carrier = catalogue_detail::frontEndCarrierOf(c.ours);
    // 0 means that the record has no other carrier, and the lookups below would then find nothing.
    ASSERT_NE(carrier, 0u);
    EXPECT_EQ(diagnosticNameOf(carrier), c.carrier);
    EXPECT_EQ(messageNumberOf(c.ours), c.number);
    EXPECT_EQ(messageNumberOf(carrier), c.number);
    EXPECT_EQ(messageTypeOf(carrier), messageTypeOf(c.ours));
  }
  EXPECT_EQ(catalogue_detail::frontEndCarrierOf(diag::name_clash_wrapup), 0u);
  EXPECT_EQ(catalogue_detail::frontEndCarrierOf(diag::warn_pragma_message), 0u);
}

TEST_F(CatalogueTest, CompilerDiagnosticsAreClangsAndOursInClangsBlocks) {
  EXPECT_TRUE(isCompilerDiagnostic(clang::diag::err_expected));
  // RecordsByName gives sizeof_in_pp the origin "lint", yet it counts as a compiler diagnostic
  // here, so the origin alone does not decide.
  EXPECT_TRUE(isCompilerDiagnostic(diag::sizeof_in_pp));
  EXPECT_TRUE(isCompilerDiagnostic(clang::diag::warn_decl_shadow));
  EXPECT_FALSE(isCompilerDiagnostic(diag::bad_option));
  // Sharing a name with a clang diagnostic does not make our record a compiler diagnostic.
  EXPECT_FALSE(isCompilerDiagnostic(diag::note_allocated_here));
}

TEST_F(CatalogueTest, MessageListTakesTheRepresentativeOfEachNumber) {
  auto list = buildMessageList(/*includeFrontEndErrors=*/true);
  std::map<unsigned, const MessageListEntry *> byNumber;
  unsigned last = 0;
  for (const MessageListEntry &e : list) {
    // Strictly greater, starting from 0: the list is in ascending order, has one entry per number
    // and leaves out unnumbered records.
    EXPECT_GT(e.number, last);
    last = e.number;
    // Points into list, which must not change while the map is in use.
    byNumber[e.number] = &e;
  }
  // operator[] inserts a null pointer for an absent number, so presence is asserted before the
  // first dereference.
  ASSERT_TRUE(byNumber.count(330));
  EXPECT_EQ(diagnosticNameOf(byNumber[330]->diagID), "err_static_assert_failed");
  // note_matching carries 891 as well; the list takes our record, which has a text.
  EXPECT_EQ(diagnosticNameOf(byNumber[891]->diagID), "note_891_de");
  // List texts are already converted to Markdown: "%0 $(text varies)$" turns into the emphasized
  // annotation.
  EXPECT_EQ(byNumber[891]->text, "reference information __text varies__");
  EXPECT_EQ(byNumber[891]->category, "supplemental");
  // err_pch_pp_file_not_found has number 322 too but is not its representative.
  EXPECT_EQ(diagnosticNameOf(byNumber[322]->diagID), "err_pp_file_not_found");
  EXPECT_EQ(byNumber[4001]->category, "error");
  EXPECT_EQ(byNumber[1]->commentary, getMessageCommentary(1));
  EXPECT_EQ(byNumber[1]->commentary.substr(0, byNumber[1]->commentary.find('\n')),
            "End of file was reached while a /* comment was still open: the closing");
  EXPECT_TRUE(byNumber.count(6587));

  // The callback replaces the default category words such as "error", and false leaves out the
  // numbers from 4000 to 6999.
  auto withoutErrors = buildMessageList(false, [](MessageType t) {
    return t == MessageType::Warning ? std::string("Warning") : std::string("other");
  });
  for (const MessageListEntry &e : withoutErrors)
    EXPECT_FALSE(e.number >= 4000 && e.number <= 6999) << e.number;
  auto frontEndErrors = std::count_if(list.begin(), list.end(), [](const MessageListEntry &e) {
    return e.number >= 4000 && e.number <= 6999;
  });
  // Comes to 2696 entries.
  EXPECT_EQ(frontEndErrors, 2587 - 21 + 130); // retired entries carry nothing
  // Leaving out the front end errors must not cost any other entry.
  EXPECT_EQ(withoutErrors.size(), list.size() - frontEndErrors);
  auto it = std::find_if(withoutErrors.begin(), withoutErrors.end(),
                         [](const MessageListEntry &e) { return e.number == 413; });
  // Stops the test before the end iterator would be dereferenced.
  ASSERT_NE(it, withoutErrors.end());
  EXPECT_EQ(it->category, "Warning");
  EXPECT_EQ(diagnosticNameOf(it->diagID), "vt_always_null_sym");
}

TEST_F(CatalogueTest, Commentary) {
  EXPECT_EQ(getMessageCommentary(4001), "");
  EXPECT_EQ(getMessageCommentary(340), "");
  EXPECT_EQ(getMessageCommentary(0), "");
  EXPECT_EQ(getMessageCommentary(10000), "");
  std::string c891 = getMessageCommentary(891);
  // Three line breaks and none at the end make four lines; callers add their own final break if
  // they want one.
  EXPECT_EQ(std::count(c891.begin(), c891.end(), '\n'), 3);
  EXPECT_NE(c891.back(), '\n');
  EXPECT_NE(getMessageCommentary(10).find("will yield the error:"), std::string::npos);
  EXPECT_EQ(getMessageCommentary(8000).substr(0, 11), "Messages in");
}

} // namespace

// A table entry that gives a numbered diagnostic another number ends the run, after
// every conflicting entry has been listed.
TEST(CatalogueDeathTest, ConflictingClangErrorTableEndsTheRun) {
  // gtest runs suites named *DeathTest first, so the fixture above cannot be relied on to have
  // done this.
  initializeCatalogue();
  // Both entries clash with numbers already assigned, 10 and 4001. Two are needed to show that the
  // run does not end at the first conflict.
  const catalogue_detail::ClangErrorNumber table[] = {
      {clang::diag::err_expected, 4001},
      {clang::diag::err_abstract_type_in_decl, 4002},
  };
  // The call runs in a child process, so this process keeps its catalogue unchanged and can go on
  // to the check below.
  EXPECT_DEATH(catalogue_detail::applyClangErrorNumbers(table, llvm::errs()),
               "CLANG MAPPING ERROR: Diagnostic 'err_expected' is mapped to both messages 10 "
               "and 4001\nCLANG MAPPING ERROR: Diagnostic 'err_abstract_type_in_decl' is mapped "
               "to both messages 4001 and 4002");
  // Re-applying the built-in table changes nothing and reports nothing.
  std::string err;
  llvm::raw_string_ostream os(err);
  // An entry that repeats the number a diagnostic already has is no conflict, which makes applying
  // the table repeatable.
  catalogue_detail::applyClangErrorNumbers(catalogue_detail::builtinClangErrorNumbers(), os);
  EXPECT_EQ(err, "");
  EXPECT_EQ(messageNumberOf(clang::diag::err_expected), 10u);
}
