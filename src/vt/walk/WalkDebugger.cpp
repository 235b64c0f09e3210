// What the step debugger shows of a walk: its function, the specific walks in progress,
// the variables and cells with their values.
#include "diag/DiagnosticHook.h"
#include "vt/walk/FunctionWalk.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex::vt::walk {

// Turns the state of a walk into text and numbered lists that a debugger can show. WalkScopeView
// numbers the scopes, three predefined ones first and then the walk's open scopes from the outside
// in, and cellsOf decides which cells a scope holds. The dump methods, the variable lists and the
// cell values are built on that choice and compute it afresh on every call, so an index stays good
// just as long as the walk does not move on. A cell is named to the user by its tag, which is its
// index plus one. The trace methods stand apart: they write single events to the thread's error
// stream while the walk runs.
std::string FunctionWalk::walkedFunctionName() const { return function_->getNameAsString(); }

std::vector<std::string> FunctionWalk::specificWalkTexts() const {
  // The replay path comes first, so the texts run on from it into the frames in progress, in the
  // order of frames_.
  std::vector<std::string> texts = replayPath_;
  for (const std::unique_ptr<CallFrame> &f : frames_)
    texts.push_back(callText(*f));
  return texts;
}

// An empty name lists the variables of every scope under headings; a given name drops the headings
// and adds the scope and history to each match.
void FunctionWalk::dumpVariables(llvm::StringRef name) {
  llvm::raw_ostream &err = threadErrs();
  WalkScopeView view(*this);
  for (unsigned scope = 0; scope < view.numScopes(); ++scope) {
    if (name.empty())
      err << "### " << view.scopeName(scope) << " ###\n";
    for (size_t id : view.cellsOf(scope)) {
      // The declaration equals the owner just for a cell that stands for a whole variable. Member
      // cells differ from their owner and are passed over here, though dumpCells shows them.
      const clang::ValueDecl *d = declOf_[id];
      if (!d || d != ownerOf_[id] || (!name.empty() && d->getName() != name))
        continue;
      // The tag is the index plus one, so cell 0 prints as $1. The mark (=) says that the last
      // assignment is still pending, with no read recorded for it.
      err << d->getName() << " = " << argumentText(valueOf(state_.cells[id]), std::nullopt) << " $"
          << id + 1 << (state_.cells[id].pendingAssignment ? " (=)" : "") << "\n";
      if (!name.empty()) {
        err << "scope: " << view.scopeName(scope) << "\nhistory:\n";
        // Flushed first so that the heading comes before the history even if the report is written
        // by another route.
        err.flush();
        StandaloneSupplementals standalone;
        reportHistory(state_.cells[id].history);
      }
    }
  }
}

void FunctionWalk::dumpCells(llvm::StringRef tag) {
  llvm::raw_ostream &err = threadErrs();
  WalkScopeView view(*this);
  for (unsigned scope = 0; scope < view.numScopes(); ++scope) {
    if (tag.empty())
      err << "### " << view.scopeName(scope) << " ###\n";
    for (size_t id : view.cellsOf(scope)) {
      // The tag is compared as decimal text without the dollar sign: "3" selects cell 2, while
      // "$3" or "03" selects nothing.
      if (!tag.empty() && tag != std::to_string(id + 1))
        continue;
      const Cell &c = state_.cells[id];
      err << argumentText(valueOf(c), std::nullopt);
      // File index 0 means that the cell has no file, so it is tested before files_ is indexed.
      if (c.file)
        err << " " << files_[c.file].toString(0);
      err << " $" << id + 1 << "\n";
    }
  }
}

std::string FunctionWalk::thisText() const { return ""; }

// Frames without a result yet print nothing, so the output lines cannot be matched to frames by
// position.
void FunctionWalk::dumpReturnValues() {
  for (const std::unique_ptr<CallFrame> &f : frames_)
    if (f->result)
      threadErrs() << argumentText(*f->result, std::nullopt) << "\n";
}

} // namespace tarvex::vt::walk

