#include "core/InternalError.h"
#include "core/ThreadState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

using namespace tarvex;

TEST(InternalError, FileNameHashAndCode) {
  EXPECT_EQ(hashFileName("abc"), 193488139u);
  EXPECT_EQ(baseFileName("/a/b\\c/file.cpp"), "file.cpp");
  EXPECT_EQ(baseFileName("plain.cpp"), "plain.cpp");
  // The directory never changes the code; only the low 16 bits of the line count.
  EXPECT_EQ(internalErrorCode("/x/y/Lint.cpp", 130), internalErrorCode("Lint.cpp", 130));
  EXPECT_EQ(internalErrorCode("Lint.cpp", 0x10082), internalErrorCode("Lint.cpp", 0x82));
  // Digits interleave line first: line 0x1234 and hash 0xABCD give A1B2C3D4 before the mask.
  uint32_t mask = internalErrorCode("", 0) ^ ((hashFileName("") & 0xF) << 4 |
                                              ((hashFileName("") >> 4) & 0xF) << 12 |
                                              ((hashFileName("") >> 8) & 0xF) << 20 |
                                              ((hashFileName("") >> 12) & 0xF) << 28);
  uint32_t h = hashFileName("Walk.cpp") & 0xFFFF;
  uint32_t expected = 0;
  for (int d = 0; d < 4; ++d)
    expected |= ((0x1234u >> (4 * d)) & 0xF) << (8 * d) | ((h >> (4 * d)) & 0xF) << (8 * d + 4);
  EXPECT_EQ(internalErrorCode("Walk.cpp", 0x1234), expected ^ mask);
}

TEST(InternalError, ReportFrameMarginsAndFillers) {
  void *frames[8];
  for (int i = 0; i < 8; ++i)
    frames[i] = reinterpret_cast<void *>(uintptr_t(0x1000 + i));
  struct Case {
    int count;
    const char *lastMargins;
  } cases[] = {{5, " |   0x0000000000001004\n \\"},
               {6, "C|   0x0000000000001005\nU|\nT|\n \\"},
               {7, "U|   0x0000000000001006\nT|\n \\"},
               {8, "T|   0x0000000000001007\n \\"}};
  for (const Case &c : cases) {
    std::string report = formatInternalErrorReport(0xABCDEF01, -37, "main", frames, c.count);
    EXPECT_NE(report.find(c.lastMargins), std::string::npos) << c.count << "\n" << report;
    EXPECT_NE(report.find("U| Int. Error Code: ABCDEF01\n"), std::string::npos);
    EXPECT_NE(report.find("T| Diagnostic Info: (-37) (main)\n"), std::string::npos);
  }
  std::string unnamed = formatInternalErrorReport(1, 0, nullptr, frames, 1);
  EXPECT_NE(unnamed.find("T| Diagnostic Info: (0) (unknown thread)\n"), std::string::npos);
  EXPECT_EQ(unnamed.rfind("                   === INTERNAL ERROR ===\n", 0), 0u);
  EXPECT_NE(unnamed.find("C| Tarvex Version: 2.2 "), std::string::npos);
}

TEST(InternalErrorDeathTest, FailedCheckTrapsWithReport) {
  EXPECT_DEATH(TRVX_CHECK(1 + 1 == 3), "");
  EXPECT_EXIT(
      {
        threadState().diagThreadName = "unit";
        reportInternalError(0x12345678u);
      },
      testing::KilledBySignal(SIGILL), "");
}

TEST(InternalErrorDeathTest, CrashHasItsOwnExitStatus) {
  EXPECT_EXIT(
      {
        installCrashHandler();
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(crashExitStatus(SIGSEGV)), "");
  EXPECT_NE(crashExitStatus(SIGSEGV), 0);
  EXPECT_GT(crashExitStatus(SIGSEGV), 128);
}

// A thread's own alternate signal stack lives in its thread-local storage: the thread puts
// back what it had before it ends, whether that was none or a stack its runtime gave it.
TEST(InternalError, AlternateSignalStackIsPutBack) {
  auto current = [] {
    stack_t ss{};
    sigaltstack(nullptr, &ss);
    return ss;
  };
  std::thread([&] {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    setUpAlternateSignalStack();
    EXPECT_FALSE(current().ss_flags & SS_DISABLE);
    restoreAlternateSignalStack();
    EXPECT_TRUE(current().ss_flags & SS_DISABLE);
    // A stack the thread was given before is the one it gets back.
    static char given[0x8000];
    stack_t own{};
    own.ss_sp = given;
    own.ss_size = sizeof given;
    sigaltstack(&own, nullptr);
    setUpAlternateSignalStack();
    EXPECT_NE(current().ss_sp, static_cast<void *>(given));
    restoreAlternateSignalStack();
    EXPECT_EQ(current().ss_sp, static_cast<void *>(given));
    sigaltstack(&off, nullptr);
  }).join();
}
