// Records: the object a constructor builds or a destructor releases, its members'
// cells, and calls of member functions on it.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/CalleeFacts.h"
#include "ast/ExpressionServices.h"

namespace tarvex::vt::walk {

// Picks the role the walked function plays for its own object. Constructors and destructors are
// settled by their kind, so the initializer and cleanup semantics matter for ordinary methods
// alone. A method with both counts as an initializer, since that test comes first.
FunctionWalk::OwnObject FunctionWalk::ownObjectRole() const {
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(function_);
  if (!method || method->isStatic() || method->isDefaulted() ||
      method->getParent()->isUnion() || method->getParent()->isLambda())
    return OwnObject::None;
  if (llvm::isa<clang::CXXConstructorDecl>(method))
    return OwnObject::Constructor;
  if (llvm::isa<clang::CXXDestructorDecl>(method))
    return OwnObject::Destructor;
  const FunctionSemantics *semantics = analyzer_.semanticsOf(method);
  if (semantics && semantics->initializer)
    return OwnObject::Initializer;
  if (semantics && semantics->cleanup)
    return OwnObject::Cleanup;
  return OwnObject::None;
}

// Destructors and cleanup functions share one regime: their pointer members start out as held
// storage and are checked for release, where the other roles check for initialization.
bool FunctionWalk::releasesOwnObject() const {
  return ownObject_ == OwnObject::Destructor || ownObject_ == OwnObject::Cleanup;
}

// Pairs the named fields of `r` with the elements of `list` and writes what they evaluate to into
// the cells of the object `key`, recursing into nested objects. A field whose element yields no
// usable value keeps the cell it had, so a caller that reuses an object has to forget its cells
// first, as walkTrivialAssignment does.
void FunctionWalk::initializeMembers(const void *key, const clang::RecordDecl *r,
                                     const clang::InitListExpr *list) {
  // The list of a union names one member; that of a class with bases starts with them.
  if (r->isUnion() || list->isValueDependent() || list->getNumInits() == 0)
    return;
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r); cxx && cxx->getNumBases())
    return;
  // The front end's list holds one element per named field, in order.
  unsigned i = 0;
  for (const clang::FieldDecl *f : r->fields()) {
    // An unnamed bit-field takes no element. For fields `int a; int : 3; int b;` and the list {1,
    // 2}, counting it would run past the list before `b` got its 2.
    if (f->isUnnamedBitField())
      continue;
    if (i >= list->getNumInits())
      return;
    // The index moves on before the null test, so a missing element still uses up its field's
    // place and later fields stay aligned.
    const clang::Expr *e = list->getInit(i++);
    if (!e)
      continue;
    if (llvm::isa<clang::InitListExpr, clang::ImplicitValueInitExpr>(e)) {
      // A member structure the list leaves out (C) is zero-initialized.
      auto object = nestedObjectOf_.find({key, f});
      const auto *rt = f->getType()->getAs<clang::RecordType>();
      if (rt && object != nestedObjectOf_.end()) {
        if (const auto *nested = llvm::dyn_cast<clang::InitListExpr>(e))
          initializeMembers(object->second, rt->getDecl(), nested);
        else
          zeroMembers(object->second, rt->getDecl());
        continue;
      }
      // A braced list for a field without a nested object, such as an array, has no single value
      // for a cell. An implicit zero goes on instead and is stored below as null or 0.
      if (llvm::isa<clang::InitListExpr>(e))
        continue;
    }
    const int id = liveMemberCell(key, f);
    if (id < 0)
      continue;
    ExprValue value;
    clang::QualType t = f->getType();
    clang::Expr::EvalResult result;
    // The value found by the walk is a fallback for an integer that constant evaluation cannot
    // settle. It is used only when its interval has the width and signedness of the cell;
    // otherwise the field is skipped.
    auto listed = listedValues_.find(e);
    if (t->isPointerType()) {
      // Only a null is recorded for a pointer. Any other initializer leaves the cell untouched,
      // and a value-dependent one does not count as null.
      if (!llvm::isa<clang::ImplicitValueInitExpr>(e) &&
          !e->isNullPointerConstant(ast_, clang::Expr::NPC_ValueDependentIsNotNull))
        continue;
      value.kind = CellKind::Null;
    } else if (integerOf_[id].width && !e->isValueDependent() && e->EvaluateAsInt(result, ast_) &&
               result.Val.isInt()) {
      // The width is changed under the value's own signedness and the cell's signedness is set
      // afterwards. In the other order a negative 32-bit -1 widened to 64 bits would be filled
      // with zeros instead of ones. Narrowing keeps the low bits: 300 in 8 unsigned bits becomes
      // 44.
      llvm::APSInt n = result.Val.getInt().extOrTrunc(integerOf_[id].width);
      n.setIsUnsigned(integerOf_[id].isUnsigned);
      value = intValue(n);
    } else if (listed != listedValues_.end() && integerOf_[id].width &&
               listed->second.interval->getBitWidth() == integerOf_[id].width &&
               listed->second.interval->isUnsigned() == integerOf_[id].isUnsigned) {
      // A value the walk of the list found (a parameter's, a variable's).
      value.kind = CellKind::Integer;
      value.interval = listed->second.interval;
      value.history = listed->second.history;
    } else {
      continue;
    }
    assignValue(id, value);
    // An element the list leaves out has no place of its own: the list stands for it.
    if (e->getExprLoc().isValid())
      noteHistory(state_, id, "initialization", e->getExprLoc(), e, value.history);
    else
      noteHistory(state_, id, "initialization", list->getBeginLoc(), list, 0);
  }
}

