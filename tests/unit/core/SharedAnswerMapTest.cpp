// The answers module threads share: an answer is entered once and kept (a later one for the
// same key is dropped), the work of an answer is asked only while none is entered, answers
// stay where they are as the map grows, and threads asking at once all get the first answer
// entered for each key.
#include "core/SharedAnswerMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tarvex {
namespace {

TEST(SharedAnswerMap, TheFirstAnswerEnteredIsKept) {
  SharedAnswerMap<std::string, 4> answers;
  EXPECT_EQ(answers.find("a.h"), nullptr);
  EXPECT_EQ(answers.enter("a.h", "/inc/a.h"), "/inc/a.h");
  EXPECT_EQ(answers.enter("a.h", "/other/a.h"), "/inc/a.h");
  ASSERT_NE(answers.find("a.h"), nullptr);
  EXPECT_EQ(*answers.find("a.h"), "/inc/a.h");
  // Keys differing in a byte, or in length only, are answers of their own.
  EXPECT_EQ(answers.find("b.h"), nullptr);
  EXPECT_EQ(answers.find(llvm::StringRef("a.h\0", 4)), nullptr);
  EXPECT_EQ(answers.find("a.hh"), nullptr);
  EXPECT_EQ(answers.enter("", "empty"), "empty");
  EXPECT_EQ(*answers.find(""), "empty");
}

TEST(SharedAnswerMap, WorkIsAskedOnlyWhileNoAnswerIsEntered) {
  SharedAnswerMap<bool> answers;
  int asked = 0;
  auto work = [&asked](bool answer) {
    return [&asked, answer] {
      ++asked;
      return answer;
    };
  };
  EXPECT_TRUE(answers.findOrEnter("x", work(true)));
  EXPECT_TRUE(answers.findOrEnter("x", work(false)));
  EXPECT_FALSE(answers.findOrEnter("y", work(false)));
  EXPECT_FALSE(answers.findOrEnter("y", work(true)));
  EXPECT_EQ(asked, 2);
}

TEST(SharedAnswerMap, AnswersStayWhereTheyAreAsTheMapGrows) {
  SharedAnswerMap<std::string, 2> answers;
  const std::string &first = answers.enter("k0", "v0");
  const std::string *place = &first;
  for (int k = 1; k < 5000; ++k)
    answers.enter("k" + std::to_string(k), "v" + std::to_string(k));
  EXPECT_EQ(answers.find("k0"), place);
  EXPECT_EQ(first, "v0");
  for (int k = 0; k < 5000; k += 499)
    EXPECT_EQ(*answers.find("k" + std::to_string(k)), "v" + std::to_string(k)) << k;
}

TEST(SharedAnswerMap, ThreadsAskingAtOnceGetTheFirstAnswerEntered) {
  // Eight threads ask about the same 2,000 keys at once, each from another place in the
  // list, and each would answer with its own number: every thread gets, for every key, the
  // answer kept in the map, at the same address, and the answer it got then is that one.
  constexpr int kThreads = 8, kKeys = 2000;
  SharedAnswerMap<std::string> answers;
  std::vector<std::string> keys;
  for (int k = 0; k < kKeys; ++k)
    keys.push_back("/usr/include/header" + std::to_string(k) + ".h");
  std::vector<std::vector<const std::string *>> got(kThreads, std::vector<const std::string *>(kKeys));
  std::vector<std::vector<std::string>> copies(kThreads, std::vector<std::string>(kKeys));
  std::atomic<int> worked{0}, ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads)
        std::this_thread::yield();
      for (int i = 0; i < kKeys; ++i) {
        const int k = (i + t * kKeys / kThreads) % kKeys;
        got[t][k] = &answers.findOrEnter(keys[k], [&worked, t] {
          ++worked;
          return "thread " + std::to_string(t);
        });
        copies[t][k] = *got[t][k];
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_GE(worked.load(), kKeys);
  for (int k = 0; k < kKeys; ++k) {
    const std::string *kept = answers.find(keys[k]);
    ASSERT_NE(kept, nullptr) << k;
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(got[t][k], kept) << "thread " << t << ", key " << k;
      EXPECT_EQ(copies[t][k], *kept) << "thread " << t << ", key " << k;
    }
  }
}

} // namespace
} // namespace tarvex
