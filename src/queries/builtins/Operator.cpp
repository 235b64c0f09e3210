// Builtin query functions on operators, casts, literals, subscripts, calls,
// constructions, declaration references, lambdas, member accesses and parentheses: each
// reads one accessor of the front-end node.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

using B = BuiltinId;

QueryValue boolean(bool b) { return QueryValue::ofBoolean(b); }

/// Whether clang can name the return type of `call`: its callee, through a pointer, a
/// block pointer or a bound member, has a function type. Calls still dependent in a
/// template, or on an overloaded member not yet resolved, have none.
bool hasCallReturnType(const clang::CallExpr &call) {
  // A callee without a type leaves nothing to inspect, and reading through a null QualType is
  // invalid, so both cases are ruled out before any type query below.
  const clang::Expr *callee = call.getCallee();
  if (!callee || callee->getType().isNull())
    return false;
  clang::QualType type = callee->getType();
  // getAs looks through typedefs, so a pointer named by an alias is unwrapped as well. An ordinary
  // call `f(1)` takes this path too: its callee is `f` decayed to a pointer. With `int
  // (*fp)(int)`, the call `fp(1)` goes from the pointer to `int (int)`, and the last line then
  // answers true.
  if (const auto *pointer = type->getAs<clang::PointerType>()) {
    type = pointer->getPointeeType();
  } else if (const auto *block = type->getAs<clang::BlockPointerType>()) {
    // Block pointers are a type class of their own in clang, which the PointerType test above does
    // not match.
    type = block->getPointeeType();
  } else if (type->isSpecificPlaceholderType(clang::BuiltinType::BoundMember)) {
    // `(a.f)(1)` keeps the bound-member placeholder type on the parentheses, so they are stripped
    // before the node class is tested.
    const clang::Expr *bare = callee->IgnoreParens();
    // A pseudo destructor call such as `p->~T()` with T = int has no function type behind it, yet
    // clang gives the call the type void. It must therefore answer true here, before the function
    // type test that it would fail.
    if (llvm::isa<clang::CXXPseudoDestructorExpr>(bare))
      return true;
    // An unresolved member still stands for a set of overloads, so there is no single signature to
    // take a return type from.
    if (llvm::isa<clang::UnresolvedMemberExpr>(bare))
      return false;
    // The placeholder type says only that a member is bound. The signature is recovered from the
    // member access or the `.*` / `->*` expression underneath, and null means that none was found.
    type = clang::Expr::findBoundMemberType(callee);
    if (type.isNull())
      return false;
  }
  // This final test catches the callees that no branch unwrapped. In a template, `t(1)` with `t`
  // of type T reaches it with T itself, which is no function type, and gives false.
  return type->getAs<clang::FunctionType>() != nullptr;
}

/// The argument at the position that the index argument selects (counted from 1).
template <class Node> QueryValue indexedArgument(const Node &node, const BuiltinArguments &arguments) {
  // The count given here is the upper limit for the index, and the position that comes back goes
  // straight to getArg, which counts from 0: for `f(a, b, c)` index 1 selects position 0, `a`.
  // Defaulted arguments are part of getNumArgs. For an overloaded member operator `a + b`, the
  // object `a` is the first argument.
  std::optional<size_t> position = indexArgument(arguments, 1, node.getNumArgs());
  return position ? stmtResult(node.getArg(*position)) : emptyResult();
}

