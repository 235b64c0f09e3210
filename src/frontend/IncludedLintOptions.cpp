#include "frontend/IncludedLintOptions.h"

#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace tarvex {

namespace {

/// What one header brings; `reading` while its own includes are being followed (a
/// header that includes itself brings nothing more).
struct HeaderOptions {
  std::vector<ServedTextOption> options;
  bool reading = true;
};

/// Whether a lint comment can stand in a header or in a header it may include: known
/// (`Yes`, `No`), or open while the header is being read or waits for one above it.
struct Reach {
  enum State : uint8_t { Open, Yes, No } state = Open;
  /// While open: the depth of the highest header being read that the answer waits for.
  unsigned low = 0;
};

struct SharedAnswers;

struct HeaderCache {
  /// The include directories the entries were found with.
  std::vector<std::string> directories;
  std::map<std::string, HeaderOptions> byPath;
  std::map<std::string, Reach> reach;
  /// The headers whose answer waits for a header still being read, in the order met.
  std::vector<std::string> waiting;
  /// The shared answers for `directories` (entries of a map that only grows).
  SharedAnswers *shared = nullptr;
  /// Where a name leads, as `findRealHeader` answered on this thread: keyed by the
  /// directory a quoted name is looked for in first (empty for an angled one), a NUL and
  /// the name.
  llvm::StringMap<std::string> found;
};

thread_local HeaderCache cache;

/// What every module thread finds alike for one list of include directories: where a name
/// leads, and the settled answers of `reachesLint`. Both depend only on the files and the
/// directories, never on a module's options, so the threads share them.
struct SharedAnswers {
  /// (the directory a quoted name is looked for in first, empty for an angled name; the
  /// name) to the real path of the header found, empty when none is.
  std::map<std::pair<std::string, std::string>, std::string> found;
  std::map<std::string, bool> reach;
};

struct SharedHeaderAnswers {
  std::mutex mutex;
  std::map<std::vector<std::string>, SharedAnswers> byDirectories;
};

/// Never destroyed: a module thread may still ask while the program's exit runs.
SharedHeaderAnswers &sharedAnswers() {
  static auto *answers = new SharedHeaderAnswers;
  return *answers;
}

/// The shared answers for the directories of the thread's cache; under the mutex.
SharedAnswers &answersForCache() {
  if (!cache.shared)
    cache.shared = &sharedAnswers().byDirectories[cache.directories];
  return *cache.shared;
}

std::vector<std::string> searchDirectories() {
  const IncludeOptions &includes = currentContext().includes;
  std::vector<std::string> dirs = includes.includeDirectories;
  dirs.insert(dirs.end(), includes.lateIncludeDirectories.begin(), includes.lateIncludeDirectories.end());
  dirs.push_back(".");
  return dirs;
}

std::string findHeader(const std::string &includer, llvm::StringRef name, bool angled,
                       const std::vector<std::string> &dirs) {
  if (llvm::sys::path::is_absolute(name))
    return llvm::sys::fs::exists(name) ? name.str() : std::string();
  if (!angled) {
    llvm::SmallString<256> beside(llvm::sys::path::parent_path(includer));
    llvm::sys::path::append(beside, name);
    if (llvm::sys::fs::exists(beside) && !llvm::sys::fs::is_directory(beside))
      return std::string(beside);
  }
  for (const std::string &dir : dirs) {
    llvm::SmallString<256> candidate(dir);
    llvm::sys::path::append(candidate, name);
    if (llvm::sys::fs::exists(candidate) && !llvm::sys::fs::is_directory(candidate))
      return std::string(candidate);
  }
  return {};
}

std::string realHeaderPath(std::string path) {
  llvm::SmallString<256> real;
  if (!llvm::sys::fs::real_path(path, real))
    path = std::string(real);
  return path;
}

std::string findSharedRealHeader(const std::string &includer, llvm::StringRef name, bool angled,
                                 const std::vector<std::string> &dirs, std::pair<std::string, std::string> key);

/// The real path of the header `name` included from `includer` (empty when none is found),
/// looked up once for all threads.
std::string findRealHeader(const std::string &includer, llvm::StringRef name, bool angled,
                           const std::vector<std::string> &dirs) {
  std::pair<std::string, std::string> key(
      angled || llvm::sys::path::is_absolute(name) ? std::string() : llvm::sys::path::parent_path(includer).str(),
      name.str());
  llvm::SmallString<256> ownKey(key.first);
  ownKey.push_back('\0');
  ownKey.append(key.second);
  auto [own, fresh] = cache.found.try_emplace(ownKey);
  if (!fresh)
    return own->second;
  own->second = findSharedRealHeader(includer, name, angled, dirs, std::move(key));
  return own->second;
}

/// `findRealHeader` once no answer of this thread was found: the threads' shared answer,
/// or a fresh look-up.
std::string findSharedRealHeader(const std::string &includer, llvm::StringRef name, bool angled,
                                 const std::vector<std::string> &dirs, std::pair<std::string, std::string> key) {
  SharedHeaderAnswers &shared = sharedAnswers();
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    SharedAnswers &answers = answersForCache();
    auto it = answers.found.find(key);
    if (it != answers.found.end())
      return it->second;
  }
  std::string found = findHeader(includer, name, angled, dirs);
  if (!found.empty())
    found = realHeaderPath(std::move(found));
  std::lock_guard<std::mutex> lock(shared.mutex);
  answersForCache().found.emplace(std::move(key), found);
  return found;
}

