// The expression dispatcher, casts, and the values read from cells.
#include "vt/walk/FunctionWalk.h"
#include "ast/ExpressionServices.h"
#include "vt/walk/EvaluatedInts.h"

namespace tarvex::vt::walk {

ExprValue FunctionWalk::intValue(const llvm::APSInt &v) {
  ExprValue r;
  r.kind = CellKind::Integer;
  r.interval.emplace(v);
  return r;
}

ExprValue FunctionWalk::unknownOf(clang::QualType t) {
  ExprValue r;
  if (isIntegerLike(t)) {
    r.kind = CellKind::Integer;
    r.interval.emplace(intWidth(t), unsignedType(t));
  }
  return r;
}

ExprValue FunctionWalk::walkChildren(const clang::Expr *e) {
  for (const clang::Stmt *child : e->children())
    if (const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child))
      handOver(walkExpr(ce)), handOverDerived(ce);
    else if (child)
      walkStmt(child);
  return unknownOf(e->getType());
}

void FunctionWalk::walkRecordList(const clang::InitListExpr *list) {
  // Only the outermost list's values wait for the object it initializes.
  if (listDepth_++ == 0)
    listedValues_.clear();
  for (const clang::Stmt *child : list->children()) {
    const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child);
    if (!ce) {
      if (child)
        walkStmt(child);
      continue;
    }
    ExprValue v = walkExpr(ce);
    if (v.kind == CellKind::Integer && v.interval && !v.interval->isWholeRange())
      listedValues_[ce] = {*v.interval, v.history};
    handOver(v), handOverDerived(ce);
  }
  --listDepth_;
}

std::optional<ExprValue> FunctionWalk::bracedScalar(const clang::InitListExpr *list) {
  clang::QualType t = list->getType();
  if (!list->isPRValue() || t->isRecordType() || t->isReferenceType() || t->isDependentType())
    return std::nullopt;
  if (list->getNumInits() == 1) {
    const clang::Expr *only = list->getInit(0);
    if (only->isPRValue() && ast_.hasSameUnqualifiedType(only->getType(), t))
      return walkExpr(only);
    return std::nullopt;
  }
  if (list->getNumInits() == 0 && isIntegerLike(t))
    return intValue(llvm::APSInt(llvm::APInt(intWidth(t), 0), unsignedType(t)));
  return std::nullopt;
}

void FunctionWalk::escape(const clang::Expr *e) {
  if (const std::vector<int> *members = memberCells(e)) {
    for (int id : *members)
      if (id < static_cast<int>(state_.cells.size()))
        escapeCell(id);
    return;
  }
  int id = cellIndex(ignoreParenImpCasts(e));
  if (id >= 0)
    escapeCell(id);
}

void FunctionWalk::escapeMembers(const void *object) {
  auto it = memberCellsOf_.find(object);
  if (it != memberCellsOf_.end())
    for (int id : it->second)
      if (id < static_cast<int>(state_.cells.size()))
        escapeCell(id);
}

void FunctionWalk::escapeCellWritten(int id) {
  Cell &c = state_.cells.write(id);
  c.escaped = true;
  if (c.pendingAssignment)
    readWrites_[c.pendingAssignment] = true;
  c.pendingAssignment = nullptr;
  if (c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized)
    setUnknown(id), c.vague = true;
}

ExprValue FunctionWalk::walkExpr(const clang::Expr *e) {
  DepthGuard guard{depth_};
  if (!enter(e) || state_.dead)
    return unknownOf(e->getType());
  ++nodes_;
  if (debuggerStops_) {
    debugger_->onExpression(e, ast_, *this);
    if (debugger_->rewinding())
      abandoned_ = true;
  }
  // The most frequent nodes go straight to their own functions, without the large frame of
  // the switch over every other class.
  switch (e->getStmtClass()) {
  case clang::Stmt::ImplicitCastExprClass:
    return walkCast(llvm::cast<clang::CastExpr>(e));
  case clang::Stmt::ParenExprClass:
    return walkExpr(llvm::cast<clang::ParenExpr>(e)->getSubExpr());
  case clang::Stmt::IntegerLiteralClass:
  case clang::Stmt::CharacterLiteralClass:
    return literalValue(e);
  case clang::Stmt::BinaryOperatorClass:
    return walkBinary(llvm::cast<clang::BinaryOperator>(e));
  case clang::Stmt::CallExprClass:
    return walkCall(llvm::cast<clang::CallExpr>(e));
  default:
    return walkExprInner(e);
  }
}

ExprValue FunctionWalk::literalValue(const clang::Expr *e) {
  // One value, made in the caller's place and filled in on every path: a value made apart
  // and returned costs a move.
  ExprValue r;
  clang::QualType t = e->getType();
  // Of a built-in type (as literals are) the value is an integer exactly when the kind is one.
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(t->getCanonicalTypeInternal().getTypePtr());
  if (!(builtin ? builtin->isInteger() : isIntegerLike(t)))
    return r;
  r.kind = CellKind::Integer;
  // The type's width and signedness, of the built-in kind found above where there is one.
  const unsigned width = builtin ? widths_.ofBuiltin(ast_, builtin, t) : intWidth(t);
  const bool isUnsigned = builtin ? widths_.isUnsignedBuiltin(builtin, t) : unsignedType(t);
  // An integer literal's own value: evaluating it as a constant expression costs far more.
  // Its bits, one word of them at most, make both bounds in place.
  if (const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e)) {
    const llvm::APInt v = literal->getValue();
    if (v.getBitWidth() == width) {
      if (width > 64)
        r.interval.emplace(llvm::APSInt(v, isUnsigned));
      else
        r.interval.emplace(width, isUnsigned, v.getZExtValue(), v.getZExtValue());
      return r;
    }
  }
  // A character literal, or an integer literal whose width is not its type's here: the
  // value of the literal's own type.
  if (std::optional<llvm::APSInt> v = literalInt(e, ast_))
    r.interval.emplace(*v);
  else // unknown, as `unknownOf` makes it
    r.interval.emplace(width, isUnsigned);
  return r;
}