// Stores null or 0 in the cells of an object that is zero-initialized. Members of bases are looked
// up under the same key as the object's own, while a nested object has a key of its own. Unions,
// and fields that are neither pointers nor tracked integers, keep the cells they had.
void FunctionWalk::zeroMembers(const void *key, const clang::RecordDecl *r) {
  if (r->isUnion())
    return;
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r))
    for (const clang::CXXBaseSpecifier &base : cxx->bases())
      if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl(); b && b->hasDefinition())
        zeroMembers(key, b->getDefinition());
  for (const clang::FieldDecl *f : r->fields()) {
    // A nested object is looked up before any cell, because its members are tracked one by one
    // under its own key.
    if (auto object = nestedObjectOf_.find({key, f}); object != nestedObjectOf_.end()) {
      if (const auto *rt = f->getType()->getAs<clang::RecordType>())
        zeroMembers(object->second, rt->getDecl());
      continue;
    }
    const int id = liveMemberCell(key, f);
    if (id < 0)
      continue;
    ExprValue value;
    if (f->getType()->isPointerType())
      value.kind = CellKind::Null;
    else if (integerOf_[id].width)
      value = intValue(makeZero(integerOf_[id].width, integerOf_[id].isUnsigned));
    else
      continue;
    assignValue(id, value);
  }
}

// Finds the variable or member that a trivial copy or move of a record reads, peeling off the
// constructor, casts and `std::move`. For `T b = std::move(a)` it goes from the constructor to the
// call to `a`. Anything that ends in another form, such as `*p`, `a[i]` or a function's result,
// gives null.
const clang::Expr *FunctionWalk::copiedRecord(const clang::Expr *e) {
  if (!e || !e->getType()->isRecordType())
    return nullptr;
  e = e->IgnoreParens();
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e)) {
    const clang::CXXConstructorDecl *c = construct->getConstructor();
    // A constructor with code of its own need not copy member by member, so only a trivial one may
    // stand for its argument.
    if (!c->isTrivial() || !c->isCopyOrMoveConstructor() || construct->getNumArgs() != 1)
      return nullptr;
    e = construct->getArg(0)->IgnoreParens();
  }
  // C reads the copied object through an lvalue-to-rvalue conversion; in C++ the argument of the
  // constructor may be wrapped in a no-op cast that adds const.
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
      cast && (cast->getCastKind() == clang::CK_LValueToRValue || cast->getCastKind() == clang::CK_NoOp))
    e = cast->getSubExpr()->IgnoreParens();
  // A move of the object: `static_cast<T &&>(a)`, `std::move(a)`.
  if (const auto *cast = llvm::dyn_cast<clang::CXXStaticCastExpr>(e); cast && cast->getCastKind() == clang::CK_NoOp)
    e = cast->getSubExpr()->IgnoreParens();
  else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e);
           call && call->getNumArgs() == 1 && call->getBuiltinCallee() == clang::Builtin::BImove)
    e = call->getArg(0)->IgnoreParens();
  if (const auto *m = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(e))
    e = ignoreParenImpCasts(m->getSubExpr());
  return e->isGLValue() && (llvm::isa<clang::DeclRefExpr>(e) || llvm::isa<clang::MemberExpr>(e))
             ? e
             : nullptr;
}

// Takes a snapshot of a record's members before the copy is walked: their values, and which of
// them had escaped. A null `cells` in the result means there is nothing to copy from. The list of
// ids is held by pointer and has to stay valid until copyMembers has used it.
FunctionWalk::MemberValues FunctionWalk::memberValues(const clang::Expr *from) const {
  MemberValues m;
  m.cells = from ? memberCells(from) : nullptr;
  if (!m.cells)
    return m;
  for (int id : *m.cells) {
    // An id past the end names a cell this path no longer has. The whole snapshot is given up,
    // since a partial one would pair values with the wrong members.
    if (id >= static_cast<int>(state_.cells.size()))
      return MemberValues();
    m.values.push_back(valueOf(state_.cells[id]));
  }
  m.escaped = escapedFlags(m.cells);
  return m;
}

// Yields one flag per id, false for a cell out of range, so that positions and size match the list
// when restoreEscaped compares them.
std::vector<bool> FunctionWalk::escapedFlags(const std::vector<int> *cells) const {
  std::vector<bool> flags;
  if (cells)
    for (int id : *cells)
      flags.push_back(id < static_cast<int>(state_.cells.size()) && state_.cells[id].escaped);
  return flags;
}

