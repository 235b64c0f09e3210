#include "core/ServedSources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tarvex;

// A look-up finds a record exactly while its buffer is registered, whether or not other
// records are (the registry answers without its lock while it holds none).
TEST(ServedSources, RecordsFoundWhileRegistered) {
  const std::string servedA = "served a", servedB = "served b";
  auto a = std::make_shared<ServedSource>();
  a->original = llvm::MemoryBuffer::getMemBuffer("origin a");
  auto b = std::make_shared<ServedSource>();
  b->original = llvm::MemoryBuffer::getMemBuffer("origin b");
  EXPECT_EQ(servedSource(servedA.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedA), servedA);
  registerServedSource(servedA.data(), a);
  registerServedSource(servedB.data(), b);
  EXPECT_EQ(originalSourceText(servedA), "origin a");
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedA.data());
  EXPECT_EQ(servedSource(servedA.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedB.data());
  EXPECT_EQ(servedSource(servedB.data()), nullptr);
  EXPECT_EQ(originalSourceText(servedB), servedB);
  // Registered again after the registry was empty.
  registerServedSource(servedB.data(), b);
  EXPECT_EQ(originalSourceText(servedB), "origin b");
  unregisterServedSource(servedB.data());
}

// A thread's last look-up is not taken for the answer once the registry changed: a record
// registered after a look-up found none, another record at the same buffer, a record
// dropped, and a change made on another thread, each seen by the next look-up and line.
TEST(ServedSources, LastLookUpFollowsEveryChange) {
  const std::string served = "served text", other = "other";
  auto first = std::make_shared<ServedSource>();
  first->original = llvm::MemoryBuffer::getMemBuffer("first text!");
  auto second = std::make_shared<ServedSource>();
  second->original = llvm::MemoryBuffer::getMemBuffer("secondtext!");
  registerServedSource(other.data(), std::make_shared<ServedSource>()); // the registry is not empty
  EXPECT_EQ(servedSource(served.data()), nullptr);
  EXPECT_EQ(originalSourceLine(served, 0, 0, 100), std::string("served text"));
  registerServedSource(served.data(), first);
  EXPECT_EQ(servedSource(served.data()), first);
  EXPECT_EQ(originalSourceLine(served, 0, 0, 100), std::string("first text!"));
  registerServedSource(served.data(), second);
  EXPECT_EQ(originalSourceLine(served, 0, 0, 100), std::string("secondtext!"));
  EXPECT_EQ(servedSource(served.data()), second);
  unregisterServedSource(served.data());
  EXPECT_EQ(originalSourceLine(served, 0, 0, 100), std::string("served text"));
  EXPECT_EQ(servedSource(served.data()), nullptr);
  // Registered and freed on another thread after this one looked it up.
  EXPECT_EQ(originalSourceText(served), served);
  std::thread([&] { registerServedSource(served.data(), first); }).join();
  EXPECT_EQ(originalSourceText(served), "first text!");
  std::thread([&] { releaseOriginalText(served); }).join();
  EXPECT_EQ(originalSourceText(served), served);
  EXPECT_EQ(servedSource(served.data()), first);
  EXPECT_EQ(servedSource(served.data())->original, nullptr);
  unregisterServedSource(served.data());
  unregisterServedSource(other.data());
  EXPECT_EQ(servedSource(served.data()), nullptr);
}

// The registry counts its records, not the calls: dropping a buffer never registered, or
// one twice, leaves the others found; once the last is dropped nothing is found.
TEST(ServedSources, RecordsCountedAcrossDropsOfUnknownBuffers) {
  const std::string a = "buffer a", b = "buffer b", c = "buffer c";
  auto record = std::make_shared<ServedSource>();
  registerServedSource(a.data(), record);
  registerServedSource(a.data(), record);
  registerServedSource(b.data(), record);
  unregisterServedSource(c.data());
  unregisterServedSource(c.data());
  EXPECT_EQ(servedSource(a.data()), record);
  EXPECT_EQ(servedSource(b.data()), record);
  unregisterServedSource(b.data());
  unregisterServedSource(b.data());
  EXPECT_EQ(servedSource(a.data()), record);
  EXPECT_EQ(servedSource(b.data()), nullptr);
  unregisterServedSource(a.data());
  EXPECT_EQ(servedSource(a.data()), nullptr);
}