ExprValue FunctionWalk::walkExprInner(const clang::Expr *e) {
  switch (e->getStmtClass()) {
  case clang::Stmt::UnaryExprOrTypeTraitExprClass: {
    // sizeof and alignof do not evaluate their operand (except a VLA's size).
    if (instantiated_)
      return argumentValue(e);
    if (isIntegerLike(e->getType()))
      if (std::optional<llvm::APSInt> v = evaluatedInt(e, ast_))
        return intValue(*v);
    return unknownOf(e->getType());
  }
  case clang::Stmt::StringLiteralClass:
  case clang::Stmt::PredefinedExprClass:
  case clang::Stmt::AddrLabelExprClass:
    return nonNull();
  case clang::Stmt::DeclRefExprClass: {
    const auto *ref = llvm::cast<clang::DeclRefExpr>(e);
    if (const auto *ec = llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl()))
      if (isIntegerLike(e->getType())) {
        if (instantiated_ && (insideInstantiation(ec) || (generalWalk() && chosenByTemplateArguments(e))))
          return argumentValue(e);
        llvm::APSInt v = ec->getInitVal();
        v = v.extOrTrunc(intWidth(e->getType()));
        v.setIsUnsigned(unsignedType(e->getType()));
        return intValue(v);
      }
    if (templateParameterObject(ref))
      return {};
    // A bare glvalue use (not a read, not an assignment target).
    escape(e);
    return {};
  }
  // Every kind of cast is walked by what it converts, whichever way it is written:
  // const_cast<char *>(p) is p, reinterpret_cast<void *>(p) the same storage.
  case clang::Stmt::ImplicitCastExprClass:
  case clang::Stmt::CStyleCastExprClass:
  case clang::Stmt::CXXStaticCastExprClass:
  case clang::Stmt::CXXFunctionalCastExprClass:
  case clang::Stmt::CXXConstCastExprClass:
  case clang::Stmt::CXXReinterpretCastExprClass:
  case clang::Stmt::CXXDynamicCastExprClass:
  case clang::Stmt::CXXAddrspaceCastExprClass:
  case clang::Stmt::BuiltinBitCastExprClass:
    return walkCast(llvm::cast<clang::CastExpr>(e));
  case clang::Stmt::UnaryOperatorClass:
    return walkUnary(llvm::cast<clang::UnaryOperator>(e));
  case clang::Stmt::BinaryOperatorClass:
  case clang::Stmt::CompoundAssignOperatorClass:
    return walkBinary(llvm::cast<clang::BinaryOperator>(e));
  case clang::Stmt::ConditionalOperatorClass:
    return walkConditional(llvm::cast<clang::ConditionalOperator>(e), false);
  case clang::Stmt::BinaryConditionalOperatorClass:
    return walkChildren(e), unknownOf(e->getType());
  case clang::Stmt::CallExprClass:
  case clang::Stmt::CXXMemberCallExprClass:
  case clang::Stmt::CXXOperatorCallExprClass:
    return walkCall(llvm::cast<clang::CallExpr>(e));
  case clang::Stmt::ArraySubscriptExprClass: {
    const auto *a = llvm::cast<clang::ArraySubscriptExpr>(e);
    ExprValue base = walkExpr(a->getBase());
    ExprValue index = walkExpr(a->getIdx());
    lastSubscript_ = a;
    lastIndex_ = index.kind == CellKind::Integer ? index.interval : std::nullopt;
    if (a->getBase()->getType()->isPointerType()) {
      checkDereference(a->getBase(), base, e);
      if (base.buffer && base.buffer->single && knownAmount(index)) {
        if (index.interval->isZero() == TriState::No)
          reportSingleObjectStep(base, index, e);
      } else if (base.buffer && knownAmount(index)) {
        ExprValue element = base;
        element.history = history_.join(base.history, index.history);
        Int128Interval step =
            Int128Interval::fromInterval(*index.interval).multiply(int128(base.buffer->elementSize));
        element.buffer->offset = base.buffer->offset.add(step);
        checkAccessBounds(element, e);
        noteTerminatorRead(element, e);
      }
    }
    return {};
  }
  case clang::Stmt::MemberExprClass: {
    const auto *m = llvm::cast<clang::MemberExpr>(e);
    if (cellIndex(m) >= 0) {
      // A bare use of a member cell (not a read, not an assignment target).
      escape(m);
      return {};
    }
    if (isThis(m->getBase()))
      return {};
    // The member's address goes to a library function: the member alone is reached.
    if (libraryMemberArgument_ == m) {
      escape(m);
      return {};
    }
    ExprValue base = walkExpr(m->getBase());
    if (m->isArrow())
      checkDereference(m->getBase(), base, e);
    return {};
  }
  case clang::Stmt::StmtExprClass: {
    // A statement expression's value is unknown; its statements are walked.
    walkStmt(llvm::cast<clang::StmtExpr>(e)->getSubStmt());
    return unknownOf(e->getType());
  }
  case clang::Stmt::GenericSelectionExprClass: {
    const auto *g = llvm::cast<clang::GenericSelectionExpr>(e);
    if (g->isResultDependent())
      return {};
    return walkExpr(g->getResultExpr());
  }
  case clang::Stmt::ChooseExprClass:
    return walkExpr(llvm::cast<clang::ChooseExpr>(e)->getChosenSubExpr());
  case clang::Stmt::SubstNonTypeTemplateParmExprClass:
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(
            llvm::cast<clang::SubstNonTypeTemplateParmExpr>(e)->getReplacement()->IgnoreImplicit()))
      templateParameterObject(ref);
    return argumentValue(e);
  case clang::Stmt::ConstantExprClass: {
    const auto *c = llvm::cast<clang::ConstantExpr>(e);
    if (!instantiated_ && c->hasAPValueResult() && c->getAPValueResult().isInt() && isIntegerLike(e->getType()))
      return intValue(c->getAPValueResult().getInt());
    return walkExpr(c->getSubExpr());
  }
  case clang::Stmt::FloatingLiteralClass:
    if (e->getType()->isRealFloatingType() && !e->isValueDependent())
      return floatValue(FloatInterval(llvm::cast<clang::FloatingLiteral>(e)->getValue()));
    return {};
  case clang::Stmt::CXXNoexceptExprClass:
  case clang::Stmt::CXXTypeidExprClass:
  case clang::Stmt::OffsetOfExprClass:
  case clang::Stmt::TypeTraitExprClass:
  case clang::Stmt::CXXBoolLiteralExprClass:
  case clang::Stmt::ImaginaryLiteralClass:
  case clang::Stmt::GNUNullExprClass:
  case clang::Stmt::CXXNullPtrLiteralExprClass:
  case clang::Stmt::ImplicitValueInitExprClass: {
    if (instantiated_ && llvm::isa<clang::CXXNoexceptExpr, clang::TypeTraitExpr>(e))
      return argumentValue(e);
    if (isIntegerLike(e->getType()) && !e->isValueDependent())
      if (std::optional<llvm::APSInt> v = evaluatedInt(e, ast_))
        return intValue(*v);
    return unknownOf(e->getType());
  }
  case clang::Stmt::CXXThisExprClass:
    // The object itself goes somewhere the walk does not follow.
    if (const void *object = thisObject())
      escapeMembers(object);
    else if (thisIsOwn())
      forgetOwnMembers(false);
    return nonNull();
  case clang::Stmt::CXXNewExprClass: {
    const auto *n = llvm::cast<clang::CXXNewExpr>(e);
    // The standard placement new constructs in the storage it is given and yields it.
    const clang::FunctionDecl *allocator = n->getOperatorNew();
    const clang::Expr *place = n->getNumPlacementArgs() == 1 && allocator &&
                                       allocator->isReservedGlobalPlacementOperator()
                                   ? n->getPlacementArg(0)
                                   : nullptr;
    ExprValue placed, count, initial;
    const clang::Expr *countExpr = n->getArraySize().value_or(nullptr);
    // A user-written constructor the walk follows is walked into the object, once it is
    // allocated.
    const clang::FunctionDecl *constructorBody = nullptr;
    const clang::CXXConstructExpr *constructed =
        n->getInitializer() ? walkedHeapConstruction(n, constructorBody) : nullptr;
    for (const clang::Stmt *child : e->children())
      if (const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child)) {
        if (ce == constructed)
          continue;
        ExprValue v = walkExpr(ce);
        if (ce == place)
          placed = v;
        else if (ce == countExpr)
          count = v;
        else if (ce == n->getInitializer())
          initial = v, handOver(v), handOverDerived(ce);
        else
          handOver(v), handOverDerived(ce);
      } else if (child) {
        walkStmt(child);
      }
    // A standard allocation of a scalar runs no code that holds a pointer to an object
    // allocated before.
    forgetEscaped(!place && allocator && allocator->isReplaceableGlobalAllocationFunction() &&
                  n->getAllocatedType()->isScalarType());
    if (place && !state_.dead && isPointerKind(placed.kind)) {
      // The storage is the object's now: the pointer given no longer holds custody of it.
      releaseCustody(placed);
      placed.custody = Custody::None;
      placed.source = -1;
      if (placed.buffer && placed.buffer->elementSize != elementSize(n->getType()))
        placed.buffer.reset();
      return placed;
    }
    // A placement new makes no allocation; a non-throwing allocation function does.
    if ((n->getNumPlacementArgs() != 0 && !n->shouldNullCheckAllocation()) || state_.dead)
      return {};
    ExprValue r = nonNull();
    r.serial = newObjectAt(n);
    r.allocation = n;
    r.allocator = n->isArray() ? Allocator::NewArray : Allocator::New;
    // An array of a number of elements the walk knows, exactly or within bounds, is a
    // buffer of that many times the element's size.
    if (countExpr)
      if (int64_t element = elementSize(n->getType()); element > 0)
        r.buffer = allocatedBuffer(count, int128(element).toInterval(), element);
    // What a single object holds: its initializer's value, else uninitialized.
    int id = allocateStorage(n, r, n->getAllocatedType());
    if (id >= 0 && !r.buffer && !n->isArray() && n->getInitializer())
      assignValue(id, initial);
    if (constructed)
      constructHeapObject(n, constructed, constructorBody);
    else
      addHeapMemberCells(n);
    r.custody = Custody::Held;
    // Flag nn: new may return null; at its default a non-throwing allocation may too.
    if (int nn = currentContext().flag(Flag::nn); nn > 0 || (nn == 0 && n->shouldNullCheckAllocation()))
      r.kind = CellKind::MaybeNull;
    return r;
  }
  case clang::Stmt::CXXDeleteExprClass: {
    const auto *d = llvm::cast<clang::CXXDeleteExpr>(e);
    ExprValue v = walkExpr(d->getArgument());
    if (!checkDeallocated(d->getArgument(), v, d))
      checkDeallocation(v, d->isArrayForm() ? 1 : 0, d);
    releaseCustody(v);
    markDeallocated(v, d);
    // No destructor runs for a scalar, and a standard deallocation reaches no other object.
    const clang::FunctionDecl *release = d->getOperatorDelete();
    forgetEscaped(release && release->isReplaceableGlobalAllocationFunction() &&
                  d->getDestroyedType()->isScalarType());
    return {};
  }
  case clang::Stmt::CXXThrowExprClass:
    if (const clang::Expr *sub = llvm::cast<clang::CXXThrowExpr>(e)->getSubExpr())
      walkExpr(sub);
    state_.dead = true;
    return {};
  case clang::Stmt::CXXBindTemporaryExprClass: {
    // A temporary whose destructor does not return (the fatal-message object of a
    // CHECK-style macro) ends its path where the full-expression destroys it.
    walkChildren(e);
    forgetEscaped();
    const clang::CXXDestructorDecl *destructor =
        llvm::cast<clang::CXXBindTemporaryExpr>(e)->getTemporary()->getDestructor();
    if (destructor && destructor->isNoReturn())
      state_.endsWithFullExpression = true;
    return unknownOf(e->getType());
  }
  case clang::Stmt::ExprWithCleanupsClass: {
    // The temporaries' destructors run after the expression: they may change what
    // escaped. Temporaries of trivially destructible types run nothing.
    const auto *cleanups = llvm::cast<clang::ExprWithCleanups>(e);
    bool ending = state_.endsWithFullExpression;
    ExprValue v = walkExpr(cleanups->getSubExpr());
    if (cleanups->cleanupsHaveSideEffects())
      forgetEscaped();
    endPathWithFullExpression(ending);
    return v;
  }
  case clang::Stmt::InitListExprClass:
    if (std::optional<ExprValue> v = bracedScalar(llvm::cast<clang::InitListExpr>(e)))
      return *v;
    if (e->getType()->isRecordType())
      walkRecordList(llvm::cast<clang::InitListExpr>(e));
    else
      walkChildren(e);
    forgetEscaped();
    return unknownOf(e->getType());
  case clang::Stmt::LambdaExprClass:
  case clang::Stmt::BlockExprClass:
    // Captures by reference may change the captured cells later; a pointer captured
    // by copy goes with the closure.
    for (const clang::Stmt *child : e->children())
      if (const auto *ce = llvm::dyn_cast_or_null<clang::Expr>(child))
        if (!llvm::isa<clang::CompoundStmt>(child))
          handOver(walkExpr(ce)), handOverDerived(ce);
    return {};
  default:
    // Anything else: its children are walked, its value is unknown, and since it may
    // call or write, the escaped cells are forgotten.
    walkChildren(e);
    forgetEscaped();
    return unknownOf(e->getType());
  }
}