// Undoes escapes that happened since the flags were taken. It clears marks and never sets one, and
// does nothing when the list and the flags differ in size.
void FunctionWalk::restoreEscaped(const std::vector<int> *cells, const std::vector<bool> &flags) {
  if (!cells || cells->size() != flags.size())
    return;
  // The mark is read before the cell is written, because a write may copy a chunk of cells that
  // states share.
  for (size_t i = 0; i < flags.size(); ++i)
    if (int id = (*cells)[i]; !flags[i] && id < static_cast<int>(state_.cells.size()) && state_.cells[id].escaped)
      state_.cells.write(id).escaped = false;
}

// Writes the snapshot `from` into the cells `to`. Every check comes before the first write, so
// false means that no member was copied and the caller must treat the target as unknown. Two
// objects that share one list also give false.
bool FunctionWalk::copyMembers(const std::vector<int> *to, const MemberValues &from,
                               const clang::Stmt *at) {
  const std::vector<int> *source = from.cells;
  if (!to || !source || to == source || to->size() != from.values.size() || state_.dead)
    return false;
  // The same members in the same order: the two objects are of one type.
  for (size_t i = 0; i < to->size(); ++i)
    if ((*to)[i] >= static_cast<int>(state_.cells.size()) || declOf_[(*to)[i]] != declOf_[(*source)[i]])
      return false;
  // The copy read the source's members (their pending writes are read) and kept no hold
  // on them: a later call cannot reach them unless they had escaped before.
  restoreEscaped(source, from.escaped);
  // The members of a union share their storage: writing one forgets the others, so the
  // members of unknown value are written first and the one the source knows last.
  auto unknown = [](const ExprValue &v) {
    return v.kind == CellKind::Unknown ||
           (v.kind == CellKind::Integer && v.interval && v.interval->isWholeRange());
  };
  for (bool known : {false, true})
    for (size_t i = 0; i < to->size(); ++i) {
      // The first pass writes the unknown members and the second the known ones. For a union whose
      // `i` is known to be 5 and whose `p` is unknown, `p` is written first and `i` last, so the
      // copy still holds 5.
      if (unknown(from.values[i]) == known)
        continue;
      ExprValue v = from.values[i];
      // Copying a pointer does not move the duty to release its storage. Without these two resets
      // the copy could hold that custody, or take it from the source's cell.
      v.custody = Custody::None;
      v.source = -1;
      assignValue((*to)[i], v);
      // A member the source never initialized is not initialized in the copy either.
      if (v.kind == CellKind::Uninitialized || v.kind == CellKind::PossiblyUninitialized) {
        Cell &c = state_.cells.write((*to)[i]);
        c.kind = v.kind;
        c.interval.reset();
      }
      noteHistory(state_, (*to)[i], "assignment", at->getBeginLoc(), at, v.history);
    }
  return true;
}

namespace {

/// The temporary an assignment copies from, without the conversions that bind it.
const clang::Expr *assignedTemporary(const clang::Expr *e) {
  // Peels the layers in the order they nest: the no-op cast, the materialized temporary, then the
  // functional cast around the value. What remains must be a zero-initialized `T()` or a braced
  // list, the two forms whose member values walkTrivialAssignment can work out.
  e = e->IgnoreParens();
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e); cast && cast->getCastKind() == clang::CK_NoOp)
    e = cast->getSubExpr()->IgnoreParens();
  const auto *m = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(e);
  if (!m)
    return nullptr;
  e = m->getSubExpr()->IgnoreParens();
  if (const auto *cast = llvm::dyn_cast<clang::CXXFunctionalCastExpr>(e); cast && cast->getCastKind() == clang::CK_NoOp)
    e = cast->getSubExpr()->IgnoreParens();
  // Only zero-initialization followed by a trivial constructor without arguments leaves the
  // members at zero. Any other constructor could have set them to something else.
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e))
    return construct->requiresZeroInitialization() && construct->getConstructor()->isTrivial() &&
                   construct->getNumArgs() == 0
               ? e
               : nullptr;
  return llvm::dyn_cast<clang::InitListExpr>(e);
}

} // namespace

// Finishes an assignment once its operands are walked. The target's escape marks go back to what
// they were before the walk, since a trivial operator keeps no reference to it. If the members
// cannot be paired, the write is treated as one to an unknown place.
void FunctionWalk::assignCopiedMembers(const clang::Expr *target, const MemberValues &copied,
                                       const std::vector<bool> &targetEscaped, const clang::Stmt *at) {
  // A copy into an object whose members have cells writes those cells alone.
  if (copyMembers(memberCells(target), copied, at))
    restoreEscaped(memberCells(target), targetEscaped);
  else
    writeThroughUnknown();
}

