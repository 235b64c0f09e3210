#include "frontend/IncludedLintOptions.h"

#include "contexts/LintContextManager.h"
#include "core/SharedAnswerMap.h"
#include "frontend/ScanStops.h"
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
  llvm::StringMap<HeaderOptions> byPath;
  llvm::StringMap<Reach> reach;
  /// The headers whose answer waits for a header still being read, in the order met.
  std::vector<std::string> waiting;
  /// The shared answers for `directories` (entries of a map that only grows).
  SharedAnswers *shared = nullptr;
  /// Where a name leads, as `findRealHeader` answered on this thread (keyed as the shared
  /// answers are).
  llvm::StringMap<std::string> found;
};

thread_local HeaderCache cache;

/// What every module thread finds alike for one list of include directories: where a name
/// leads, and the settled answers of `reachesLint`. Both depend only on the files and the
/// directories, never on a module's options, so the threads share them.
struct SharedAnswers {
  /// A look-up of `findRealHeader` (its key, see `lookUpKey`) to the real path of the
  /// header found, empty when none is.
  SharedAnswerMap<std::string> found;
  SharedAnswerMap<bool> reach;
};

/// What `reachesLint` reads in one header: whether it holds a lint comment, else the names
/// it may include, in order.
struct HeaderScan {
  bool holdsLint = false;
  /// The names one after the other; each is its end in `text` and whether it is angled.
  std::string text;
  std::vector<std::pair<uint32_t, bool>> names;
};

// Every module thread asks about each header it meets, and the threads that start together
// meet the same headers: the answers are worked out, and the headers read, with no lock
// held (a look-up made under one lock kept every thread waiting for its system calls). Two
// threads that ask at once may both work an answer out; both get the first one entered.
struct SharedHeaderAnswers {
  /// What each header holds, whatever the include directories (see `scanOfHeader`).
  SharedAnswerMap<HeaderScan> scans;
  /// Guards `byDirectories` alone.
  std::mutex mutex;
  std::map<std::vector<std::string>, SharedAnswers> byDirectories;
  /// A directory to its real path, whatever the include directories.
  SharedAnswerMap<std::string> realDirectories;
  /// Whether a path names a directory: nothing is found in one that does not.
  SharedAnswerMap<bool> isDirectory;
};

/// Never destroyed: a module thread may still ask while the program's exit runs.
SharedHeaderAnswers &sharedAnswers() {
  static auto *answers = new SharedHeaderAnswers;
  return *answers;
}

/// The shared answers for the directories of the thread's cache.
SharedAnswers &answersForCache() {
  if (!cache.shared) {
    SharedHeaderAnswers &shared = sharedAnswers();
    std::lock_guard<std::mutex> lock(shared.mutex);
    cache.shared = &shared.byDirectories[cache.directories];
  }
  return *cache.shared;
}

std::vector<std::string> searchDirectories() {
  const IncludeOptions &includes = currentContext().includes;
  std::vector<std::string> dirs = includes.includeDirectories;
  dirs.insert(dirs.end(), includes.lateIncludeDirectories.begin(), includes.lateIncludeDirectories.end());
  dirs.push_back(".");
  return dirs;
}

std::string realHeaderPath(std::string path) {
  llvm::SmallString<256> real;
  if (!llvm::sys::fs::real_path(path, real))
    path = std::string(real);
  return path;
}

/// The real path of the directory `dir` ("" is the current one), looked up once for all
/// threads; `dir` itself when it has none.
const std::string &realDirectory(llvm::StringRef dir) {
  if (dir.empty())
    dir = ".";
  return sharedAnswers().realDirectories.findOrEnter(dir, [dir] { return realHeaderPath(dir.str()); });
}

constexpr bool isSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

/// `name` appended to `path` as the path library appends it, with the usual case (a path
/// without a separator at its end, a name without one at its start: one separator between
/// them) spared the cost of its general one: it is asked for every candidate of every
/// header name.
void appendName(llvm::SmallVectorImpl<char> &path, llvm::StringRef name) {
#ifndef _WIN32
  if (!path.empty() && path.back() != '/' && !name.empty() && name.front() != '/') {
    path.push_back('/');
    path.append(name.begin(), name.end());
    return;
  }
#endif
  llvm::sys::path::append(path, name);
}

/// Where the last component of `path` begins.
size_t nameStart(llvm::StringRef path) {
  size_t k = path.size();
  while (k > 0 && !isSeparator(path[k - 1]))
    --k;
  return k;
}

