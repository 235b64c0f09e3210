// The hook tables, the format of a reference and the expansion of requests over an option
// event (no syntax tree needed).
#include "diag/MessageParameters.h"
#include "hooks/HookEvaluation.h"
#include "hooks/HookRequest.h"
#include "hooks/HookTables.h"
#include "hooks/LintHookManager.h"
#include "options/OptionSpec.h"

#include <gtest/gtest.h>

using namespace tarvex;

// Pins ids that hooks are matched by, so a table entry inserted or moved shows up here as a
// shifted number. Names are matched with their case: "Func_Decl" and "IS_CONST" are unknown.
TEST(HookTables, CountsAndLookups) {
  EXPECT_EQ(hookEventNameCount(), 82u);
  EXPECT_EQ(hookFieldNameCount(), 432u);
  EXPECT_EQ(hookEventId("func_decl"), 30);
  // Two event names share id 39, just as walk_pexpr and walk_parent_expr below share field id 412.
  EXPECT_EQ(hookEventId("label_decl"), 39);
  EXPECT_EQ(hookEventId("label_stmt"), 39);
  EXPECT_EQ(hookEventId("Func_Decl"), kUnknownHookEvent);
  // Id 38 has no event behind it: its name is the text "unknown" and its kind is None.
  EXPECT_EQ(hookEventName(38), "unknown");
  EXPECT_EQ(hookEventName(44), "message");
  EXPECT_EQ(hookEventKind(23), HookEventKind::Expression);
  EXPECT_EQ(hookEventKind(38), HookEventKind::None);
  EXPECT_EQ(hookEventKind(80), HookEventKind::ValueTracking);
  EXPECT_EQ(hookFieldId("is_empty"), 136);
  EXPECT_EQ(hookFieldId("is_empty_class"), 152);
  EXPECT_EQ(hookFieldId("walk_pexpr"), 412);
  EXPECT_EQ(hookFieldId("walk_parent_expr"), 412);
  EXPECT_EQ(hookFieldId("IS_CONST"), kUnknownHookField);
  EXPECT_EQ(hookFieldFlags(83), 0x12);
  EXPECT_EQ(hookFieldFlags(235), 0x00);
  EXPECT_EQ(hookFieldFlags(433), 0x01);
  EXPECT_EQ(hookFieldFlags(hf::walk_fail), 0x0A);
  // Ids per flag word: 63 text, 5 indexed text, 282 boolean (id 83 included), 71 walks,
  // 10 indexed walks, walk_fail.
  std::map<int, int> byFlags;
  // The seven tallies add up to 433 ids. The single id with flag word 0x00 is 235, asserted above,
  // and the word 0x01 returned for id 433 is in none of them.
  for (int id = 0; id < kHookFieldCount; ++id)
    ++byFlags[hookFieldFlags(id)];
  EXPECT_EQ(byFlags[0x02], 63);
  EXPECT_EQ(byFlags[0x06], 5);
  EXPECT_EQ(byFlags[0x12], 282);
  EXPECT_EQ(byFlags[0x08], 71);
  EXPECT_EQ(byFlags[0x0C], 10);
  EXPECT_EQ(byFlags[0x0A], 1);
  EXPECT_EQ(byFlags[0x00], 1);
}