// Handles a defaulted-style `a = b` on a tracked record member by member. False is returned only
// before an operand is walked, so the caller can still walk the call in the usual way without
// evaluating anything twice. True means the operands and the write are done.
bool FunctionWalk::walkTrivialAssignment(const clang::CallExpr *call, const clang::FunctionDecl *callee) {
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
  if (!method || !llvm::isa<clang::CXXOperatorCallExpr>(call) || call->getNumArgs() != 2 ||
      !method->isTrivial() || !(method->isCopyAssignmentOperator() || method->isMoveAssignmentOperator()) ||
      call->containsErrors())
    return false;
  const clang::Expr *target = call->getArg(0), *source = call->getArg(1);
  const void *key = objectKey(ignoreParenImpCasts(target));
  if (!key || !memberCellsOf_.count(key))
    return false;
  // The snapshot has to precede the walk of the operands, which may mark the members of either
  // object as escaped.
  MemberValues copied = memberValues(copiedRecord(source));
  const clang::Expr *temporary = copied.cells ? nullptr : assignedTemporary(source);
  // A union from anything else: its members become unknown (the call's own walk leaves
  // them).
  const bool unknownUnion = !copied.cells && !temporary && method->getParent()->isUnion();
  if (!copied.cells && !temporary && !unknownUnion)
    return false;
  const std::vector<bool> targetEscaped = escapedFlags(memberCells(target));
  walkLValue(target);
  walkExpr(source);
  writeThrough(target);
  // An operand ended the path, so there is no state left to write the copy into, but the call has
  // been dealt with.
  if (state_.dead)
    return true;
  if (unknownUnion) {
    forgetCellsOf(key);
    writeThroughUnknown();
    return true;
  }
  if (copied.cells) {
    assignCopiedMembers(target, copied, targetEscaped, call);
    return true;
  }
  // What the temporary does not give a value of is unknown.
  forgetCellsOf(key);
  // With no cells copied and no unknown union, the early return above guarantees that `temporary`
  // is not null, which the cast below needs. A list gives its elements to the members; a `T()`
  // sets them to zero.
  const clang::RecordDecl *r = method->getParent()->getDefinition();
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(temporary))
    initializeMembers(key, r, list);
  else
    zeroMembers(key, r);
  restoreEscaped(memberCells(target), targetEscaped);
  return true;
}

// Creates the cells for the members of the object the walked function works on. For a constructor
// or an initializer they start uninitialized; for a destructor or cleanup function only non-const
// data pointers are followed, and they start as storage still to be released.
void FunctionWalk::addOwnMemberCells(const clang::CXXRecordDecl *record) {
  for (const clang::FieldDecl *f : record->fields()) {
    if (f->isBitField() || !f->getDeclName().isIdentifier() || !trackedType(f->getType()))
      continue;
    bool releasing = releasesOwnObject();
    // A pointer to a function owns no storage.
    if (releasing && (!f->getType()->isPointerType() || f->getType()->isFunctionPointerType() ||
                      isConstType(f->getType())))
      continue;
    int id = newCell(f, nullptr);
    // An unknown value with held custody is exactly the pair checkMembersReleased looks for at the
    // end. The two writes come after `forget` so that it cannot undo them.
    if (releasing) {
      forget(id);
      state_.cells.write(id).vague = false;
      state_.cells.write(id).custody = Custody::Held;
    } else {
      state_.cells.write(id).kind = CellKind::Uninitialized;
    }
    // The list keeps the order of declaration for the final reports, and the map finds a cell by
    // its field, as the constructor's initializers need.
    ownMemberCells_.push_back({f, id});
    thisCellOf_[f] = id;
  }
}

// Asks about the const of the type itself, not of what it points to: `char *const` is const,
// `const char *` is not.
bool FunctionWalk::isConstType(clang::QualType t) {
  return t.isConstQualified() || t.getCanonicalType().isConstQualified();
}

// Walks a constructor's initializers and stores their values in member cells. A null `object`
// means the walked function's own members, found in `thisCellOf_`; otherwise the constructor
// builds a tracked object and its cells are found under that key.
void FunctionWalk::walkConstructorInitializers(const clang::CXXConstructorDecl *c,
                                 const void *object) {
  for (const clang::CXXCtorInitializer *init : c->inits()) {
    if (abandoned_ || state_.dead)
      return;
    const clang::Expr *e = init->getInit();
    if (!e)
      continue;
    if (init->isBaseInitializer()) {
      walkBaseInitializer(init, object);
      continue;
    }
    ExprValue v = walkFullExpr(e);
    // The constructor delegated to may have set any member, so what was known is dropped. Passing
    // false leaves no mark of a member uninitialized before a call, since initializing them is
    // that constructor's work.
    if (init->isDelegatingInitializer()) {
      if (object)
        escapeMembers(object), forgetEscaped();
      else
        forgetOwnMembers(false);
      continue;
    }
    const clang::FieldDecl *f = init->getAnyMember();
    // A reference member of a local object names the object it is bound to: a cell of
    // the caller's (one of the constructor's own would end with the call).
    if (f && object && f->getType()->isReferenceType()) {
      // With a cell mark of 12 in the current frame, cell 7 belongs to the caller and is bound,
      // while cell 12 would vanish with the constructor's frame and is not. Outside any walked
      // call there is no such limit.
      int target = cellIndex(e->IgnoreImplicit());
      if (target >= 0 && (frames_.empty() || static_cast<size_t>(target) < frames_.back()->cellMark))
        memberCellOf_[{object, f}] = target;
      continue;
    }
    int id = -1;
    if (f && object) {
      if (auto it = memberCellOf_.find({object, f}); it != memberCellOf_.end())
        id = it->second;
    } else if (f) {
      if (auto it = thisCellOf_.find(f); it != thisCellOf_.end())
        id = it->second;
    }
    // The initializer was walked above even when its field has no cell, so its side effects count
    // either way. That walk may also have ended the path, hence the second test of the state.
    if (id < 0 || id >= static_cast<int>(state_.cells.size()) || state_.dead)
      continue;
    assignValue(id, v);
    noteHistory(state_, id, "initialization", init->getSourceLocation(), e, v.history);
  }
}