/// The directory of the file `path` names: what comes before its last component, without
/// the separators ("" for a name alone, "/" for a file in the root). A search of the
/// last separator: the general parent path costs more, and it is asked for every
/// candidate of every header name.
llvm::StringRef directoryOf(llvm::StringRef path) {
  size_t end = nameStart(path);
  while (end > 1 && isSeparator(path[end - 1]))
    --end;
  return path.take_front(end);
}

/// Whether `dir` ("" is the current directory) is one, asked once for all threads: most
/// headers are missing from most include directories, and a name with a directory part
/// (bits/types.h) from all that lack that subdirectory.
bool isDirectory(llvm::StringRef dir) {
  if (dir.empty())
    dir = ".";
  return sharedAnswers().isDirectory.findOrEnter(dir, [dir] { return llvm::sys::fs::is_directory(dir); });
}

/// The real path of the header at `candidate`, empty when no file is there: a directory
/// is no header. A file that is no symbolic link is the real path of its directory and
/// its own name, so only a link pays for the resolution of the whole path.
std::string realFileAt(llvm::StringRef path) {
  llvm::sys::fs::file_status status;
  if (llvm::sys::fs::status(path, status, /*follow=*/false))
    return {};
  if (llvm::sys::fs::is_symlink_file(status)) {
    if (llvm::sys::fs::status(path, status) || llvm::sys::fs::is_directory(status))
      return {};
    llvm::SmallString<256> real;
    return llvm::sys::fs::real_path(path, real) ? std::string(path) : std::string(real);
  }
  if (llvm::sys::fs::is_directory(status))
    return {};
  llvm::StringRef dir = directoryOf(path);
  llvm::SmallString<256> real(realDirectory(dir));
  appendName(real, path.substr(nameStart(path)));
  return std::string(real);
}

/// Where the header `name` leads: an absolute name is itself, a quoted one (`beside` the
/// includer's directory) is found beside the includer only, an angled one in the
/// directories in order. Real paths; empty when none is found.
std::string lookUpHeader(llvm::StringRef beside, llvm::StringRef name, bool quoted,
                         const std::vector<std::string> &dirs) {
  if (llvm::sys::path::is_absolute(name)) {
    if (!llvm::sys::fs::exists(name))
      return {};
    return realHeaderPath(name.str());
  }
  if (quoted) {
    llvm::SmallString<256> candidate(beside);
    appendName(candidate, name);
    return realFileAt(candidate);
  }
  for (const std::string &dir : dirs) {
    llvm::SmallString<256> candidate(dir);
    appendName(candidate, name);
    if (!isDirectory(directoryOf(candidate)))
      continue;
    std::string found = realFileAt(candidate);
    if (!found.empty())
      return found;
  }
  return {};
}

/// The key of a look-up: 'q' and the includer's directory for the place beside it, 'a'
/// for the directories; a NUL, then the name.
llvm::SmallString<256> lookUpKey(llvm::StringRef beside, llvm::StringRef name, bool quoted) {
  llvm::SmallString<256> key;
  key.push_back(quoted ? 'q' : 'a');
  if (quoted)
    key.append(beside);
  key.push_back('\0');
  key.append(name);
  return key;
}

const std::string &findSharedRealHeader(llvm::StringRef beside, llvm::StringRef name, bool quoted,
                                        const std::vector<std::string> &dirs);

/// The real path of the header `name` included from a file in the directory `beside`
/// (empty when none is found): a quoted name is looked for beside the includer first, then
/// as an angled one in the directories. Each look-up is made once for all threads,
/// whatever includer asks.
const std::string &findRealHeader(llvm::StringRef beside, llvm::StringRef name, bool angled,
                                  const std::vector<std::string> &dirs) {
  if (!angled && !llvm::sys::path::is_absolute(name)) {
    const std::string &found = findSharedRealHeader(beside, name, true, dirs);
    if (!found.empty())
      return found;
  }
  return findSharedRealHeader({}, name, false, dirs);
}

/// One look-up of `findRealHeader`: this thread's answer, else the threads' shared one,
/// else a fresh one.
const std::string &findSharedRealHeader(llvm::StringRef beside, llvm::StringRef name, bool quoted,
                                        const std::vector<std::string> &dirs) {
  llvm::SmallString<256> key = lookUpKey(beside, name, quoted);
  auto [own, fresh] = cache.found.try_emplace(key);
  if (!fresh)
    return own->second;
  own->second =
      answersForCache().found.findOrEnter(key, [&] { return lookUpHeader(beside, name, quoted, dirs); });
  return own->second;
}

/// The settled answer of `reachesLint` for `path` that any thread found, if one did.
std::optional<bool> sharedReach(const std::string &path) {
  if (const bool *known = answersForCache().reach.find(path))
    return *known;
  return std::nullopt;
}

