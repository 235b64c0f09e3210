#include "pp/CallbackFanOut.h"

#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"

#include <array>
#include <vector>

namespace tarvex {

namespace {

class CallbackFanOut;

/// The fan-out of each of the thread's live preprocessors that callbacks may still join,
/// with the head of the preprocessor's chain once it was added: callbacks join it while
/// no other object was added after it, so that the order of the chain holds.
struct OpenFanOut {
  CallbackFanOut *fanOut = nullptr;
  const clang::PPCallbacks *head = nullptr;
};
thread_local llvm::DenseMap<const clang::Preprocessor *, OpenFanOut> openFanOuts;

class CallbackFanOut : public clang::PPCallbacks {
public:
  explicit CallbackFanOut(const clang::Preprocessor &pp) : pp_(pp) {}
  ~CallbackFanOut() override {
    auto it = openFanOuts.find(&pp_);
    if (it != openFanOuts.end() && it->second.fanOut == this)
      openFanOuts.erase(it);
    // The first added go first, as the chain's objects do.
    for (std::unique_ptr<clang::PPCallbacks> &callbacks : owned_)
      callbacks.reset();
  }

  void add(std::unique_ptr<clang::PPCallbacks> callbacks, uint64_t events) {
    clang::PPCallbacks *added = callbacks.get();
    for (unsigned event = 0; event < NumPreprocessorEvents; ++event)
      if (events >> event & 1)
        called_[event].insert(called_[event].begin(), added);
    all_.insert(all_.begin(), added);
    owned_.push_back(std::move(callbacks));
  }

#define PP_EVENT(Name, Parameters, Arguments)                                                              \
  void Name Parameters override {                                                                          \
    for (clang::PPCallbacks *callbacks : called_[PPEvent_##Name])                                          \
      callbacks->Name Arguments;                                                                           \
  }
#define PP_QUERY(Name, Parameters, Arguments)                                                              \
  bool Name Parameters override {                                                                          \
    bool any = false;                                                                                      \
    for (clang::PPCallbacks *callbacks : called_[PPEvent_##Name])                                          \
      any |= callbacks->Name Arguments;                                                                    \
    return any;                                                                                            \
  }
#define PP_OVERLOADED(Name, Parameters, Arguments)                                                         \
  void Name Parameters override {                                                                          \
    for (clang::PPCallbacks *callbacks : all_)                                                             \
      callbacks->Name Arguments;                                                                           \
  }
#include "pp/PreprocessorEvents.def"

private:
  const clang::Preprocessor &pp_;
  /// For each event, the objects whose class overrides its function, the last added first.
  std::array<llvm::SmallVector<clang::PPCallbacks *, 4>, NumPreprocessorEvents> called_;
  /// Every object, the last added first.
  llvm::SmallVector<clang::PPCallbacks *, 12> all_;
  /// Every object, the first added first.
  std::vector<std::unique_ptr<clang::PPCallbacks>> owned_;
};

} // namespace

void addLintCallbacks(clang::Preprocessor &pp, std::unique_ptr<clang::PPCallbacks> callbacks, uint64_t events) {
  OpenFanOut &open = openFanOuts[&pp];
  if (!open.fanOut || pp.getPPCallbacks() != open.head) {
    auto fanOut = std::make_unique<CallbackFanOut>(pp);
    CallbackFanOut *added = fanOut.get();
    pp.addPPCallbacks(std::move(fanOut));
    open.fanOut = added;
    open.head = pp.getPPCallbacks();
  }
  open.fanOut->add(std::move(callbacks), events);
}

} // namespace tarvex