bool FunctionWalk::templateParameterObject(const clang::DeclRefExpr *ref) {
  const auto *object = llvm::dyn_cast<clang::TemplateParamObjectDecl>(ref->getDecl());
  if (!object)
    return false;
  int id = newCell(object, nullptr);
  if (verbose_)
    traceTemplateParameterObject(object, id);
  return true;
}

ExprValue FunctionWalk::argumentValue(const clang::Expr *e) {
  ExprValue r = unknownOf(e->getType());
  r.vague = true;
  return r;
}

bool FunctionWalk::insideInstantiation(const clang::Decl *d) {
  for (const clang::DeclContext *c = d->getDeclContext(); c; c = c->getParent()) {
    if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(c))
      if (r->getTemplateInstantiationPattern())
        return true;
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(c))
      if (f->getTemplateInstantiationPattern())
        return true;
  }
  return false;
}

bool FunctionWalk::chosenByTemplateArguments(const clang::Expr *e) {
  auto key = [](const clang::Expr *x) {
    return uint64_t(x->getBeginLoc().getRawEncoding()) << 32 | x->getEndLoc().getRawEncoding();
  };
  if (!dependentInPatternRead_) {
    dependentInPatternRead_ = true;
    // The instantiation's expressions keep the template's locations: a call or a name
    // there has the range of the expression it was instantiated from (a dependent call or
    // name, or the operator whose overload the arguments chose).
    const clang::FunctionDecl *pattern = function_->getTemplateInstantiationPattern();
    llvm::SmallVector<const clang::Stmt *, 64> stack;
    if (pattern && pattern->getBody())
      stack.push_back(pattern->getBody());
    while (!stack.empty()) {
      const clang::Stmt *s = stack.pop_back_val();
      if (const auto *x = llvm::dyn_cast<clang::Expr>(s); x && x->isInstantiationDependent())
        dependentInPattern_.insert(key(x));
      for (const clang::Stmt *child : s->children())
        if (child)
          stack.push_back(child);
    }
  }
  return dependentInPattern_.contains(key(e));
}

ExprValue FunctionWalk::valueOf(const Cell &c) {
  ExprValue r(c, c.interval, c.buffer);
  // A copy holds no custody.
  r.custody = Custody::None;
  r.zeroTested = c.zeroTested && c.kind == CellKind::Integer;
  return r;
}