namespace tarvex::vt::walk {

namespace {

/// The scopes every walk has before those it opens.
enum : unsigned { kUnknownStorage, kStaticStorage, kDynamicStorage, kPredefinedScopes };

const char *openerName(const clang::Stmt *s) {
  switch (s->getStmtClass()) {
  case clang::Stmt::IfStmtClass: return "if statement";
  case clang::Stmt::WhileStmtClass: return "while statement";
  case clang::Stmt::ForStmtClass: return "for statement";
  case clang::Stmt::SwitchStmtClass: return "switch statement";
  case clang::Stmt::CXXForRangeStmtClass: return "ranged for statement";
  // Other openers share this text, a do statement among them.
  default: return "compound statement";
  }
}

} // namespace

unsigned WalkScopeView::numScopes() const {
  // With two scopes open this gives 5: numbers 0 to 2 are predefined, and 3 and 4 stand for
  // openScopes_[0] and [1].
  return kPredefinedScopes + unsigned(walk_.openScopes_.size());
}

std::string WalkScopeView::scopeName(unsigned scope) const {
  switch (scope) {
  case kUnknownStorage: return "unknown storage";
  case kStaticStorage: return "static storage";
  case kDynamicStorage: return "dynamic storage";
  default: break;
  }
  // The caller must pass a number below numScopes(), since the index is not checked here.
  const FunctionWalk::OpenScope &open = walk_.openScopes_[scope - kPredefinedScopes];
  if (open.function)
    return "function " + open.function->getNameAsString() + " parameters";
  return openerName(open.opener);
}

WalkScopeKind WalkScopeView::scopeKind(unsigned scope) const {
  switch (scope) {
  case kUnknownStorage: return WalkScopeKind::Unknown;
  case kStaticStorage: return WalkScopeKind::Static;
  case kDynamicStorage: return WalkScopeKind::Dynamic;
  default: return WalkScopeKind::Automatic;
  }
}

std::vector<size_t> WalkScopeView::cellsOf(unsigned scope) const {
  std::vector<size_t> cells;
  // The two tables can differ in length, so the scan stops at the shorter: with 5 cells and 4
  // owners it visits indices 0 to 3.
  const size_t count = std::min(walk_.state_.cells.size(), walk_.ownerOf_.size());
  // The storage of a string literal is static; of an allocation, dynamic.
  auto literal = [&](size_t id) {
    return id < walk_.heapObjectOf_.size() &&
           llvm::isa_and_present<clang::StringLiteral>(walk_.heapObjectOf_[id].allocation);
  };
  // Ownership alone is not enough here: the cells of template parameter objects and string
  // literals have no owning variable and are recognized by their declaration or allocation. Static
  // locals count too, as they have global storage.
  if (scope == kStaticStorage) {
    for (size_t id = 0; id < count; ++id)
      if (const clang::VarDecl *owner = walk_.ownerOf_[id];
          (owner && owner->hasGlobalStorage()) ||
          llvm::isa_and_present<clang::TemplateParamObjectDecl>(walk_.declOf_[id]) || literal(id))
        cells.push_back(id);
    return cells;
  }
  if (scope == kDynamicStorage) {
    // A literal also has an allocation recorded, so it is excluded here to keep it from appearing
    // under both static and dynamic storage. An allocation whose cell has not escaped is not
    // listed.
    for (size_t id = 0; id < std::min(count, walk_.heapObjectOf_.size()); ++id)
      if (walk_.heapObjectOf_[id].allocation && walk_.state_.cells[id].escaped && !literal(id))
        cells.push_back(id);
    return cells;
  }
  // Unknown storage and numbers past the last scope give an empty list.
  if (scope < kPredefinedScopes || scope >= numScopes())
    return cells;
  // A local variable belongs to the innermost scope open at its depth when it was made;
  // the parameters of a walked function to the function's own scope.
  const FunctionWalk::OpenScope &open = walk_.openScopes_[scope - kPredefinedScopes];
  // Depth alone cannot tell two sibling blocks apart; starting at firstCell leaves out cells made
  // before this scope opened.
  for (size_t id = open.firstCell; id < count; ++id) {
    const clang::VarDecl *owner = walk_.ownerOf_[id];
    // The comparison passes parameters in a function's scope and other locals in a statement's
    // scope, and rejects the two mixed cases.
    if (!owner || owner->hasGlobalStorage() ||
        clang::isa<clang::ParmVarDecl>(owner) != (open.function != nullptr))
      continue;
    // A variable made again (a declaration walked once more) shows its newest cell.
    if (walk_.declOf_[id] == owner && walk_.variableCell(owner) != int(id))
      continue;
    // The lookup goes by owner, so the member cells of a structure land in the scope of their
    // variable.
    auto local = walk_.localScopes_.find(owner);
    if (local != walk_.localScopes_.end() && local->second.first == open.depth)
      cells.push_back(id);
  }
  return cells;
}

// A structure with three member cells appears once, at the place of its first cell, so this list
// can be shorter than cellsOf and the two must not share indices.
std::vector<const clang::VarDecl *> WalkScopeView::variablesOf(unsigned scope) const {
  std::vector<const clang::VarDecl *> variables;
  llvm::SmallPtrSet<const clang::VarDecl *, 8> seen;
  // Cells of allocated storage and template parameter objects belong to no variable.
  for (size_t id : cellsOf(scope))
    if (walk_.ownerOf_[id] && seen.insert(walk_.ownerOf_[id]).second)
      variables.push_back(walk_.ownerOf_[id]);
  return variables;
}

unsigned WalkScopeView::numVariables(unsigned scope) const { return unsigned(variablesOf(scope).size()); }

const clang::ValueDecl *WalkScopeView::variable(unsigned scope, unsigned index) const {
  std::vector<const clang::VarDecl *> variables = variablesOf(scope);
  // An index past the end gives null, where cellValue gives an empty string.
  return index < variables.size() ? variables[index] : nullptr;
}

unsigned WalkScopeView::numCells(unsigned scope) const { return unsigned(cellsOf(scope).size()); }

// The index is a position in the scope's list, not a cell number: if the scope holds cells 4 and
// 7, index 1 reads cell 7, tagged $8.
std::string WalkScopeView::cellValue(unsigned scope, unsigned index) const {
  std::vector<size_t> cells = cellsOf(scope);
  if (index >= cells.size())
    return std::string();
  return walk_.argumentText(FunctionWalk::valueOf(walk_.state_.cells[cells[index]]), std::nullopt);
}

std::string WalkScopeView::variableValue(const clang::ValueDecl *variable) const {
  auto found = walk_.cellOf_.find(variable);
  const auto *v = llvm::dyn_cast_or_null<clang::VarDecl>(variable);
  // The direct map is tried first, then variableCell for variables; -1 leads on to the member
  // cells below.
  int own = found != walk_.cellOf_.end() ? found->second : v ? walk_.variableCell(v) : -1;
  if (own >= 0 && size_t(own) < walk_.state_.cells.size())
    return walk_.argumentText(FunctionWalk::valueOf(walk_.state_.cells[own]), std::nullopt);
  // A structure: the values of its members.
  std::string text;
  const size_t count = std::min(walk_.state_.cells.size(), walk_.ownerOf_.size());
  for (size_t id = 0; id < count; ++id)
    if (walk_.ownerOf_[id] == variable && walk_.declOf_[id] != variable)
      text += (text.empty() ? "{" : ", ") + walk_.declOf_[id]->getNameAsString() + " = " +
              walk_.argumentText(FunctionWalk::valueOf(walk_.state_.cells[id]), std::nullopt);
  // The opening brace was added with the first member, so an empty text means that no member was
  // found and gets no closing brace.
  return text.empty() ? text : text + "}";
}

void FunctionWalk::traceBlockEnd(const clang::CompoundStmt *block) {
  // The block's variables end newest first; tags are the debugger's.
  for (const clang::VarDecl *v : llvm::reverse(blockLocals(block)))
    if (int id = variableCell(v); id >= 0)
      threadErrs() << "tearing down tag " << id + 1 << " at exit of scope "
                   << openerName(block) << "\n";
}

// Parameters end in reverse order: with cells 0 and 1 for two parameters, tag 2 is reported before
// tag 1. A parameter without a cell is skipped.
void FunctionWalk::traceParametersEnd(const clang::FunctionDecl *f) {
  for (const clang::ParmVarDecl *p : llvm::reverse(f->parameters()))
    if (auto it = cellOf_.find(p); it != cellOf_.end())
      threadErrs() << "tearing down tag " << it->second + 1 << " at exit of scope function "
                   << f->getNameAsString() << " parameters\n";
}

// The read path calls this after its cell lookup has failed and before it falls back to a constant
// or unknown value.
void FunctionWalk::traceMissingVariable(const clang::Expr *e) {
  // A local variable the walk would hold, read where no cell stands for it (its
  // declaration was passed over, as by a jump into its block).
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParens());
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  // Globals and variables of untracked types normally have no cell, so their absence is not
  // reported.
  if (!v || !v->hasLocalStorage() || !trackedType(v->getType()) || cellOf_.count(v))
    return;
  llvm::raw_ostream &err = threadErrs();
  err << "\n\n!!!\nrequesting variable that doesn't exist\n";
  v->dump(err);
  err << "\n!!!\n\n";
}