/// Whether the slash at `k` begins a lint comment.
bool lintCommentAt(llvm::StringRef text, size_t k) {
  return k + 1 < text.size() && (text[k + 1] == '*' || text[k + 1] == '/') && text.substr(k + 2).starts_with("lint");
}

/// Whether a slash from `from` on begins a lint comment: each slash found with memchr.
bool lintCommentFrom(llvm::StringRef text, size_t from) {
  for (size_t k = text.find('/', from); k != llvm::StringRef::npos; k = text.find('/', k + 1))
    if (lintCommentAt(text, k))
      return true;
  return false;
}

#if defined(TARVEX_SCAN_STOPS_AVX2)
/// Among the 32 bytes at `p`, the slashes two bytes before an 'l' (the two bytes after them
/// are read as well).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i slashesBeforeEll(const char *p) {
  return _mm256_and_si256(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), _mm256_set1_epi8('/')),
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 2)), _mm256_set1_epi8('l')));
}

/// lintCommentFrom over the blocks of 64 bytes wholly in `text` (with the two bytes after
/// each), where only a slash two bytes before an 'l' is looked at; the rest from where the
/// blocks end.
[[gnu::target("avx2")]] bool lintCommentByBlocks(llvm::StringRef text) {
  const char *data = text.data();
  const size_t blocks = text.size() < 66 ? 0 : (text.size() - 2) / 64;
  for (size_t block = 0; block < blocks; ++block) {
    const size_t k = block * 64;
    const __m256i first = slashesBeforeEll(data + k), second = slashesBeforeEll(data + k + 32);
    if (_mm256_testz_si256(_mm256_or_si256(first, second), _mm256_or_si256(first, second)))
      continue;
    uint64_t places = uint64_t(uint32_t(_mm256_movemask_epi8(first))) |
                      uint64_t(uint32_t(_mm256_movemask_epi8(second))) << 32;
    for (; places; places &= places - 1)
      if (lintCommentAt(text, k + size_t(__builtin_ctzll(places))))
        return true;
  }
  return lintCommentFrom(text, blocks * 64);
}
#endif

} // namespace

/// Whether `text` may hold a lint comment: one begins "/*lint" or "//lint". A header holds
/// many slashes (two begin each line of a comment of its documentation) and mostly no
/// lint comment: where the processor can, 64 bytes at a time are sifted for the slashes
/// that stand two bytes before an 'l', and only those few are read.
bool holdsLintComment(llvm::StringRef text) {
#if defined(TARVEX_SCAN_STOPS_AVX2)
  if (scan_stops::hasAvx2())
    return lintCommentByBlocks(text);
#endif
  return lintCommentFrom(text, 0);
}

namespace {

/// The text of a header, read, not mapped: a mapping made and let go takes the address
/// space's lock for writing, which stalls the page faults of every other thread. A volatile
/// file is read only when a null terminator is asked for; without one it is mapped still.
llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> readHeader(const std::string &path) {
  return llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/true, /*IsVolatile=*/true);
}

/// The scan of the header at the real path `path`, kept for all threads: it depends on the
/// file alone.
const HeaderScan &scanOfHeader(const std::string &path) {
  return sharedAnswers().scans.findOrEnter(path, [&path] {
    HeaderScan scan;
    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer = readHeader(path);
    llvm::StringRef text = buffer ? (*buffer)->getBuffer() : llvm::StringRef();
    scan.holdsLint = holdsLintComment(text);
    if (!scan.holdsLint)
      forEachIncludeName(text, [&](llvm::StringRef name, bool angled) {
        scan.text.append(name);
        scan.names.emplace_back(uint32_t(scan.text.size()), angled);
      });
    return scan;
  });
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
  const HeaderScan &scan = scanOfHeader(path);
  bool yes = scan.holdsLint;
  unsigned ownLow = depth;
  const llvm::StringRef beside = llvm::sys::path::parent_path(path);
  for (size_t k = 0, begin = 0; k < scan.names.size() && !yes; begin = scan.names[k++].first) {
    llvm::StringRef name = llvm::StringRef(scan.text).slice(begin, scan.names[k].first);
    const std::string &found = findRealHeader(beside, name, scan.names[k].second, dirs);
    if (!found.empty())
      yes = reachesLint(found, dirs, depth + 1, ownLow);
  }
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
  SharedAnswerMap<bool> &answers = answersForCache().reach;
  for (size_t k = waitingMark; k < cache.waiting.size(); ++k) {
    cache.reach[cache.waiting[k]].state = settled;
    answers.enter(cache.waiting[k], yes);
  }
  answers.enter(path, yes);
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
  std::string path = findRealHeader(llvm::sys::path::parent_path(includer), name, angled, dirs);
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
      if (llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> read = readHeader(path))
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