bool FunctionWalk::smallerPointeeWritten(const clang::CastExpr *c) const {
  if (!llvm::isa<clang::ExplicitCastExpr>(c))
    return false;
  clang::QualType target = c->getType().getCanonicalType();
  clang::QualType source = ignoreParenImpCasts(c->getSubExpr())->getType().getCanonicalType();
  if (!target->isPointerType() || !source->isPointerType())
    return false;
  clang::QualType pt = target->getPointeeType(), ps = source->getPointeeType();
  if (pt->isIncompleteType() || ps->isIncompleteType() || pt->isFunctionType() || ps->isFunctionType() ||
      pt->isDependentType() || ps->isDependentType())
    return false;
  return ast_.getTypeSize(ps) < ast_.getTypeSize(pt);
}

ExprValue FunctionWalk::nonNull() {
  ExprValue r;
  r.kind = CellKind::NonNull;
  return r;
}

// The most frequent casts in functions of their own, each returning one variable: the
// value is made where the caller's result lies, not moved there.
inline ExprValue FunctionWalk::readValue(int id, const clang::Expr *sub) {
  readDesignator(sub);
  readCell(id, sub);
  ExprValue r = valueOf(state_.cells[id]);
  r.source = id;
  return r;
}

ExprValue FunctionWalk::integralCast(const clang::CastExpr *c) {
  ExprValue v = walkExpr(c->getSubExpr());
  clang::QualType t = c->getType();
  const IntegerType integer = integerTypeOf(t);
  if (v.kind != CellKind::Integer || !integer.width) {
    v = unknownOf(t);
    return v;
  }
  unsigned w = integer.width;
  bool u = integer.isUnsigned;
  if (c->getCastKind() == clang::CK_IntegralToBoolean || t->isBooleanType()) {
    v.interval = convertInterval(triStateInterval(invert(v.interval->isZero())), w, u);
    return v;
  }
  v.vague |= v.interval->isWholeRange();
  // A conversion to the same width and signedness leaves an ordered interval as it is.
  if (const APSIntInterval &from = *v.interval;
      w != from.getBitWidth() || u != from.isUnsigned() || from.min > from.max)
    v.interval = convertInterval(from, w, u);
  // The conversion of a value with a history (a converted constant explains nothing).
  if (c->getCastKind() == clang::CK_IntegralCast && v.history)
    v.history = history_.add("integral conversion", c->getExprLoc(), c, v.kind, v.interval,
                             v.history);
  return v;
}

bool FunctionWalk::namesProbeType(const clang::ASTContext &ast) {
  const clang::IdentifierTable &names = ast.Idents;
  return names.find("__vt_alert") != names.end() || names.find("__vt_assert") != names.end();
}

ExprValue FunctionWalk::decayedPointer(const clang::CastExpr *c) {
  const clang::Expr *sub = c->getSubExpr();
  walkExpr(sub);
  // One value made in place for every answer: these decays are among the commonest nodes.
  ExprValue r;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(sub))) {
    if (llvm::isa<clang::VarDecl, clang::FunctionDecl>(ref->getDecl())) {
      r.kind = CellKind::NonNull;
      r.buffer = keptArrayBuffer(sub->getType(), c->getType());
      NamedStorage named = namedStorage(sub);
      r.pointee = named.local;
      r.fixedStorage = named.fixed;
      r.staticPointee = named.object;
      if (r.buffer && r.pointee && !state_.arrayEnds.empty())
        r.buffer->nul = arrayStringEnd(r.pointee);
      if (c->getCastKind() == clang::CK_FunctionToPointerDecay)
        r.member = memberLocator(ref->getDecl());
    }
    return r;
  }
  if (const auto *literal = llvm::dyn_cast<clang::StringLiteral>(ignoreParens(sub))) {
    r.kind = CellKind::NonNull;
    r.buffer = keptArrayBuffer(sub->getType(), c->getType());
    r.fixedStorage = FixedStorage::Static;
    r.site = static_cast<const clang::Expr *>(literal);
    // A literal's string ends with its last element.
    if (r.buffer && r.buffer->size.min >= r.buffer->elementSize && r.buffer->size.min <= INT32_MAX)
      r.buffer->nul = int32_t(r.buffer->size.min - r.buffer->elementSize);
    if (r.buffer && r.buffer->nul >= 0 && literal->getCharByteWidth() == 1 &&
        r.buffer->elementSize == 1 && !literal->getBytes().contains('\0'))
      r.buffer->plainString = true;
    // The debugger names the literal's storage by the tag of a cell of its own.
    if (r.buffer && currentContext().isOn(Flag::vd) && literalCell(literal) >= 0)
      r.buffer->literal = literal;
  }
  return r;
}

ExprValue FunctionWalk::pointerCast(const clang::CastExpr *c) {
  const clang::Expr *sub = c->getSubExpr();
  // The operand's value becomes the answer in place (the commonest case keeps it).
  ExprValue v = walkExpr(sub);
  if (c->getCastKind() == clang::CK_BitCast &&
      (v.kind == CellKind::Null || v.kind == CellKind::NonNull || v.kind == CellKind::MaybeNull)) {
    // Another element type: the offset stays, steps and accesses change size.
    // To void (moved byte by byte as a GNU extension): still the same place.
    // An object larger than the whole array cannot fit in it (a pointer to one variable
    // is the variable's, whatever its type says).
    if (int64_t element = elementSize(c->getType());
        v.buffer && !v.buffer->single && !isVoidPointer(c->getType()) && element > v.buffer->size.max &&
        element < INT32_MAX && generalWalk() && !state_.dead)
    {
      report(c->getExprLoc(), c, diag::allocated_area_not_large_enough_for_pointer)
          << static_cast<int>(element) << sizeText(v.buffer->size);
      // A conversion from a pointer: the area it points to is too small. The check of
      // explicit casts gives 826 already where the written operand points to a smaller
      // type.
      if (sub->getType()->isPointerType() && !smallerPointeeWritten(c))
        report(c->getExprLoc(), c, diag::pointee_source_too_small);
    }
    // Storage seen as elements of another type keeps its size and offset in bytes. The
    // address of one variable seen as void * still designates it: it cannot be read as
    // another type until it is converted again.
    if (int64_t element = isVoidPointer(c->getType()) ? 1 : elementSize(c->getType());
        v.buffer && element != v.buffer->elementSize &&
        !(v.buffer->single && isVoidPointer(c->getType()) && v.buffer->offset.isZero() == TriState::Yes)) {
      if (!v.buffer->single && element > 0)
        v.buffer->elementSize = element;
      else
        v.buffer.reset();
    }
    return v;
  }
  if (c->getCastKind() == clang::CK_PointerToBoolean && isIntegerLike(c->getType())) {
    TriState t = truth(v);
    v = ExprValue();
    v.kind = CellKind::Integer;
    v.interval = convertInterval(triStateInterval(t), intWidth(c->getType()),
                                 unsignedType(c->getType()));
    return v;
  }
  // Still the pointer read from a variable: what is done to it (free) reaches there.
  const int source = v.source;
  v = unknownOf(c->getType());
  if (c->getCastKind() == clang::CK_BitCast)
    v.source = source;
  return v;
}

