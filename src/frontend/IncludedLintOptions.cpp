#include "frontend/IncludedLintOptions.h"

#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <map>

namespace tarvex {

namespace {

/// What one header brings; `reading` while its own includes are being followed (a
/// header that includes itself brings nothing more).
struct HeaderOptions {
  std::vector<ServedTextOption> options;
  bool reading = true;
};

struct HeaderCache {
  /// The include directories the entries were found with.
  std::vector<std::string> directories;
  std::map<std::string, HeaderOptions> byPath;
};

thread_local HeaderCache cache;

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

} // namespace

const std::vector<ServedTextOption> *optionsOfIncludedHeader(const std::string &includer, llvm::StringRef name,
                                                             bool angled, const SourceRewriteTables &tables) {
  std::vector<std::string> dirs = searchDirectories();
  if (dirs != cache.directories) {
    cache.byPath.clear();
    cache.directories = dirs;
  }
  std::string path = findHeader(includer, name, angled, dirs);
  if (path.empty())
    return nullptr;
  llvm::SmallString<256> real;
  if (!llvm::sys::fs::real_path(path, real))
    path = std::string(real);
  auto [it, fresh] = cache.byPath.try_emplace(path);
  HeaderOptions &entry = it->second;
  if (fresh) {
    llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer = llvm::MemoryBuffer::getFile(path);
    llvm::StringRef text = buffer ? (*buffer)->getBuffer() : llvm::StringRef();
    // Only a lint comment or an #include of the header can bring anything.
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
