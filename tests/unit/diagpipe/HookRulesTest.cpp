#include "diag/DiagnosticHook.h"
#include "diag/ExitCodeSettings.h"

#include <gtest/gtest.h>

using namespace tarvex;

TEST(LineSuppression, BangEInLintComments) {
  struct Case {
    const char *line;
    unsigned number;
    bool suppressed;
  } cases[] = {
      {"x = 1; //lint !e123", 123, true},
      {"x = 1; //lint !e123", 12, false},          // "!e12" is not "!e123"
      {"x = 1; //lint !e12,!e123", 12, true},
      {"x = 1; //lint!e123", 123, false},          // no white space after the opener
      {"x = 1; /*lint !e123 */", 123, true},
      {"x = 1; /*lint -e1 */ y = 2; // !e123", 123, false}, // after the closing "*/"
      {"x = 1; /*lint !e123", 123, true},          // unterminated block comment
      {"x = 1; /*lint*/ /*lint !e9 */", 9, true},  // an opener without blank is passed over
      {"s = \"!e10\";", 10, false},                // not inside a lint comment
      {"x = 1; //lint", 123, false},
      {"x = 1; /*lint -e1 */ /*lint !e77 */", 77, true},
      // Openers inside literals or other comments are no lint comments.
      {"s = \"//lint !e529\";", 529, false},
      {"s = \"/*lint !e40 */\" + y;", 40, false},
      {"s = \"a\\\"//lint !e40\";", 40, false},       // an escaped quote stays in the literal
      {"c = '\"'; //lint !e40", 40, true},              // a quote in a character literal
      {"/* //lint !e40 */ x = 1;", 40, false},
      {"// see /*lint !e40 */", 40, false},
      {"n = 1'000; //lint !e40", 40, true},             // a digit separator opens no literal
      {"s = \"x\"; /*lint !e40 */", 40, true},
      {"s = \"/*lint\"; /*lint !e40 */", 40, true},
      {"x = y; /*lint !e40 */ z = 1; //lint !e529", 40, true}, // the block comment holds it
  };
  for (const Case &c : cases)
    EXPECT_EQ(lineSuppressesMessage(c.line, c.number), c.suppressed) << c.line << " / " << c.number;
}

TEST(ExitCodeSettings, ZeroRangesAndStatus) {
  ExitCodeSettings z500;
  z500.addZeroMessages(500);
  for (unsigned n : {500u, 999u, 1500u, 2999u, 3500u, 3999u})
    EXPECT_FALSE(z500.countsForExitCode(n)) << n;
  for (unsigned n : {499u, 1000u, 1499u, 4500u})
    EXPECT_TRUE(z500.countsForExitCode(n)) << n;

  ExitCodeSettings z1000, z4500, none;
  z1000.addZeroMessages(1000);
  z4500.addZeroMessages(4500);
  none.addZeroMessages(10000);
  none.addZeroMessages(uint64_t(-5));
  EXPECT_FALSE(z1000.countsForExitCode(3999));
  EXPECT_TRUE(z1000.countsForExitCode(999));
  EXPECT_FALSE(z4500.countsForExitCode(9999));
  EXPECT_TRUE(z4500.countsForExitCode(4499));
  EXPECT_TRUE(none.countsForExitCode(9999));

  ExitCodeSettings plain;
  struct Status {
    uint64_t counted;
    int64_t expected;
  } table[] = {{0, 0}, {254, 254}, {255, 255}, {300, 255}};
  for (const Status &s : table)
    EXPECT_EQ(plain.exitStatus(false, s.counted, 0), s.expected);

  ExitCodeSettings explicitAndZero;
  explicitAndZero.zeroExit = true;
  explicitAndZero.explicitStatusSet = true;
  explicitAndZero.explicitStatus = 3;
  EXPECT_EQ(explicitAndZero.exitStatus(false, 10, 0), 3);
  explicitAndZero.explicitStatusSet = false;
  EXPECT_EQ(explicitAndZero.exitStatus(false, 10, 0), 0);
  // A fatal message never ends in status 0.
  EXPECT_EQ(explicitAndZero.exitStatus(false, 10, 305), 1);
  EXPECT_EQ(plain.exitStatus(true, 100, 0), 0);
  EXPECT_EQ(plain.exitStatus(true, 0, 305), 1);
}