// Walks the constructor of a base on the same `object`, so that its body writes the cells of the
// derived object. If the body cannot be walked, the base's members become unknown; after a trivial
// constructor they stay as they were, for it sets nothing.
void FunctionWalk::walkBaseInitializer(const clang::CXXCtorInitializer *init, const void *object) {
  const clang::Expr *e = init->getInit();
  const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e->IgnoreImplicit());
  const clang::CXXRecordDecl *base = init->getBaseClass()->getAsCXXRecordDecl();
  if (!construct || init->isBaseVirtual() || construct->containsErrors() || !base) {
    walkFullExpr(e);
    forgetBaseMembers(base, object);
    return;
  }
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  const unsigned n = construct->getNumArgs();
  const clang::FunctionDecl *definition = nullptr;
  // A successful `mayWalk` supplies `definition`, which `walkBody` needs below. A trivial
  // constructor skips the question and leaves it null.
  bool walk = !constructor->isTrivial() && mayWalk(constructor, construct, n, definition, analyzer_.semanticsOf(constructor));
  CallValues values;
  ArgumentTargets targets(n);
  CellsBefore before(n);
  walkArguments({construct->getArgs(), n}, values, targets, before);
  if (abandoned_ || state_.dead)
    return;
  for (unsigned i = 0; i < n; ++i) {
    handOver(values[i], targets[i]), handOverDerived(construct->getArg(i));
    // Arguments passed through an ellipsis have no parameter, so no parameter type can tell what
    // the callee may do with them.
    if (i < constructor->getNumParams())
      applyArgumentEffect(construct->getArg(i), targets[i], before[i],
                          reach(constructor->getParamDecl(i)->getType()), walk, false);
  }
  if (walk)
    walkBody(calleeFacts(constructor, generation_), constructor, definition, construct, {construct->getArgs(), n}, 0, values,
             false, object);
  else if (!constructor->isTrivial())
    forgetBaseMembers(base, object);
}

// Tells whether the constructor run by a `new` can be walked on cells made for the new object, and
// gives its definition through the reference. Arrays, placement forms and zero-initialized objects
// are left out, and the allocated type must be the one constructed.
const clang::CXXConstructExpr *FunctionWalk::walkedHeapConstruction(
    const clang::CXXNewExpr *n, const clang::FunctionDecl *&definition) {
  const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(n->getInitializer());
  if (!construct || state_.dead || n->isArray() ||
      n->getNumPlacementArgs() != 0 || construct->containsErrors() ||
      construct->requiresZeroInitialization())
    return nullptr;
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  if (constructor->isTrivial() || constructor->getParent()->isUnion() ||
      !ast_.hasSameUnqualifiedType(n->getAllocatedType(), construct->getType()) ||
      !trackedMembers(n->getAllocatedType()))
    return nullptr;
  // The cells are keyed by the expression. When it runs again, as in a loop, the same cells would
  // stand for the older object and the new one, so they become unknown instead of being built
  // anew.
  if (memberCellsOf_.count(n)) {
    forgetCellsOf(n);
    return nullptr;
  }
  const unsigned count = construct->getNumArgs();
  return mayWalk(constructor, construct, count, definition, analyzer_.semanticsOf(constructor))
             ? construct
             : nullptr;
}

// Expects the construction and definition that walkedHeapConstruction approved. Arguments are
// walked first, then the cells are made, then the body runs with `n` as its object. If either of
// the first two steps fails, the body is not walked.
void FunctionWalk::constructHeapObject(const clang::CXXNewExpr *n,
                                       const clang::CXXConstructExpr *construct,
                                       const clang::FunctionDecl *definition) {
  const unsigned count = construct->getNumArgs();
  CallValues values;
  if (!walkConstructionArguments(construct, values) ||
      !addObjectMemberCells(n, n->getAllocatedType(), nullptr, false))
    return;
  walkBody(calleeFacts(construct->getConstructor(), generation_), construct->getConstructor(),
           definition, construct, {construct->getArgs(), count}, 0,
           values, false, n);
  // Looked up only now, because the walk of the body may itself have changed the map.
  auto it = memberCellsOf_.find(n);
  if (it == memberCellsOf_.end())
    return;
  for (int id : it->second) {
    if (id >= static_cast<int>(state_.cells.size()))
      continue;
    // A member the constructor left unset becomes unknown, so a later read of it does not count as
    // a read of an uninitialized cell.
    if (!state_.dead && (state_.cells[id].kind == CellKind::Uninitialized ||
                         state_.cells[id].kind == CellKind::PossiblyUninitialized))
      forget(id);
    // The object is reached through pointers, so calls and writes through pointers may change its
    // members. The site recorded next lets takeHeapMembers find these cells again.
    state_.cells.write(id).escaped = true;
    heapMemberSite_[id] = n;
  }
}