// Module threads register, look up, free and drop the records of their own buffers at
// once: each thread's look-ups follow its own changes whatever the others change meanwhile.
TEST(ServedSources, ThreadsFollowTheirOwnChanges) {
  constexpr int kThreads = 8, kBuffers = 64, kRounds = 20;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      std::vector<std::string> served;
      for (int k = 0; k < kBuffers; ++k)
        served.push_back("served " + std::to_string(t) + "/" + std::to_string(k));
      for (int round = 0; round < kRounds; ++round)
        for (const std::string &text : served) {
          auto record = std::make_shared<ServedSource>();
          record->original = llvm::MemoryBuffer::getMemBufferCopy(std::string(text.size(), 'o'));
          wrong[t] += servedSource(text.data()) != nullptr;
          registerServedSource(text.data(), record);
          wrong[t] += originalSourceText(text) != std::string(text.size(), 'o');
          releaseOriginalText(text);
          wrong[t] += originalSourceText(text) != text;
          wrong[t] += servedSource(text.data()) != record;
          unregisterServedSource(text.data());
          wrong[t] += servedSource(text.data()) != nullptr;
        }
    });
  for (std::thread &thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// After the original text is freed, its lines are given back from the served
// text and the bytes it changed; before, from the original. A line ends at the first line feed,
// carriage return or null byte from the asked offset on.
TEST(ServedSources, OriginalLinesWithAndWithoutTheOriginal) {
  const std::string served = "int    x;\n#WARNING y\r\nab\ncd";
  const std::string original("int/**/x;\n#warning y\r\na\0\ncd", 27);
  auto source = std::make_shared<ServedSource>();
  source->original = llvm::MemoryBuffer::getMemBuffer(original, "", /*RequiresNullTerminator=*/false);
  for (size_t i = 0; i < served.size(); ++i)
    if (served[i] != original[i])
      source->changes.push_back({uint32_t(i), original[i]});
  registerServedSource(served.data(), source);
  struct LineCase {
    size_t lineStart, offset, maxLength;
    std::optional<std::string> line;
  };
  const LineCase cases[] = {
      {0, 0, 100, std::string("int/**/x;")},
      {0, 7, 100, std::string("int/**/x;")},
      {10, 11, 100, std::string("#warning y")},
      {10, 11, 10, std::string("#warning y")},
      {10, 11, 9, std::nullopt},
      // The null byte the served text replaced ends the line where the offset is before it.
      {22, 22, 100, std::string("a")},
      // An offset past it: the line goes on to the line feed.
      {22, 24, 100, std::string("a\0", 2)},
      {25, 25, 100, std::string("cd")},
      {27, 27, 100, std::string("")},
  };
  for (int copy = 1; copy >= 0; --copy) {
    if (!copy) {
      releaseOriginalText(served);
      EXPECT_EQ(servedSource(served.data())->original, nullptr);
    }
    for (const LineCase &c : cases)
      EXPECT_EQ(originalSourceLine(served, c.lineStart, c.offset, c.maxLength), c.line)
          << c.lineStart << ' ' << c.offset << " copy " << copy;
  }
  unregisterServedSource(served.data());
  // A buffer served unchanged is its own text.
  EXPECT_EQ(originalSourceLine(served, 10, 10, 100), std::string("#WARNING y"));
}

// A line end the served text put where the original has none does not end the line, and
// the original's line end that the served text replaced does, past any number of changes.
TEST(ServedSources, OriginalLineEndsOnlyWhereTheOriginalHasThem) {
  const std::string served = "a\nb c d\ne\nf";
  const std::string original = "aXb\nc d e\nf";
  auto source = std::make_shared<ServedSource>();
  for (size_t i = 0; i < served.size(); ++i)
    if (served[i] != original[i])
      source->changes.push_back({uint32_t(i), original[i]});
  registerServedSource(served.data(), source);
  EXPECT_EQ(originalSourceLine(served, 0, 0, 100), std::string("aXb"));
  EXPECT_EQ(originalSourceLine(served, 4, 4, 100), std::string("c d e"));
  EXPECT_EQ(originalSourceLine(served, 4, 4, 4), std::nullopt);
  EXPECT_EQ(originalSourceLine(served, 10, 10, 100), std::string("f"));
  unregisterServedSource(served.data());
}

// The end of a line is found eight characters at a time: a line feed, carriage return or
// null byte at each place of a word, in the words that follow, and none before the end.
TEST(ServedSources, LineEndsAtEachPlaceOfAWord) {
  for (char end : {'\n', '\r', '\0'})
    for (size_t at = 0; at < 20; ++at)
      for (size_t offset : {size_t(0), at / 2, at}) {
        std::string text(at, 'x');
        text += end;
        text += "tail\nmore";
        EXPECT_EQ(originalSourceLine(text, 0, offset, 100), std::string(at, 'x'))
            << int(end) << " " << at << " " << offset;
      }
  for (size_t size = 0; size < 20; ++size)
    EXPECT_EQ(originalSourceLine(std::string(size, 'x') + "y", 0, 0, 100), std::string(size, 'x') + "y") << size;
  // Bytes with the high bit set are no line ends.
  EXPECT_EQ(originalSourceLine("\x8a\x8d\x80\xff\x0a\x8a\x8d\x80\xff\x0b\x8a", 0, 0, 100), std::string("\x8a\x8d\x80\xff"));
  EXPECT_EQ(originalSourceLine("\x8a\x8d\x80\xff\x0b\x8a\x8d\x80\xff\x0b\x8a\n", 0, 0, 100),
            std::string("\x8a\x8d\x80\xff\x0b\x8a\x8d\x80\xff\x0b\x8a"));
}