TEST(HookFieldFormat, ParseAndApply) {
  struct Case {
    const char *format, *text, *expected;
  } cases[] = {
      {"-6", "123", "123   "}, {"6", "123", "   123"}, {".3", "abcdef", "abc"},
      {".0", "abcdef", "abcdef"}, {"010", "123", "     123"}, {"", "x", "x"},
      {"3-", "x", "  x"}, {"99999999999999999999999", "x", "x"}, {"09", "x", "x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(applyHookFieldFormat(parseHookFieldFormat(c.format), c.text), c.expected) << c.format;
  // This width can be read as a number and is lowered to the cap, unlike the 23-digit one above,
  // which gives no padding at all.
  HookFieldFormat huge = parseHookFieldFormat("99999999");
  EXPECT_EQ(huge.width, kHookFieldFormatCap);
}

namespace {

// An option event with one frame on the hook stack. The frame holds the address of the member
// option, so an object must be used where it was built: the frame in a copy would still point into
// the source object.
struct OptionEvent {
  LintHookManager manager;
  OptionInvocation option;
  std::vector<std::string> errors;

  OptionEvent() {
    option.text = "-esym(714, alpha)";
    option.nameText = "-esym";
    option.arguments = {"714", "alpha"};
    option.opener = '(';
    option.origin = OriginCommandLine;
    manager.frames.push_back(HookFrame{he::post_option, UniversalLocation(), &option});
  }
  // Errors are collected instead of printed. The frame count must be back at 1 afterwards, which
  // shows that a walk inside a request leaves no frame of its own behind.
  std::string expand(const std::string &text) {
    std::string result = expandHookText(manager, text, [&](const std::string &d) { errors.push_back(d); });
    EXPECT_EQ(manager.frames.size(), 1u) << text;
    return result;
  }
};

} // namespace

// Braces give the text used when a field has no value, and without them the result is empty but no
// error. Escapes are resolved before requests are looked for, so \x25 acts as a percent sign and
// starts a request, and \0 ends the text. An unclosed request yields nothing, and a percent sign
// that starts no request, as in %d, is kept unless it is the last character.
TEST(HookRequest, Expansion) {
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"%[num_args] args", "2 args"},
      {"%[arg]|%[arg(1)]|%[arg(2)]|%[arg(3){none}]", "714|714|alpha|none"},
      {"%[option] %[full_option] %[arg_introducer]", "-esym -esym(714, alpha) ("},
      {"%[is_cmnd_line] %[is_comment] %[is_hook]", "true false false"},
      {"%[is_const]", "false"},
      {"%[name{anon}]", "anon"},
      {"100%% %d %5s", "100% %d %5s"},
      {"tail %", "tail "},
      {"tail %12", "tail %12"},
      {"\\x25[num_args] \\%[num_args]", "2 2"},
      {"a\\0b", "a"},
      {"%[num_args before", ""},
      {"%-4[num_args]|%4[num_args]|%.2[option]", "2   |   2|-e"},
      {"%[walk_fail{w}]", "w"},
      {"%[walk_parent_class{none}.name]", "none"},
      {"%[walk_parent_class.name]", ""},
      {"%[set_msg_loc]", ""},
      {"%[walk_begin.num_args]", "2"},
  };
  for (const Case &c : cases) {
    OptionEvent event;
    EXPECT_EQ(event.expand(c.text), c.expected) << c.text;
    EXPECT_TRUE(event.errors.empty()) << c.text;
  }
}

// A default is used only if it stands at the field that fails: no_such_field{x}.line gives x, but
// in no_such_field.line{x} the default belongs to a field that is never reached. For IS_CONST the
// reported name is just the underscore, so upper-case letters do not enter a field name.
TEST(HookRequest, FieldErrors) {
  struct Case {
    const char *text, *expected, *error;
  } cases[] = {
      {"x%[nam]", "x", "'nam' is not a valid field name"},
      {"%[no_such_field{x}.line]", "x", "'no_such_field' is not a valid field name"},
      {"%[no_such_field.line{x}]", "", "'no_such_field' is not a valid field name"},
      {"%[line.column]", "", "'line' is not a walkable field"},
      {"%[IS_CONST]", "", "'_' is not a valid field name"},
      {"%[]", "", "'' is not a valid field name"},
  };
  for (const Case &c : cases) {
    OptionEvent event;
    EXPECT_EQ(event.expand(c.text), c.expected) << c.text;
    // Must stop the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(event.errors.size(), 1u) << c.text;
    EXPECT_EQ(event.errors[0], c.error);
  }
}

// With no frame, text fields are empty and a boolean field still reads false. The walk stops at
// walk_type, so only a default written there is used: the third request gives nothing and the
// fourth gives d.
TEST(HookRequest, NoFrameReadsNothing) {
  LintHookManager manager;
  std::vector<std::string> errors;
  std::string result = expandHookText(manager, "[%[line]|%[is_const]|%[walk_type.name{d}]|%[walk_type{d}.name]]",
                                      [&](const std::string &d) { errors.push_back(d); });
  EXPECT_EQ(result, "[|false||d]");
  EXPECT_TRUE(errors.empty());
}

TEST(HookRequest, MessageFields) {
  LintHookManager manager;
  MessageParameters parameters;
  // Parameters are numbered from 1, so string_param(2) is beta and string_param(3) is past the end
  // and falls back to its default.
  parameters.strings = {"alpha", "beta"};
  MessageHookRecord message;
  message.number = 529;
  message.type = MessageType::Warning;
  message.text = "local variable 'x' not referenced";
  message.parameters = &parameters;
  // The frame points to message, which points to parameters; both have to stay alive until the
  // expansion is done.
  manager.frames.push_back(HookFrame{he::message, UniversalLocation(), &message});
  std::string result = expandHookText(manager,
                                      "%[msg_num]|%[msg_type]|%[msg_text]|%[num_string_params]|%[string_param(2)]|"
                                      "%[string_param(3){-}]|%[is_fatal]|%[msg_line]|%[walk_symbol_param{none}.name]",
                                      [](const std::string &) {});
  EXPECT_EQ(result, "529|warning|local variable 'x' not referenced|2|beta|-|false||none");
}