// Lists the key of an object followed by those of the tracked objects nested in it, at any depth.
llvm::SmallVector<const void *, 4> FunctionWalk::objectKeys(const void *key, clang::QualType t) {
  llvm::SmallVector<const void *, 4> keys{key};
  const std::vector<MemberEntry> *members = trackedMembers(t);
  if (!members || nestedObjectOf_.empty())
    return keys;
  llvm::SmallVector<const void *, 8> of(members->size(), nullptr);
  for (size_t i = 0; i < members->size(); ++i) {
    const MemberEntry &m = (*members)[i];
    // The parent's key must already be in `of`, so the list has to name a record before its
    // members. If `b` is entry 0 and its member `c` entry 1 with parent 0, `c` is looked up under
    // `of[0]`. A record without a key leaves null there, and everything inside it is skipped.
    const void *outer = m.parent < 0 ? key : of[m.parent];
    if (m.kind != MemberEntry::Record || !outer)
      continue;
    if (auto it = nestedObjectOf_.find({outer, m.field}); it != nestedObjectOf_.end())
      keys.push_back(of[i] = it->second);
  }
  return keys;
}

// Detaches the heap objects whose member cells are numbered from `mark` up. The members of the
// object made by `kept`, if there is one, are returned as copies that restoreHeapMembers can turn
// into new cells; those of the others are given up.
FunctionWalk::HeapMembers FunctionWalk::takeHeapMembers(size_t mark, const clang::CXXNewExpr *kept) {
  HeapMembers saved;
  llvm::SmallVector<const clang::CXXNewExpr *, 4> made;
  for (size_t id = mark; id < declOf_.size(); ++id)
    if (auto it = heapMemberSite_.find(static_cast<int>(id)); it != heapMemberSite_.end()) {
      if (!llvm::is_contained(made, it->second))
        made.push_back(it->second);
      heapMemberSite_.erase(it);
    }
  for (const clang::CXXNewExpr *n : made) {
    llvm::SmallVector<const void *, 4> keys = objectKeys(n, n->getAllocatedType());
    if (n == kept) {
      llvm::DenseMap<int, size_t> position;
      for (const void *key : keys) {
        auto it = memberCellsOf_.find(key);
        if (it == memberCellsOf_.end())
          continue;
        std::vector<size_t> list;
        for (int id : it->second) {
          if (id < static_cast<int>(mark) || id >= static_cast<int>(state_.cells.size()))
            continue;
          // A cell listed under several keys is saved once, and the lists hold positions instead
          // of ids, which will change. With cells 14 and 15 saved as 0 and 1, a nested list that
          // held only 15 becomes {1}.
          auto [at, fresh] = position.try_emplace(id, saved.members.size());
          if (fresh)
            saved.members.push_back({state_.cells[id], declOf_[id], integerOf_[id], memberKey_[id]});
          list.push_back(at->second);
        }
        saved.lists.emplace_back(key, std::move(list));
      }
    }
    // Entries go for kept and dropped objects alike. One left behind would list stale ids, and
    // walkedHeapConstruction would take the expression for one that already has cells.
    for (const void *key : keys)
      memberCellsOf_.erase(key);
  }
  return saved;
}

// Gives the saved members fresh cells and enters them in the maps under their old keys. The saved
// cells are moved out, so `saved` serves for one restore. If its two members get ids 30 and 31, a
// saved list {1} becomes {31}.
void FunctionWalk::restoreHeapMembers(const clang::CXXNewExpr *kept, HeapMembers &saved) {
  std::vector<int> ids;
  ids.reserve(saved.members.size());
  for (HeapMembers::Member &m : saved.members) {
    int id = newCell(m.decl, nullptr);
    integerOf_[id] = m.integer;
    memberKey_[id] = m.key;
    memberCellOf_[{m.key, llvm::dyn_cast_or_null<clang::FieldDecl>(m.decl)}] = id;
    heapMemberSite_[id] = kept;
    state_.cells.write(id) = std::move(m.cell);
    ids.push_back(id);
  }
  for (auto &[key, list] : saved.lists) {
    std::vector<int> &cells = memberCellsOf_[key];
    cells.clear();
    for (size_t at : list)
      cells.push_back(ids[at]);
  }
}

// Makes unknown what a constructor that was not walked may have set in the base part of `object`.
// Without an object or a definition of the base it does nothing.
void FunctionWalk::forgetBaseMembers(const clang::CXXRecordDecl *base, const void *object) {
  if (!base || !object || !(base = base->getDefinition()))
    return;
  std::vector<MemberEntry> members;
  llvm::SmallPtrSet<const clang::RecordDecl *, 4> bases;
  gatherMembers(base, members, bases, -1, true);
  for (const MemberEntry &m : members) {
    // Members inside a nested record are not handled here but through that record's own key, in
    // the second lookup below.
    if (m.parent >= 0)
      continue;
    if (auto it = memberCellOf_.find({object, m.field});
        m.kind == MemberEntry::Scalar && it != memberCellOf_.end() &&
        it->second < static_cast<int>(state_.cells.size()))
      forget(it->second);
    if (auto it = nestedObjectOf_.find({object, m.field}); it != nestedObjectOf_.end())
      forgetCellsOf(it->second);
  }
}