// Serves built-in operators and their compound assignments, since clang derives the node for `+=`
// from BinaryOperator. An operator resolved to an overloaded function is a call node instead and
// is handled by evaluateCall.
QueryValue evaluateBinaryOperator(BuiltinId id, const clang::BinaryOperator &op) {
  switch (id) {
  case B::BinaryOperator_getLHS:
    return stmtResult(op.getLHS());
  case B::BinaryOperator_getRHS:
    return stmtResult(op.getRHS());
  case B::BinaryOperator_getOpcodeStr:
    return QueryValue::ofString(op.getOpcodeStr().str());
// The one name forms both the id and the accessor called on the node, so an id cannot be paired
// with the wrong predicate. A new predicate needs an enumerator spelled exactly like the clang
// method.
#define TRVX_OPCODE_PREDICATE(name)                                                                \
  case B::BinaryOperator_##name:                                                                   \
    return boolean(op.name());
    // The predicates overlap in some places and exclude each other in others. `a += b` is true for
    // isAssignmentOp and isCompoundAssignmentOp but false for isAdditiveOp; `a <<= 1` is true for
    // isShiftAssignOp but not for isShiftOp; `a == b` is both a comparison and an equality, but
    // not relational.
    TRVX_OPCODE_PREDICATE(isAdditiveOp)
    TRVX_OPCODE_PREDICATE(isAssignmentOp)
    TRVX_OPCODE_PREDICATE(isBitwiseOp)
    TRVX_OPCODE_PREDICATE(isCommaOp)
    TRVX_OPCODE_PREDICATE(isComparisonOp)
    TRVX_OPCODE_PREDICATE(isCompoundAssignmentOp)
    TRVX_OPCODE_PREDICATE(isEqualityOp)
    TRVX_OPCODE_PREDICATE(isLogicalOp)
    TRVX_OPCODE_PREDICATE(isMultiplicativeOp)
    TRVX_OPCODE_PREDICATE(isPtrMemOp)
    TRVX_OPCODE_PREDICATE(isRelationalOp)
    TRVX_OPCODE_PREDICATE(isShiftAssignOp)
    TRVX_OPCODE_PREDICATE(isShiftOp)
#undef TRVX_OPCODE_PREDICATE
  default:
    // The caller admits ids by range, so an enumerator placed between the two bounds without a
    // case here ends up at this line.
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

// Entered only for ids from getOpcodeStr to isPrefix; the caller has already taken the node as a
// UnaryOperator.
QueryValue evaluateUnaryOperator(BuiltinId id, const clang::UnaryOperator &op) {
  switch (id) {
  case B::UnaryOperator_getOpcodeStr:
    // The spelling does not tell the two forms of increment apart: `++i` and `i++` both give "++".
    // A query that needs the difference has to ask isPrefix or isPostfix as well.
    return QueryValue::ofString(clang::UnaryOperator::getOpcodeStr(op.getOpcode()).str());
  // In clang this group is unary plus, minus, `~` and `!`; increments and decrements are not in
  // it.
  case B::UnaryOperator_isArithmeticOp:
    return boolean(op.isArithmeticOp());
  case B::UnaryOperator_isDecrementOp:
    return boolean(op.isDecrementOp());
  case B::UnaryOperator_isIncrementOp:
    return boolean(op.isIncrementOp());
  case B::UnaryOperator_isPostfix:
    return boolean(op.isPostfix());
  // True only for `++i` and `--i`. An operator such as `-x` or `*p` is written in front of its
  // operand but is neither prefix nor postfix by these two predicates.
  case B::UnaryOperator_isPrefix:
    return boolean(op.isPrefix());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

// The AST context may be null. The two cases that have to work out the return type need it, and
// each has its own answer when it is absent.
QueryValue evaluateCall(BuiltinId id, const clang::CallExpr &call, const BuiltinArguments &arguments,
                        clang::ASTContext *ast) {
  switch (id) {
  case B::CallExpr_getArg:
    return indexedArgument(call, arguments);
  case B::CallExpr_getCallReturnType:
    // The guard runs first because clang takes it for granted that the callee has a usable
    // function type. Without a context, or for a call not yet resolved, the query gets the empty
    // result.
    return ast && hasCallReturnType(call) ? typeResult(call.getCallReturnType(*ast)) : emptyResult();
  case B::CallExpr_getCallee:
    // The callee comes as it stands in the tree, so for a plain function call it is normally the
    // implicit function-to-pointer cast around the reference, not the reference itself.
    return stmtResult(call.getCallee());
  // This may be a declaration of any kind, while getDirectCallee accepts only a function. For
  // `fp(1)` through a pointer variable, this gives the variable `fp` and getDirectCallee finds
  // nothing.
  case B::CallExpr_getCalleeDecl:
    return declResult(call.getCalleeDecl());
  case B::CallExpr_getDirectCallee:
    return declResult(call.getDirectCallee());
  case B::CallExpr_getNumArgs:
    return countResult(call.getNumArgs());
  case B::CallExpr_hasUnusedResultAttr:
    // clang also looks for the attribute on the returned type, which needs the return type, hence
    // the same guard as above. Here, though, a missing context or an unresolved call answers
    // false, not the empty result.
    return boolean(ast && hasCallReturnType(call) && call.hasUnusedResultAttr(*ast));
  case B::CallExpr_isCallToStdMove:
    // clang asks for exactly one argument, so the algorithm `std::move(first, last, out)` does not
    // count.
    return boolean(call.isCallToStdMove());
  case B::CallExpr_usesADL:
    return boolean(call.usesADL());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

// Shares indexedArgument with the calls, as both node classes offer getNumArgs and getArg.
QueryValue evaluateConstruction(BuiltinId id, const clang::CXXConstructExpr &construct,
                                const BuiltinArguments &arguments) {
  switch (id) {
  case B::CXXConstructExpr_getArg:
    return indexedArgument(construct, arguments);
  case B::CXXConstructExpr_getConstructor:
    return declResult(construct.getConstructor());
  case B::CXXConstructExpr_getNumArgs:
    return countResult(construct.getNumArgs());
  case B::CXXConstructExpr_hadMultipleCandidates:
    return boolean(construct.hadMultipleCandidates());
  case B::CXXConstructExpr_isElidable:
    return boolean(construct.isElidable());
  case B::CXXConstructExpr_isListInitialization:
    return boolean(construct.isListInitialization());
  // A narrower question than isListInitialization: it is true when the braces became one
  // `std::initializer_list` argument. For `std::vector<int>{1, 2}` both are true and getNumArgs is
  // 1, not 2.
  case B::CXXConstructExpr_isStdInitListInitialization:
    return boolean(construct.isStdInitListInitialization());
  // Tells whether the storage is zeroed before the constructor runs, as value initialisation
  // demands for some classes whose default constructor is not user-provided.
  case B::CXXConstructExpr_requiresZeroInitialization:
    return boolean(construct.requiresZeroInitialization());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

// Takes no AST context, since each of these answers comes from the lambda node alone.
QueryValue evaluateLambda(BuiltinId id, const clang::LambdaExpr &lambda) {
  switch (id) {
  case B::LambdaExpr_getCallOperator:
    return declResult(lambda.getCallOperator());
  // Only a generic lambda has this one: it is the call operator template, of which getCallOperator
  // gives the templated function. For other lambdas clang returns null.
  case B::LambdaExpr_getDependentCallOperator:
    return declResult(lambda.getDependentCallOperator());
  case B::LambdaExpr_getLambdaClass:
    return declResult(lambda.getLambdaClass());
  case B::LambdaExpr_getTrailingRequiresClause:
    return stmtResult(lambda.getTrailingRequiresClause());
  // The three capture questions are read from one setting. `[=]` gives true, true, false; `[&x]`
  // gives false for all three, because an explicit capture is not a default.
  case B::LambdaExpr_hasDefaultCapture:
    return boolean(lambda.getCaptureDefault() != clang::LCD_None);
  case B::LambdaExpr_hasDefaultCaptureByCopy:
    return boolean(lambda.getCaptureDefault() == clang::LCD_ByCopy);
  case B::LambdaExpr_hasDefaultCaptureByReference:
    return boolean(lambda.getCaptureDefault() == clang::LCD_ByRef);
  // `[] { }` answers false and `[]() { }` true, although both lambdas take no parameters.
  case B::LambdaExpr_hasExplicitParameters:
    return boolean(lambda.hasExplicitParameters());
  case B::LambdaExpr_hasExplicitResultType:
    return boolean(lambda.hasExplicitResultType());
  case B::LambdaExpr_isGenericLambda:
    return boolean(lambda.isGenericLambda());
  case B::LambdaExpr_isMutable:
    return boolean(lambda.isMutable());
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

QueryValue evaluateMember(BuiltinId id, const clang::MemberExpr &member, clang::ASTContext *ast) {
  switch (id) {
  // For a field named without an object inside a member function, the base is the `this`
  // expression that clang adds; isImplicitAccess tells that case apart.
  case B::MemberExpr_getBase:
    return stmtResult(member.getBase());
  case B::MemberExpr_getMemberDecl:
    return declResult(member.getMemberDecl());
  case B::MemberExpr_hadMultipleCandidates:
    return boolean(member.hadMultipleCandidates());
  case B::MemberExpr_hasExplicitTemplateArgs:
    return boolean(member.hasExplicitTemplateArgs());
  case B::MemberExpr_hasQualifier:
    return boolean(member.hasQualifier());
  case B::MemberExpr_hasTemplateKeyword:
    return boolean(member.hasTemplateKeyword());
  case B::MemberExpr_isArrow:
    return boolean(member.isArrow());
  case B::MemberExpr_isImplicitAccess:
    return boolean(member.isImplicitAccess());
  // clang decides this from the access, not from the method: a qualified `a.Base::f()` is bound
  // statically, and an unqualified call answers true even when the method is not virtual. The
  // language options are needed because one of them alters the rule, so without a context the
  // result is empty.
  case B::MemberExpr_performsVirtualDispatch:
    return ast ? boolean(member.performsVirtualDispatch(ast->getLangOpts())) : emptyResult();
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

} // namespace

// The switch answers node classes with few functions directly; the larger families fall through to
// the range checks below. The node class named in each nodeArgument call has to match the class in
// the id, as the accessor is called on its result at once.
QueryValue evaluateOperatorBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  switch (id) {
  case B::CastExpr_getCastKindName:
    return QueryValue::ofString(nodeArgument<clang::CastExpr>(arguments)->getCastKindName());
  // Set for user-defined conversions only, where it is the converting constructor or the
  // conversion function; for built-in casts clang returns null.
  case B::CastExpr_getConversionFunction:
    return declResult(nodeArgument<clang::CastExpr>(arguments)->getConversionFunction());
  // Skips the implicit casts that clang puts between the written cast and its operand. For
  // `(double)i` with an int variable `i`, getSubExpr gives the implicit load of `i`, and this
  // gives the reference to `i` itself.
  case B::CastExpr_getSubExprAsWritten:
    return stmtResult(nodeArgument<clang::CastExpr>(arguments)->getSubExprAsWritten());
  case B::CastExpr_getSubExpr:
    return stmtResult(nodeArgument<clang::CastExpr>(arguments)->getSubExpr());

  case B::CharacterLiteral_getValue:
    return countResult(nodeArgument<clang::CharacterLiteral>(arguments)->getValue());
  // The five kind predicates go by the literal's prefix, not by its value: `'\xff'` still counts
  // as Ascii because it has none, `u8'a'` is UTF8 and `L'a'` is Wide.
  case B::CharacterLiteral_isAscii:
    return boolean(nodeArgument<clang::CharacterLiteral>(arguments)->getKind() ==
                   clang::CharacterLiteralKind::Ascii);
  case B::CharacterLiteral_isUTF16:
    return boolean(nodeArgument<clang::CharacterLiteral>(arguments)->getKind() ==
                   clang::CharacterLiteralKind::UTF16);
  case B::CharacterLiteral_isUTF32:
    return boolean(nodeArgument<clang::CharacterLiteral>(arguments)->getKind() ==
                   clang::CharacterLiteralKind::UTF32);
  case B::CharacterLiteral_isUTF8:
    return boolean(nodeArgument<clang::CharacterLiteral>(arguments)->getKind() ==
                   clang::CharacterLiteralKind::UTF8);
  case B::CharacterLiteral_isWide:
    return boolean(nodeArgument<clang::CharacterLiteral>(arguments)->getKind() ==
                   clang::CharacterLiteralKind::Wide);

  // Base and index follow the meaning, LHS and RHS the spelling. For `2[p]` the base is `p` and
  // the index is 2, while LHS is 2 and RHS is `p`.
  case B::ArraySubscriptExpr_getBase:
    return stmtResult(nodeArgument<clang::ArraySubscriptExpr>(arguments)->getBase());
  case B::ArraySubscriptExpr_getIdx:
    return stmtResult(nodeArgument<clang::ArraySubscriptExpr>(arguments)->getIdx());
  case B::ArraySubscriptExpr_getLHS:
    return stmtResult(nodeArgument<clang::ArraySubscriptExpr>(arguments)->getLHS());
  case B::ArraySubscriptExpr_getRHS:
    return stmtResult(nodeArgument<clang::ArraySubscriptExpr>(arguments)->getRHS());

  case B::CXXBoolLiteralExpr_getValue:
    return boolean(nodeArgument<clang::CXXBoolLiteralExpr>(arguments)->getValue());

  case B::DeclRefExpr_getDecl:
    return declResult(nodeArgument<clang::DeclRefExpr>(arguments)->getDecl());
  // Differs from getDecl when the name came through a using declaration: this gives the shadow
  // declaration that lookup found, getDecl the entity it refers to.
  case B::DeclRefExpr_getFoundDecl:
    return declResult(nodeArgument<clang::DeclRefExpr>(arguments)->getFoundDecl());
  case B::DeclRefExpr_hasExplicitTemplateArgs:
    return boolean(nodeArgument<clang::DeclRefExpr>(arguments)->hasExplicitTemplateArgs());
  case B::DeclRefExpr_hasTemplateKeyword:
    return boolean(nodeArgument<clang::DeclRefExpr>(arguments)->hasTemplateKeyword());

  case B::FloatingLiteral_getValue:
    // The value is rounded to double, so a long double literal may lose digits here. isExact is a
    // separate question about the literal's own type: 0.5 is exact, 0.1 is not.
    return QueryValue::ofFloating(nodeArgument<clang::FloatingLiteral>(arguments)->getValueAsApproximateDouble());
  case B::FloatingLiteral_isExact:
    return boolean(nodeArgument<clang::FloatingLiteral>(arguments)->isExact());
  case B::IntegerLiteral_getValue:
    // The literal node never carries a sign: in `-5` the minus is a unary operator around the
    // literal 5, so the value here is 5.
    return QueryValue::ofIntegral(int64_t(nodeArgument<clang::IntegerLiteral>(arguments)->getValue().getLimitedValue()));

  // Removes one pair only: for `((x))` the result is `(x)`, again a ParenExpr.
  case B::ParenExpr_getSubExpr:
    return stmtResult(nodeArgument<clang::ParenExpr>(arguments)->getSubExpr());
  default:
    break;
  }
  // The families of one node class, by their id ranges.
  const uint32_t n = uint32_t(id);
  // Both bounds are inclusive, so the dispatch depends on the enumerators of one node class being
  // contiguous, with the named first and last at the ends. An id added after the last one is not
  // routed until the bound is moved along.
  auto within = [n](BuiltinId first, BuiltinId last) { return n >= uint32_t(first) && n <= uint32_t(last); };
  if (within(B::BinaryOperator_getLHS, B::BinaryOperator_isShiftOp))
    return evaluateBinaryOperator(id, *nodeArgument<clang::BinaryOperator>(arguments));
  if (within(B::UnaryOperator_getOpcodeStr, B::UnaryOperator_isPrefix))
    return evaluateUnaryOperator(id, *nodeArgument<clang::UnaryOperator>(arguments));
  if (within(B::CXXConstructExpr_getArg, B::CXXConstructExpr_requiresZeroInitialization))
    return evaluateConstruction(id, *nodeArgument<clang::CXXConstructExpr>(arguments), arguments);
  // The context is handed on even when its AST context is null, as evaluateCall and evaluateMember
  // check for that themselves.
  if (within(B::CallExpr_getArg, B::CallExpr_usesADL))
    return evaluateCall(id, *nodeArgument<clang::CallExpr>(arguments), arguments, context.astContext);
  if (within(B::LambdaExpr_getCallOperator, B::LambdaExpr_isMutable))
    return evaluateLambda(id, *nodeArgument<clang::LambdaExpr>(arguments));
  if (within(B::MemberExpr_getBase, B::MemberExpr_performsVirtualDispatch))
    return evaluateMember(id, *nodeArgument<clang::MemberExpr>(arguments), context.astContext);
  // Reached only by an id that has neither a case above nor a place in one of the six ranges.
  TRVX_UNREACHABLE();
  return emptyResult();
}

} // namespace tarvex