ExprValue FunctionWalk::walkConditional(const clang::ConditionalOperator *c, bool readArms) {
  State onFalse = deadState();
  std::optional<ta::TaUnitLockState> lockEntry = this->lockEntry();
  if (!floatVariables_ && c->getType()->isRealFloatingType())
    floatVariables_ = true;
  splitBranchCondition(c->getCond(), onFalse);
  const SplitTest split = floatVariables_ ? splitTest(state_, onFalse) : SplitTest();
  if (ta::FunctionThreads *t = threadsHere())
    t->condition(c->getCond(), state_.locks, onFalse.locks);
  enterBranch();
  // An arm that made a temporary whose destructor does not return is no path out of the
  // full-expression: it ends here, so that the paths that meet are those that go on.
  const bool ending = state_.endsWithFullExpression;
  ExprValue a = readArms ? readGLValue(c->getTrueExpr(), c->getTrueExpr()->getType().getUnqualifiedType())
                         : walkExpr(c->getTrueExpr());
  endPathWithFullExpression(ending);
  bool aDead = state_.dead;
  State onTrue = std::move(state_);
  state_ = std::move(onFalse);
  ExprValue b = readArms ? readGLValue(c->getFalseExpr(), c->getFalseExpr()->getType().getUnqualifiedType())
                         : walkExpr(c->getFalseExpr());
  endPathWithFullExpression(ending);
  --branchDepth;
  bool bDead = state_.dead;
  if (lockEntry) {
    state_.locks.arriveAt(c->getFalseExpr()->getEndLoc());
    onTrue.locks.arriveAt(c->getTrueExpr()->getEndLoc());
  }
  // An arm read from a pointer variable that the other arm's path holds null
  // (`q ? q : p`): the value is that variable's storage wherever it has any, and what is
  // done with the value (returned, assigned, freed) reaches the variable.
  auto nullThere = [](int id, const State &s) {
    return id >= 0 && id < static_cast<int>(s.cells.size()) && s.cells[id].kind == CellKind::Null;
  };
  const int heldSource = nullThere(a.source, state_) ? a.source : nullThere(b.source, onTrue) ? b.source : -1;
  noteChoice(c, split, a, onTrue, b);
  mergeSplitPaths(state_, std::move(onTrue), split, false);
  checkWritesOverwrittenOnEveryPath();
  if (ta::FunctionThreads *t = threadsHere(); t && lockEntry)
    t->settle(state_.locks, *lockEntry, "conditional", c->getCond()->getBeginLoc(), LockConditional);
  if (aDead)
    return b;
  if (bDead)
    return a;
  ExprValue merged = mergeValues(a, b);
  merged.source = heldSource;
  return merged;
}

// In line in walkCast, where most reads are.
inline ExprValue FunctionWalk::readGLValue(const clang::Expr *sub, clang::QualType type) {
  if (verbose_)
    traceLookup(sub);
  int id = cellIndex(sub);
  if (id >= 0)
    return readValue(id, sub);
  return readWithoutCell(sub, type);
}

ExprValue FunctionWalk::readWithoutCell(const clang::Expr *sub, clang::QualType type) {
  if (ast_.getLangOpts().CPlusPlus)
    if (std::optional<ExprValue> v = readCxxDesignation(sub, type))
      return *v;
  if (verbose_)
    traceMissingVariable(sub);
  walkExpr(sub);
  // A member (most reads without a cell, p->m) is neither a constant variable nor an
  // element of one.
  if (!llvm::isa<clang::MemberExpr>(sub))
    if (std::optional<ExprValue> v = constantValue(sub))
      return *v;
  return unknownOf(type);
}

std::optional<ExprValue> FunctionWalk::readCxxDesignation(const clang::Expr *sub, clang::QualType type) {
  // What a C++ expression designates that C makes a value of: a conditional whose arms
  // are both lvalues designates one of them, and what is read is the value of the arm the
  // condition selects; a comma its right operand; an assignment and a prefix increment or
  // decrement their target, read with its new value.
  const clang::Expr *bare = sub->IgnoreParens();
  if (const auto *c = llvm::dyn_cast<clang::ConditionalOperator>(bare))
    return walkConditional(c, true);
  const clang::Expr *target = nullptr;
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(bare)) {
    if (b->getOpcode() == clang::BO_Comma) {
      walkExpr(b->getLHS());
      return readGLValue(b->getRHS(), type);
    }
    if (b->isAssignmentOp())
      target = b->getLHS();
  } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(bare)) {
    if (u->isPrefix() && u->isIncrementDecrementOp())
      target = u->getSubExpr();
  }
  if (!target)
    return std::nullopt;
  walkExpr(bare);
  if (int id = cellIndex(target); id >= 0 && !state_.dead)
    return readValue(id, target);
  return unknownOf(type);
}

ExprValue FunctionWalk::walkCast(const clang::CastExpr *c) {
  // The commonest kinds are walked here, the debug probes and the rarer kinds out of line:
  // this frame is on the stack once for each cast around the expression being walked.
  if (probesNamed_ && llvm::isa<clang::CStyleCastExpr>(c))
    if (const auto *td = c->getType()->getAs<clang::TypedefType>();
        td && (td->getDecl()->getName() == "__vt_alert" || td->getDecl()->getName() == "__vt_assert"))
      return walkProbe(c, td->getDecl()->getName() == "__vt_alert");
  const clang::Expr *sub = c->getSubExpr();
  switch (c->getCastKind()) {
  case clang::CK_LValueToRValue:
    return readGLValue(sub, c->getType());
  case clang::CK_NoOp:
    return walkExpr(sub);
  case clang::CK_IntegralCast:
  case clang::CK_IntegralToBoolean:
    return integralCast(c);
  case clang::CK_NullToPointer: {
    walkExpr(sub);
    ExprValue r;
    r.kind = CellKind::Null;
    return r;
  }
  case clang::CK_ArrayToPointerDecay:
  case clang::CK_FunctionToPointerDecay:
    return decayedPointer(c);
  case clang::CK_BitCast:
  case clang::CK_PointerToBoolean:
    return pointerCast(c);
  default:
    return walkRareCast(c);
  }
}

ExprValue FunctionWalk::walkProbe(const clang::CastExpr *c, bool alert) {
  const clang::Expr *sub = c->getSubExpr();
  if (!alert) {
    // (__vt_assert)e: e is known to be true, or the walk says so.
    ExprValue v = walkExpr(sub);
    if (v.kind != CellKind::Integer || v.interval->isZero() != TriState::No)
      report(c->getExprLoc(), c, diag::vt_dbg_assert);
    return {};
  }
  // (__vt_alert)e prints e's value. In C++ a variable converted to void is not read: the
  // probe reads it as C does.
  int id = sub->isGLValue() ? cellIndex(sub) : -1;
  ExprValue v;
  std::string text;
  if (id >= 0) {
    readDesignator(sub);
    readCell(id, sub);
    v = valueOf(state_.cells[id]);
    v.source = id;
    text = describe(v);
    // A member only a call of a member function may have initialized.
    if (state_.cells[id].uninitializedBeforeCall)
      text += "; .()?";
  } else if (std::optional<std::string> shown = designatorText(sub)) {
    walkExpr(sub);
    text = *shown;
  } else {
    // An object without a cell of its own read as a value: an element of a const
    // array with a braced initializer, for one.
    ExprValue walked = walkExpr(sub);
    std::optional<ExprValue> read = sub->isGLValue() ? constantValue(sub) : std::nullopt;
    text = describe(read ? *read : walked);
  }
  report(c->getExprLoc(), c, diag::vt_dbg_value_alert) << text;
  return {};
}