void FunctionWalk::forgetCellsOf(const void *key) {
  if (auto it = memberCellsOf_.find(key); it != memberCellsOf_.end())
    for (int id : it->second)
      if (id < static_cast<int>(state_.cells.size()))
        forget(id);
}

// Drops what is known of the own members around a call that was not walked. With `beforeCall` the
// callee's effect is uncertain, so members that were uninitialized are marked and held ones stay
// held. Without it the callee counts as having done the work, and only marks from earlier calls
// remain.
void FunctionWalk::forgetOwnMembers(bool beforeCall) {
  for (auto [field, id] : ownMemberCells_) {
    Cell &c = state_.cells.write(id);
    // These facts are read before `forget`, which would wipe the kind and custody they rest on.
    bool uninit = c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized;
    bool marked = c.uninitializedBeforeCall;
    // A member still presumed to own its storage keeps that presumption: the call may
    // have released it, and message 1579 says so.
    bool held = beforeCall && c.kind == CellKind::Unknown && c.custody == Custody::Held;
    forget(id);
    state_.cells.write(id).uninitializedBeforeCall = marked || (beforeCall && uninit);
    if (held)
      state_.cells.write(id).custody = Custody::Held;
  }
}

// In the outermost function `this` is the own object when members are tracked for it; in a walked
// callee the frame says whether it still is.
bool FunctionWalk::thisIsOwn() const {
  return frames_.empty() ? !ownMemberCells_.empty() : frames_.back()->ownThis;
}

const void *FunctionWalk::thisObject() const {
  return frames_.empty() ? nullptr : frames_.back()->thisObject;
}

bool FunctionWalk::isThis(const clang::Expr *e) {
  // The usual object of `->`, a pointer variable read, is settled without stripping.
  if (const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
      read && llvm::isa<clang::DeclRefExpr>(read->getSubExpr()))
    return false;
  return llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(e));
}

// Recognizes a call on the own object of a method of the walked function's class. A method
// inherited from a base has another parent class and does not count. Canonical declarations are
// compared, as a class may be declared several times.
bool FunctionWalk::ownObjectCall(const clang::CallExpr *call) const {
  const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
  if (!mc || !thisIsOwn() || !mc->getImplicitObjectArgument() ||
      !isThis(mc->getImplicitObjectArgument()))
    return false;
  const clang::CXXMethodDecl *m = mc->getMethodDecl();
  return m && m->getParent()->getCanonicalDecl() ==
                  llvm::cast<clang::CXXMethodDecl>(function_)->getParent()->getCanonicalDecl();
}

void FunctionWalk::ownObjectCallNotWalked(const clang::CXXMethodDecl *m) {
  const FunctionSemantics *semantics = analyzer_.semanticsOf(m);
  // The callee does the walked function's work: an initializer for a constructor or an
  // initializer function, a cleanup function for a destructor or cleanup function.
  bool initializer = semantics && (releasesOwnObject() ? semantics->cleanup
                                                       : semantics->initializer);
  // The first such callee is remembered even if it is const. The final messages name it, and in an
  // initializer function its presence silences the report of uninitialized members.
  if (!initializer && !firstOwnClassCallee_)
    firstOwnClassCallee_ = m;
  // A const method is taken to leave the members alone. For a constructor calling a plain
  // non-const `reset()`, an uninitialized member becomes unknown but marked, and checkOwnMembers
  // then reports it with the message that names `reset`.
  if (initializer || !m->isConst())
    forgetOwnMembers(!initializer);
}

// Reports, at the end of the walk, the members the function failed to initialize or release.
void FunctionWalk::checkOwnMembers() {
  if (abandoned_)
    return;
  // The states saved at returns join the one that reaches the end of the body, so a member set on
  // one path only shows up as possibly uninitialized. If the result is dead, no path leaves the
  // function normally and there is nothing to report.
  mergeInto(state_, ownReturns_);
  if (state_.dead)
    return;
  if (releasesOwnObject())
    return checkMembersReleased();
  for (auto [field, id] : ownMemberCells_) {
    const Cell &c = state_.cells[id];
    unsigned message = 0;
    if (ownObject_ == OwnObject::Initializer) {
      // An initializer function is reported only for a member surely left uninitialized; one set
      // on some paths passes, unlike in a constructor.
      if (c.kind != CellKind::Uninitialized || firstOwnClassCallee_ ||
          isConstType(field->getType()))
        continue;
      report(function_->getLocation(), function_, diag::member_not_init_after_init_sem_func)
          << static_cast<const clang::NamedDecl *>(field)
          << static_cast<const clang::NamedDecl *>(function_);
      report(field->getLocation(), field, diag::note_declared_at);
      continue;
    }
    if (c.kind == CellKind::Uninitialized)
      message = firstOwnClassCallee_ ? diag::member_not_init_con_with_unknown_call
                                     : diag::member_not_init_after_con;
    else if (c.kind == CellKind::PossiblyUninitialized || c.uninitializedBeforeCall)
      message = firstOwnClassCallee_ ? diag::member_not_init_con_with_unknown_call
                                     : diag::member_maybe_not_init_after_con;
    if (!message)
      continue;
    Report r = report(function_->getLocation(), function_, message);
    r << static_cast<const clang::NamedDecl *>(field);
    if (message == diag::member_not_init_con_with_unknown_call)
      r << SemanticsRegistry::getQualifiedName(*firstOwnClassCallee_);
    else
      r << static_cast<const clang::NamedDecl *>(function_);
    // Ending the builder issues the report now, so that the note about the declaration comes after
    // it.
    r.builder.reset();
    report(field->getLocation(), field, diag::note_declared_at);
  }
}