/// The settled answer of `reachesLint` for `path` that any thread found, if one did.
std::optional<bool> sharedReach(const std::string &path) {
  SharedHeaderAnswers &shared = sharedAnswers();
  std::lock_guard<std::mutex> lock(shared.mutex);
  SharedAnswers &answers = answersForCache();
  auto it = answers.reach.find(path);
  if (it == answers.reach.end())
    return std::nullopt;
  return it->second;
}

/// Whether `text` may hold a lint comment: one begins "/*lint" or "//lint". One pass that
/// finds each '/' with memchr reads a header faster than two searches for the words.
bool holdsLintComment(llvm::StringRef text) {
  for (size_t k = text.find('/'); k != llvm::StringRef::npos; k = text.find('/', k + 1))
    if (k + 1 < text.size() && (text[k + 1] == '*' || text[k + 1] == '/') && text.substr(k + 2).starts_with("lint"))
      return true;
  return false;
}

/// Whether the text of `path` or of a header it may include holds a lint comment, found as the includes of `optionsOfIncludedHeader` are. The headers
/// that include each other answer alike: a header whose answer waits for one above it
/// (`low` below `depth`) is settled with the answer of that one.
bool reachesLint(const std::string &path, const std::vector<std::string> &dirs, unsigned depth, unsigned &low) {
  auto [it, fresh] = cache.reach.try_emplace(path);
  Reach &entry = it->second;
  if (!fresh) {
    if (entry.state == Reach::Open)
      low = std::min(low, entry.low);
    return entry.state == Reach::Yes;
  }
  if (std::optional<bool> known = sharedReach(path)) {
    entry.state = *known ? Reach::Yes : Reach::No;
    return *known;
  }
  entry.low = depth;
  const size_t waitingMark = cache.waiting.size();
  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer = llvm::MemoryBuffer::getFile(path);
  llvm::StringRef text = buffer ? (*buffer)->getBuffer() : llvm::StringRef();
  bool yes = holdsLintComment(text);
  unsigned ownLow = depth;
  if (!yes)
    forEachIncludeName(text, [&](llvm::StringRef name, bool angled) {
      if (yes)
        return;
      std::string found = findRealHeader(path, name, angled, dirs);
      if (!found.empty())
        yes = reachesLint(found, dirs, depth + 1, ownLow);
    });
  if (!yes && ownLow < depth) {
    // Waits for a header above: settled when that one is.
    entry.low = ownLow;
    low = std::min(low, ownLow);
    cache.waiting.push_back(path);
    return false;
  }
  // Those that waited below this header share its answer: they reach it and it them
  // (or, with a "yes", the answer holds for everything that reaches this header).
  const Reach::State settled = yes ? Reach::Yes : Reach::No;
  {
    SharedHeaderAnswers &shared = sharedAnswers();
    std::lock_guard<std::mutex> lock(shared.mutex);
    std::map<std::string, bool> &answers = answersForCache().reach;
    for (size_t k = waitingMark; k < cache.waiting.size(); ++k) {
      cache.reach[cache.waiting[k]].state = settled;
      answers.emplace(cache.waiting[k], yes);
    }
    answers.emplace(path, yes);
  }
  cache.waiting.resize(waitingMark);
  entry.state = settled;
  return yes;
}

void useDirectories(const std::vector<std::string> &dirs) {
  if (dirs != cache.directories) {
    cache.byPath.clear();
    cache.reach.clear();
    cache.waiting.clear();
    cache.found.clear();
    cache.shared = nullptr;
    cache.directories = dirs;
  }
}

} // namespace

std::vector<std::string> headerSearchDirectories() { return searchDirectories(); }

bool headerMayHoldLintComments(const std::string &path) {
  std::vector<std::string> dirs = searchDirectories();
  useDirectories(dirs);
  unsigned low = 0;
  return reachesLint(realHeaderPath(path), dirs, 0, low);
}

const std::vector<ServedTextOption> *optionsOfIncludedHeader(const std::string &includer, llvm::StringRef name,
                                                             bool angled, const SourceRewriteTables &tables) {
  std::vector<std::string> dirs = searchDirectories();
  useDirectories(dirs);
  std::string path = findRealHeader(includer, name, angled, dirs);
  if (path.empty())
    return nullptr;
  auto [it, fresh] = cache.byPath.try_emplace(path);
  HeaderOptions &entry = it->second;
  if (fresh) {
    // Only a lint comment, in the header or in one it includes, can bring anything; most
    // headers (the system's) have none anywhere below them and are not read again.
    unsigned low = 0;
    std::unique_ptr<llvm::MemoryBuffer> buffer;
    if (reachesLint(path, dirs, 0, low))
      if (llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> read = llvm::MemoryBuffer::getFile(path))
        buffer = std::move(*read);
    llvm::StringRef text = buffer ? buffer->getBuffer() : llvm::StringRef();
    if (text.contains("lint") || text.contains("include") || text.contains("import")) {
      std::vector<ServedTextOption> found;
      SourceRewriteTables scan = tables;
      scan.appliedOptions = &found;
      scan.includedOptions = [&path, &scan](llvm::StringRef inner, bool innerAngled) {
        return optionsOfIncludedHeader(path, inner, innerAngled, scan);
      };
      std::string served;
      std::vector<SizeofUse> uses;
      rewriteSourceText(text, scan, served, uses);
      // The cache may have grown while the header's own includes were read.
      HeaderOptions &done = cache.byPath[path];
      done.options = std::move(found);
    }
    cache.byPath[path].reading = false;
    HeaderOptions &done = cache.byPath[path];
    return done.options.empty() ? nullptr : &done.options;
  }
  if (entry.reading || entry.options.empty())
    return nullptr;
  return &entry.options;
}

} // namespace tarvex