void FunctionWalk::traceTemplateParameterObject(const clang::TemplateParamObjectDecl *object,
                                                 int id) {
  std::string name;
  llvm::raw_string_ostream text(name);
  object->printName(text, ast_.getPrintingPolicy());
  threadErrs() << "synthesizing static template parameter object'" << name << "'\n'" << name
               << "' was allocated with tag " << id + 1 << "\n";
}

// Called before the cell lookup, so the line appears whether or not a cell is found. Reads of
// members or array elements print nothing.
void FunctionWalk::traceLookup(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParens());
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v)
    return;
  llvm::raw_ostream &err = threadErrs();
  err << "\nlooking up variable '" << v->getName() << "' ("
      << static_cast<const void *>(v->getCanonicalDecl()) << ")\n";
  v->dump(err);
  err << "\n";
}

// Prints the canonical declaration's address in the same form as traceLookup, so that later
// lookups of the parameter can be matched to its installation.
void FunctionWalk::traceParameter(const clang::ParmVarDecl *p) {
  llvm::raw_ostream &err = threadErrs();
  err << "\ninstalling parameter '" << p->getName() << "' ("
      << static_cast<const void *>(p->getCanonicalDecl()) << ")\n";
  p->dump(err);
  err << "\n";
}


} // namespace tarvex::vt::walk