ExprValue FunctionWalk::walkRareCast(const clang::CastExpr *c) {
  const clang::Expr *sub = c->getSubExpr();
  switch (c->getCastKind()) {
  case clang::CK_IntegralToPointer:
    // A constant address (a device register, a sentinel) is not null.
    if (llvm::isa<clang::IntegerLiteral>(sub->IgnoreParenCasts())) {
      ExprValue r = nonNull();
      r.fixedStorage = FixedStorage::ConstantAddress;
      r.site = c;
      r.history = history_.add("cast from integer constant", c->getExprLoc(), c, r.kind,
                               std::nullopt, 0);
      return r;
    }
    if (integerNullness_ && c->getType()->isPointerType() && c->isPRValue() && sub->isPRValue()) {
      // Flag nz: an integer known to be zero or not converts to a null or non-null pointer.
      ExprValue v = walkExpr(sub);
      if (v.kind != CellKind::Integer)
        return unknownOf(c->getType());
      ExprValue r;
      TriState zero = v.interval->isZero();
      r.kind = zero == TriState::Yes  ? CellKind::Null
               : zero == TriState::No ? CellKind::NonNull
                                      : CellKind::MaybeNull;
      r.history = history_.add("cast from integer", c->getExprLoc(), c, r.kind, std::nullopt,
                               v.history);
      return r;
    }
    walkExpr(sub);
    return unknownOf(c->getType());
  case clang::CK_DerivedToBase:
  case clang::CK_UncheckedDerivedToBase:
  case clang::CK_BaseToDerived:
  case clang::CK_Dynamic: {
    // A pointer to another class of the same object: still the variable's storage.
    ExprValue v = walkExpr(sub);
    // An array of derived objects seen as base objects: steps go by the base's size.
    const auto *address = llvm::dyn_cast<clang::UnaryOperator>(ignoreParenImpCasts(sub));
    bool element = address && address->getOpcode() == clang::UO_AddrOf &&
                   llvm::isa<clang::ArraySubscriptExpr>(ignoreParenImpCasts(address->getSubExpr()));
    if (c->getCastKind() != clang::CK_BaseToDerived && c->getCastKind() != clang::CK_Dynamic &&
        c->isPRValue() && v.buffer && !v.buffer->single && !element &&
        v.buffer->size.min > v.buffer->elementSize && generalWalk() && !state_.dead)
      report(c->getExprLoc(), c, diag::converting_array_of_derived_to_ptr_to_base)
          << sub->getSourceRange();
    ExprValue r = unknownOf(c->getType());
    if (c->getType()->isPointerType())
      r.source = v.source, r.staticPointee = v.staticPointee;
    return r;
  }
  case clang::CK_FloatingCast:
    return convertFloat(walkExpr(sub), c->getType());
  case clang::CK_IntegralToFloating: {
    ExprValue v = walkExpr(sub);
    if (v.kind != CellKind::Integer || v.interval->isWholeRange() || !c->getType()->isRealFloatingType())
      return unknownOf(c->getType());
    const llvm::fltSemantics &format = ast_.getFloatTypeSemantics(c->getType());
    auto bound = [&](const llvm::APSInt &n) {
      llvm::APFloat f(format);
      f.convertFromAPInt(n, n.isSigned(), llvm::APFloat::rmTowardZero);
      return f;
    };
    ExprValue r = floatValue(FloatInterval(bound(v.interval->min), bound(v.interval->max)));
    // Only an upper bound learned (the lower one is the type's limit): too vague for
    // findings that need a reason, as the integer was.
    r.vague = v.vague || (v.interval->isSigned() && v.interval->min.isMinSignedValue());
    r.history = v.history;
    return r;
  }
  case clang::CK_FloatingToIntegral: {
    // Each bound truncated toward zero; one beyond the type's range becomes its nearest
    // limit, a NaN 0. The bounds are not reordered.
    ExprValue v = walkExpr(sub);
    const FloatInterval *f = floatOf(v, sub->getType());
    if (!f || !isIntegerLike(c->getType()))
      return unknownOf(c->getType());
    unsigned width = intWidth(c->getType());
    bool isUnsigned = unsignedType(c->getType());
    auto bound = [&](const llvm::APFloat &x) {
      llvm::APSInt n(width, isUnsigned);
      if (x.isNaN())
        return makeZero(width, isUnsigned);
      bool exact = false;
      if (x.convertToInteger(n, llvm::APFloat::rmTowardZero, &exact) & llvm::APFloat::opInvalidOp)
        n = x.isNegative() ? llvm::APSInt::getMinValue(width, isUnsigned)
                           : llvm::APSInt::getMaxValue(width, isUnsigned);
      return n;
    };
    ExprValue r;
    r.kind = CellKind::Integer;
    r.interval = APSIntInterval(bound(f->min), bound(f->max));
    r.history = v.history;
    return r;
  }
  case clang::CK_ToVoid: {
    // C reads a variable it converts to void, C++ does not: either way the cast says the
    // variable is not otherwise used, and an uninitialized one is not reported here (a later
    // read still is). What was assigned to it counts as read.
    const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(sub);
    const clang::Expr *object =
        read && read->getCastKind() == clang::CK_LValueToRValue && read->isPartOfExplicitCast() ? read->getSubExpr()
        : sub->isGLValue()                                                                      ? sub
                                                                                                : nullptr;
    if (object && !object->getType().isVolatileQualified()) {
      if (int id = cellIndex(object); id >= 0 && !state_.dead &&
                                      (state_.cells[id].kind == CellKind::Uninitialized ||
                                       state_.cells[id].kind == CellKind::PossiblyUninitialized)) {
        readDesignator(object);
        if (const clang::Expr *assigned = std::as_const(state_.cells)[id].pendingAssignment) {
          readWrites_[assigned] = true;
          state_.cells.write(id).pendingAssignment = nullptr;
        }
        return unknownOf(c->getType());
      }
    }
    [[fallthrough]];
  }
  default:
    // A pointer converted to an integer (kept as a handle) or otherwise: its storage
    // may be kept where the walk does not follow.
    handOver(walkExpr(sub));
    return unknownOf(c->getType());
  }
}

ExprValue FunctionWalk::floatValue(FloatInterval interval) {
  ExprValue r;
  r.real = floats_.add(std::move(interval));
  return r;
}

const FloatInterval *FunctionWalk::floatOf(const ExprValue &v, clang::QualType t) const {
  if (!v.real || t.isNull() || !t->isRealFloatingType() || t->isDependentType())
    return nullptr;
  const FloatInterval &f = floats_[v.real];
  return &f.min.getSemantics() == &ast_.getFloatTypeSemantics(t) ? &f : nullptr;
}

ExprValue FunctionWalk::convertFloat(const ExprValue &v, clang::QualType t) {
  if (!v.real || !t->isRealFloatingType() || t->isDependentType())
    return unknownOf(t);
  const llvm::fltSemantics &format = ast_.getFloatTypeSemantics(t);
  FloatInterval f = floats_[v.real];
  bool lost = false;
  f.min.convert(format, llvm::APFloat::rmNearestTiesToEven, &lost);
  f.max.convert(format, llvm::APFloat::rmNearestTiesToEven, &lost);
  ExprValue r = floatValue(std::move(f));
  r.history = v.history;
  r.vague = v.vague;
  return r;
}