void FunctionWalk::checkMembersReleased() {
  for (auto [field, id] : ownMemberCells_) {
    const Cell &c = state_.cells[id];
    // Storing null changes the kind and a release drops the custody, so a member that passes this
    // test was neither released nor zeroed on the merged path.
    if (c.kind != CellKind::Unknown || c.custody != Custody::Held)
      continue;
    const auto *member = static_cast<const clang::NamedDecl *>(field);
    if (ownObject_ == OwnObject::Cleanup) {
      const clang::NamedDecl *by = firstOwnClassCallee_;
      report(function_->getLocation(), function_, diag::member_not_dealloc_or_zero_after_cleanup)
          << member << (by ? by : static_cast<const clang::NamedDecl *>(function_));
    } else if (firstOwnClassCallee_) {
      report(function_->getLocation(), function_,
             diag::pointer_member_not_freed_zeroed_with_unknown_call)
          << member << SemanticsRegistry::getQualifiedName(*firstOwnClassCallee_);
    } else {
      report(function_->getLocation(), function_, diag::member_not_dealloc_or_zero_after_destructor)
          << member << static_cast<const clang::NamedDecl *>(function_);
    }
  }
}

// After a non-const call `p->f()` the variable `p` no longer owes a release, since the method may
// have disposed of the object, as one that drops a reference count does. Const methods and calls
// with a dot change nothing.
void FunctionWalk::releaseThroughMemberCall(const clang::CallExpr *call) {
  const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
  const clang::CXXMethodDecl *m = mc ? mc->getMethodDecl() : nullptr;
  const auto *me = mc ? llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()) : nullptr;
  if (!m || m->isConst() || !me || !me->isArrow() || state_.dead)
    return;
  int id = cellIndex(stripReads(me->getBase()));
  if (id >= 0)
    state_.cells.write(id).custody = Custody::None;
}

// Numbers declarations from 1 in the order they are first seen, leaving 0 for none. The number is
// the position in `memberLocators_` plus one, so readers subtract one; the same declaration gets
// the same number again.
uint32_t FunctionWalk::memberLocator(const clang::ValueDecl *d) {
  auto [it, inserted] = memberLocatorOf_.try_emplace(d, uint32_t(memberLocators_.size() + 1));
  if (inserted)
    memberLocators_.push_back(d);
  return it->second;
}

// Turns a locator back into the function it stands for: 3 reads entry 2. The result is null for a
// value not known to be non-null, for a number out of range, and for a locator that names a field.
const clang::FunctionDecl *FunctionWalk::designatedFunction(CellKind kind, uint32_t member) const {
  if (kind != CellKind::NonNull || !member || member > memberLocators_.size())
    return nullptr;
  return llvm::dyn_cast<clang::FunctionDecl>(memberLocators_[member - 1]);
}

// Finds the cell that an access through a pointer to member reaches, or -1. It needs a variable
// known to hold a certain field, and an object whose member cells are tracked.
int FunctionWalk::memberPointerCell(const clang::BinaryOperator *b) const {
  // The pointer to member read from a variable that holds a known field.
  const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(b->getRHS()->IgnoreParens());
  if (!read || read->getCastKind() != clang::CK_LValueToRValue)
    return -1;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(read->getSubExpr()->IgnoreParens());
  auto pm = ref ? cellOf_.find(ref->getDecl()) : cellOf_.end();
  if (pm == cellOf_.end() || pm->second >= int(state_.cells.size()))
    return -1;
  const Cell &locator = state_.cells[pm->second];
  if (locator.kind != CellKind::NonNull || !locator.member)
    return -1;
  // Base casts are stripped because the members of a base are kept under the key of the whole
  // object.
  const void *object = objectKey(b->getLHS()->IgnoreParenBaseCasts());
  if (!object)
    return -1;
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(memberLocators_[locator.member - 1]);
  auto it = field ? memberCellOf_.find({object, field}) : memberCellOf_.end();
  return it == memberCellOf_.end() ? -1 : it->second;
}

} // namespace tarvex::vt::walk
