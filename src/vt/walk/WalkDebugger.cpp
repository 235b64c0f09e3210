// What the step debugger shows of a walk: its function, the specific walks in progress,
// the variables and cells with their values.
#include "vt/walk/FunctionWalk.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex::vt::walk {

std::string FunctionWalk::walkedFunctionName() const { return function_->getNameAsString(); }

std::vector<std::string> FunctionWalk::specificWalkTexts() const {
  std::vector<std::string> texts = replayPath_;
  for (const std::unique_ptr<CallFrame> &f : frames_)
    texts.push_back(callText(*f));
  return texts;
}

void FunctionWalk::dumpVariables(llvm::StringRef name) {
  llvm::raw_ostream &err = threadErrs();
  if (name.empty())
    err << "### function " << function_->getNameAsString() << " ###\n";
  for (size_t id = 0; id < state_.cells.size() && id < declOf_.size(); ++id) {
    const clang::ValueDecl *d = declOf_[id];
    if (!d || (!name.empty() && d->getName() != name))
      continue;
    err << d->getName() << " = " << argumentText(valueOf(state_.cells[id]), std::nullopt) << " $"
        << id + 1 << (state_.cells[id].pendingAssignment ? " (=)" : "") << "\n";
    if (!name.empty()) {
      err << "history:\n";
      err.flush();
      reportHistory(state_.cells[id].history);
    }
  }
}

void FunctionWalk::dumpCells(llvm::StringRef tag) {
  llvm::raw_ostream &err = threadErrs();
  if (tag.empty())
    err << "### function " << function_->getNameAsString() << " ###\n";
  for (size_t id = 0; id < state_.cells.size(); ++id) {
    if (!tag.empty() && tag != std::to_string(id + 1))
      continue;
    const Cell &c = state_.cells[id];
    err << argumentText(valueOf(c), std::nullopt);
    if (c.file)
      err << " " << files_[c.file].toString(0);
    err << " $" << id + 1 << "\n";
  }
}

std::string FunctionWalk::thisText() const { return ""; }

void FunctionWalk::dumpReturnValues() {
  for (const std::unique_ptr<CallFrame> &f : frames_)
    if (f->result)
      threadErrs() << argumentText(*f->result, std::nullopt) << "\n";
}

} // namespace tarvex::vt::walk