std::optional<ExprValue> FunctionWalk::floatArithmetic(clang::BinaryOperatorKind op,
                                                       const ExprValue &l, const ExprValue &r,
                                                       clang::QualType t) {
  if (!t->isRealFloatingType())
    return std::nullopt;
  const FloatInterval *a = floatOf(l, t), *b = floatOf(r, t);
  if (!a || !b)
    return unknownOf(t);
  ExprValue v;
  switch (op) {
  case clang::BO_Add: v = floatValue(a->add(*b)); break;
  case clang::BO_Sub: v = floatValue(a->subtract(*b)); break;
  case clang::BO_Mul: v = floatValue(a->multiply(*b)); break;
  case clang::BO_Div: v = floatValue(a->divide(*b)); break;
  default: return unknownOf(t);
  }
  v.vague = l.vague || r.vague;
  return v;
}

std::string FunctionWalk::sizeText(const ByteSize &size) {
  auto bytes = [](int64_t n) { return llvm::APSInt(llvm::APInt(64, n, true), false); };
  return APSIntInterval(bytes(size.min), bytes(size.max)).toString();
}

std::string FunctionWalk::valueText(const ExprValue &v, const std::string &pointee, Tag storage) {
  switch (v.kind) {
  case CellKind::Integer:
    // The whole range of a type wider than a character: nothing is known, except perhaps
    // a test against zero. A Boolean or character spans its few values often enough (a
    // test's result, a choice between 0 and 255) that its interval is printed.
    if (v.interval->isWholeRange() && v.interval->getBitWidth() > 8)
      return v.zeroTested ? "0?" : "unknown";
    return v.interval->toString();
  case CellKind::Uninitialized:
    return "uninitialized";
  case CellKind::PossiblyUninitialized:
    return "uninitialized?";
  case CellKind::Null:
    return "nullptr";
  case CellKind::NonNull:
  case CellKind::MaybeNull: {
    std::string text;
    if (v.buffer && !v.buffer->single) {
      text = "[" + sizeText(v.buffer->size) + "]@" + v.buffer->offset.toString() + "/" +
             std::to_string(v.buffer->elementSize);
    } else {
      text = "&(" + pointee + ")";
    }
    if (v.kind == CellKind::MaybeNull)
      text += "?";
    if (v.custody == Custody::Held)
      text += " C";
    else if (v.custody == Custody::Possible)
      text += " c?";
    // An address made from an integer constant (not marked on a buffer).
    if (v.fixedStorage == FixedStorage::ConstantAddress && !(v.buffer && !v.buffer->single))
      text += " F";
    if (v.buffer && !v.buffer->single && v.buffer->nul >= 0)
      text += " NUL@" + std::to_string(v.buffer->nul);
    if (storage)
      text += " ($" + std::to_string(storage) + ")";
    return text;
  }
  default:
    return v.zeroTested ? "0?" : "unknown";
  }
}

std::optional<std::string> FunctionWalk::locatorText(const ExprValue &v) const {
  if (!v.member || v.member > memberLocators_.size() ||
      (v.kind != CellKind::NonNull && v.kind != CellKind::MaybeNull))
    return std::nullopt;
  // A function pointer points to the function; a pointer to a member names the member.
  const clang::ValueDecl *d = memberLocators_[v.member - 1];
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d);
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && (!method || method->isStatic())) {
    ExprValue shown = v;
    shown.buffer.reset();
    shown.fixedStorage = FixedStorage::None;
    return valueText(shown, f->getNameAsString() + "()");
  }
  if (v.kind == CellKind::NonNull)
    return "&" + d->getQualifiedNameAsString();
  return std::nullopt;
}

std::string FunctionWalk::describe(const ExprValue &v, unsigned depth) const {
  if (v.real)
    return floats_[v.real].toString();
  if (std::optional<std::string> text = locatorText(v))
    return *text;
  ExprValue shown = v;
  // A value read from a pointer variable: the variable holds the custody.
  if (v.source >= 0 && v.source < int(state_.cells.size()) && shown.custody == Custody::None)
    shown.custody = state_.cells[v.source].custody;
  std::string pointee = "unknown";
  if (int id = pointedCell(pointerCell(v)); id >= 0) {
    ExprValue inner = valueOf(state_.cells[id]);
    inner.source = id;
    pointee = depth >= Value::kMaxPrintDepth ? "<...>" : describe(inner, depth + 1);
  } else if (const auto *rt = v.pointee && v.kind == CellKind::NonNull && !v.buffer
                                  ? v.pointee->getType()->getAs<clang::RecordType>()
                                  : nullptr;
             rt && rt->getDecl()->getDefinition() && memberCellsOf_.count(v.pointee)) {
    // The address of a record variable whose members have cells.
    pointee = depth >= Value::kMaxPrintDepth
                  ? "<...>"
                  : membersText(v.pointee, rt->getDecl()->getDefinition(), depth + 1);
  }
  // The debugger names the storage a buffer pointer points into by its tag.
  Tag storage = v.buffer && !v.buffer->single && currentContext().isOn(Flag::vd)
                    ? storageTagOf(pointerCell(v))
                    : 0;
  return valueText(shown, pointee, storage);
}

std::optional<std::string> FunctionWalk::designatorText(const clang::Expr *e) const {
  e = ignoreParens(e);
  if (e->getType()->isNullPtrType())
    return std::string("std::nullptr_t");
  // A string literal not decayed (C++ converts the array itself to void): its buffer.
  if (const auto *literal = llvm::dyn_cast<clang::StringLiteral>(e)) {
    ExprValue v;
    v.kind = CellKind::NonNull;
    v.buffer = arrayBuffer(literal->getType(), ast_.getPointerType(literal->getType()->castAsArrayTypeUnsafe()->getElementType()));
    if (v.buffer && v.buffer->size.min >= v.buffer->elementSize && v.buffer->size.min <= INT32_MAX)
      v.buffer->nul = int32_t(v.buffer->size.min - v.buffer->elementSize);
    return valueText(v, "unknown");
  }
  // A function designator, decayed or with its address taken, and a pointer to a member
  // function.
  const clang::Expr *designator = e;
  const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
      cast && cast->getCastKind() == clang::CK_FunctionToPointerDecay)
    designator = ignoreParens(cast->getSubExpr());
  else if (u && u->getOpcode() == clang::UO_AddrOf)
    designator = ignoreParens(u->getSubExpr());
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(designator);
  const auto *function = ref ? llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl()) : nullptr;
  if (!function)
    return recordText(e, 0);
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
      method && !method->isStatic() && u)
    return "&" + method->getQualifiedNameAsString();
  return "&(" + function->getNameAsString() + "())";
}

std::optional<std::string> FunctionWalk::recordText(const clang::Expr *e, unsigned depth) const {
  const auto *rt = e->getType()->getAs<clang::RecordType>();
  if (!rt || !e->isGLValue())
    return std::nullopt;
  const clang::RecordDecl *r = rt->getDecl()->getDefinition();
  if (!r)
    return std::nullopt;
  const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r);
  if (r->field_empty() && (!cxx || cxx->bases().empty()))
    return std::string("{ }");
  const void *key = objectKey(e);
  if (!key || !memberCellsOf_.count(key))
    return std::nullopt;
  return membersText(key, r, depth);
}

std::string FunctionWalk::membersText(const void *key, const clang::RecordDecl *r, unsigned depth) const {
  // Bases before fields; each group by name, then by the member's text.
  std::vector<std::tuple<bool, std::string, std::string>> entries;
  auto nested = [&](const void *inner, const clang::RecordDecl *record) {
    return depth + 1 >= Value::kMaxPrintDepth ? std::string("<...>") : membersText(inner, record, depth + 2);
  };
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(r))
    for (const clang::CXXBaseSpecifier &base : cxx->bases())
      if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl(); b && b->hasDefinition())
        entries.emplace_back(false, b->getNameAsString(), nested(key, b->getDefinition()));
  for (const clang::FieldDecl *f : r->fields()) {
    if (f->isUnnamedBitField())
      continue;
    std::string text = "unknown";
    if (auto object = nestedObjectOf_.find({key, f}); object != nestedObjectOf_.end()) {
      if (const auto *rt = f->getType()->getAs<clang::RecordType>(); rt && rt->getDecl()->getDefinition())
        text = nested(object->second, rt->getDecl()->getDefinition());
    } else if (auto cell = memberCellOf_.find({key, f});
               cell != memberCellOf_.end() && cell->second < static_cast<int>(state_.cells.size())) {
      ExprValue v = valueOf(state_.cells[cell->second]);
      v.source = cell->second;
      text = depth + 1 >= Value::kMaxPrintDepth ? "<...>" : describe(v, depth + 2);
    }
    entries.emplace_back(true, f->getNameAsString(), std::move(text));
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  if (entries.empty())
    return "{ }";
  std::string out = "{ ";
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto &[field, name, text] = entries[i];
    out += (i ? ", " : "") + std::string(field ? "." : ":") + name + " = " + text;
  }
  return out + " }";
}

std::string FunctionWalk::argumentText(const ExprValue &v, const std::optional<ExprValue> &pointee) const {
  if (!pointee || v.kind == CellKind::Null || (v.buffer && !v.buffer->single))
    return describe(v);
  return valueText(v, describe(*pointee, 1));
}

bool FunctionWalk::sameType(const APSIntInterval &i, clang::QualType t) const {
  return i.getBitWidth() == intWidth(t) &&
         i.isUnsigned() == unsignedType(t);
}

void FunctionWalk::walkLValue(const clang::Expr *e) {
  if (cellIndex(e) >= 0)
    return;
  walkExpr(e);
}

std::optional<ExprValue> FunctionWalk::constantElement(const clang::ArraySubscriptExpr *a) {
  if (a != lastSubscript_ || !lastIndex_ || !isIntegerLike(a->getType()) ||
      a->getType().isVolatileQualified())
    return std::nullopt;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(a->getBase()));
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v || v->getType()->isDependentType() || (instantiated_ && insideInstantiation(v)))
    return std::nullopt;
  const auto *array = ast_.getAsConstantArrayType(v->getType());
  if (!array || !array->getElementType().isConstQualified() ||
      array->getElementType().isVolatileQualified())
    return std::nullopt;
  const clang::VarDecl *definition = v->getDefinition(ast_);
  const auto *list = llvm::dyn_cast_or_null<clang::InitListExpr>(
      (definition ? definition : v)->getInit());
  if (!list || list->isValueDependent())
    return std::nullopt;
  // The elements the index may select, all within the array (an index beyond it is
  // the bounds check's to report).
  APSIntInterval index = toInt128Interval(*lastIndex_);
  uint64_t size = array->getSize().getZExtValue();
  if (index.min.isNegative() || size == 0 || size > uint64_t(INT64_MAX) ||
      index.max.sge(llvm::APSInt(llvm::APInt(128, size), false)) ||
      index.max.getExtValue() - index.min.getExtValue() >= int64_t(kMaxConstantElements))
    return std::nullopt;
  unsigned width = intWidth(a->getType());
  bool isUnsigned = unsignedType(a->getType());
  std::optional<APSIntInterval> hull;
  for (int64_t i = index.min.getExtValue(); i <= index.max.getExtValue(); ++i) {
    const clang::Expr *init = i < int64_t(list->getNumInits()) ? list->getInit(unsigned(i))
                                                                 : list->getArrayFiller();
    std::optional<llvm::APSInt> element = init ? evaluatedInt(init, ast_) : std::nullopt;
    if (!element)
      return std::nullopt;
    llvm::APSInt value = element->extOrTrunc(width);
    value.setIsUnsigned(isUnsigned);
    if (!hull)
      hull = APSIntInterval(value);
    else if (value < hull->min)
      hull->min = value;
    else if (value > hull->max)
      hull->max = value;
  }
  ExprValue out;
  out.kind = CellKind::Integer;
  out.interval = *hull;
  return out;
}

void FunctionWalk::noteTerminatorRead(const ExprValue &p, const clang::Expr *access) {
  // The bytes of a string literal cannot change: the one at its terminator is zero.
  const Buffer *b = p.buffer ? &*p.buffer : nullptr;
  if (b && b->plainString && b->elementSize == 1 && b->nul >= 0 && b->offset.isSingleValue() &&
      b->offset.min == b->nul)
    terminatorRead_ = access;
  else if (terminatorRead_ == access)
    terminatorRead_ = nullptr;
}

std::optional<ExprValue> FunctionWalk::constantValue(const clang::Expr *e) {
  if (terminatorRead_ && terminatorRead_ == ignoreParens(e) && isIntegerLike(e->getType()) &&
      !e->getType().isVolatileQualified())
    return intValue(llvm::APSInt(llvm::APInt(intWidth(e->getType()), 0), unsignedType(e->getType())));
  if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(ignoreParens(e)))
    return constantElement(a);
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(e));
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v || v->hasLocalStorage())
    return std::nullopt;
  bool real = e->getType()->isRealFloatingType();
  if (!isIntegerLike(e->getType()) && !real)
    return std::nullopt;
  clang::QualType t = v->getType();
  if (!t.isConstQualified() || t.isVolatileQualified() || t->isDependentType())
    return std::nullopt;
  const clang::VarDecl *definition = v->getDefinition(ast_);
  if (!definition)
    definition = v;
  const clang::Expr *init = definition->getInit();
  if (!init || init->isValueDependent() ||
      (instantiated_ && (insideInstantiation(v) || (generalWalk() && chosenByTemplateArguments(ref)))))
    return std::nullopt;
  if (real) {
    llvm::APFloat f(0.0);
    if (!init->EvaluateAsFloat(f, ast_))
      return std::nullopt;
    ExprValue converted = convertFloat(floatValue(FloatInterval(f)), e->getType());
    return converted.real ? std::optional<ExprValue>(converted) : std::nullopt;
  }
  std::optional<llvm::APSInt> initial = evaluatedInt(init, ast_);
  if (!initial)
    return std::nullopt;
  llvm::APSInt value = *initial;
  value = value.extOrTrunc(intWidth(e->getType()));
  value.setIsUnsigned(unsignedType(e->getType()));
  return intValue(value);
}

} // namespace tarvex::vt::walk
