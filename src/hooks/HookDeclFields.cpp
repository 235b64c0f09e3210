// The fields of declaration frames: enumerations, enumerators, data members, functions,
// namespaces, records, type names and variables.
#include "hooks/HookEvaluation.h"

#include "hooks/HookTables.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/OperatorKinds.h"
#include "llvm/ADT/StringExtras.h"

namespace tarvex {

namespace {

using clang::dyn_cast;
using clang::isa;

// Answers one field of a declaration frame as text, read from the Clang declaration that the frame
// carries. Control enters at evaluateDeclarationField: the event number selects the kind of
// declaration, a checked cast confirms it, and sharedField gets the first try at the identity and
// name fields, except for type names. What it leaves goes to functionField, recordField,
// variableField or a switch in place. An empty string means the field has no value for that kind,
// while flags read "true" or "false". No state is kept, so each call asks the syntax tree afresh.
std::string linkageName(const clang::NamedDecl *d) {
  // An invalid declaration gets a word of its own, so that it cannot pass for a valid one without
  // linkage.
  if (d->isInvalidDecl())
    return "unknown";
  switch (d->getLinkageInternal()) {
  case clang::Linkage::Internal: return "internal";
  case clang::Linkage::UniqueExternal: return "unique_external";
  case clang::Linkage::External: return "external";
  // This also takes in module linkage and Clang's visible-but-no-linkage kind, so "none" is wider
  // than the standard's "no linkage".
  default: return "none";
  }
}

std::string storageClassName(clang::StorageClass sc) {
  switch (sc) {
  case clang::SC_Extern: return "extern";
  case clang::SC_Static: return "static";
  case clang::SC_Auto: return "auto";
  case clang::SC_Register: return "register";
  // Reached when no specifier was written, and for the rarer classes that have no word here.
  default: return "none";
  }
}

std::string languageLinkageName(clang::LanguageLinkage l) {
  switch (l) {
  case clang::CLanguageLinkage: return "C";
  case clang::CXXLanguageLinkage: return "C++";
  // Clang gives a language linkage only to names with external linkage, so a static function reads
  // "none" even in a C++ source.
  default: return "none";
  }
}

std::string accessName(clang::AccessSpecifier a) {
  switch (a) {
  case clang::AS_public: return "public";
  case clang::AS_protected: return "protected";
  case clang::AS_private: return "private";
  // Declarations outside a class have no access specifier and end here, for example a function at
  // namespace scope.
  default: return "none";
  }
}

/// The name of a declaration: any name kind, or identifier names only.
std::string declName(const clang::NamedDecl *d, bool anyKind) {
  // Constructors, destructors, operators and conversion functions have names that are not
  // identifiers; they give an empty string unless the caller asks for any kind. An unnamed
  // declaration passes this test but still prints as empty.
  if (!anyKind && !d->getDeclName().isIdentifier())
    return std::string();
  return d->getDeclName().getAsString();
}

// Searches an initializer for a designator, descending through nested lists only. A designated
// list inside another expression, such as a call argument, is not found.
bool containsDesignated(const clang::Expr *e) {
  if (!e)
    return false;
  if (isa<clang::DesignatedInitExpr>(e))
    return true;
  if (const auto *list = dyn_cast<clang::InitListExpr>(e)) {
    // Clang can keep two forms of a list: the syntactic one as written and the semantic one with
    // every value moved to its place. Designators survive only in the syntactic form. For int a[3]
    // = {[2] = 5} the semantic form merely holds 5 at index 2, so searching it would miss the
    // designator. The list may be handed over in either form, hence the way through the semantic
    // form to the written one.
    const clang::InitListExpr *semantic = list->isSemanticForm() ? list : list->getSemanticForm();
    const clang::InitListExpr *syntactic = semantic && semantic->getSyntacticForm() ? semantic->getSyntacticForm() : list;
    for (const clang::Expr *init : syntactic->inits())
      if (containsDesignated(init))
        return true;
  }
  return false;
}

// Tells whether some value is given without a designator. A plain expression counts, so the 5 of
// int x = 5 gives true, while an empty list gives false. {.a = 1, 2} gives true here and in
// containsDesignated, and {.a = {1, 2}} gives false, because what stands under a designator is not
// looked at.
bool containsPositional(const clang::Expr *e) {
  if (!e)
    return false;
  if (const auto *list = dyn_cast<clang::InitListExpr>(e)) {
    // The written form matters here too: for a struct with members a and b, {.a = 1} has a
    // semantic form with an implicit value for b, which would be counted as positional.
    const clang::InitListExpr *syntactic = list->getSyntacticForm() ? list->getSyntacticForm() : list;
    for (const clang::Expr *init : syntactic->inits())
      if (containsPositional(init))
        return true;
    return false;
  }
  return !isa<clang::DesignatedInitExpr>(e);
}

/// The fields every declaration table shares.
bool sharedField(const clang::NamedDecl *d, int field, bool anyName, std::string &out) {
  // The return value says whether the field was handled, not whether there is text: a true result
  // with an empty `out` is final, and false lets the caller go on to its own switch.
  switch (field) {
  // The canonical declaration stands for all redeclarations, so a prototype and its later
  // definition answer the same id and can be matched by it.
  case hf::decl_id: out = hookIdentity(d->getCanonicalDecl()); return true;
  case hf::name: out = declName(d, anyName); return true;
  case hf::qual_name: out = d->getQualifiedNameAsString(); return true;
  case hf::is_implicit: out = hookBool(d->isImplicit()); return true;
  default: return false;
  }
}

std::string functionField(const clang::FunctionDecl *f, int field) {
  // Each cast is null when the function is of another kind. The member-only fields below test the
  // pointer first, so a free function answers "false" to them.
  const auto *method = dyn_cast<clang::CXXMethodDecl>(f);
  const auto *ctor = dyn_cast<clang::CXXConstructorDecl>(f);
  const auto *conversion = dyn_cast<clang::CXXConversionDecl>(f);
  switch (field) {
  case hf::linkage: return linkageName(f);
  case hf::access: return accessName(f->getAccess());
  case hf::is_friend_decl: return hookBool(f->getFriendObjectKind() != clang::Decl::FOK_None);
  case hf::is_func_decl: return hookBool(true);
  // Looks through all redeclarations, so a prototype answers true once a body is known elsewhere.
  // is_definition below asks about this one declaration only.
  case hf::has_body: return hookBool(f->hasBody());
  case hf::has_prototype: return hookBool(f->hasPrototype());
  case hf::has_skipped_body: return hookBool(f->hasSkippedBody());
  case hf::is_constexpr: return hookBool(f->isConstexpr());
  case hf::is_defaulted: return hookBool(f->isDefaulted());
  // Deletion belongs to the first declaration, so that one is asked. It includes functions the
  // language deletes: S() = default in a class with an uninitialized reference member is deleted,
  // yet is_marked_deleted stays false because nobody wrote = delete.
  case hf::is_deleted: return hookBool(f->getCanonicalDecl()->isDeleted());
  case hf::is_marked_deleted: return hookBool(f->isDeletedAsWritten());
  // Wider than has_body: void f() = delete counts as defined although it has no body.
  case hf::is_defined: return hookBool(f->isDefined());
  case hf::is_definition: return hookBool(f->isThisDeclarationADefinition());
  case hf::is_global: return hookBool(f->isGlobal());
  // True also without the keyword, for instance for a member function defined inside its class;
  // is_marked_inline asks for the written specifier.
  case hf::is_inline: return hookBool(f->isInlined());
  case hf::is_marked_inline: return hookBool(f->isInlineSpecified());
  case hf::is_instance_method: return hookBool(f->isCXXInstanceMember());
  case hf::is_noreturn: return hookBool(f->isNoReturn());
  case hf::is_overloaded_op: return hookBool(f->getOverloadedOperator() != clang::OO_None);
  case hf::is_pure: return hookBool(f->isPureVirtual());
  case hf::is_trivial: return hookBool(f->isTrivial());
  case hf::is_variadic: return hookBool(f->isVariadic());
  // These two overlap without being equal. An explicit specialization template<> void f<int>() is
  // a specialization but no instantiation, and an ordinary member function of an instantiated
  // class template is an instantiation but no function template specialization.
  case hf::is_tmpl_instant: return hookBool(f->isTemplateInstantiation());
  case hf::is_tmpl_spec: return hookBool(f->isFunctionTemplateSpecialization());
  // The keyword on the declaration counts here, while is_virtual also holds for an override
  // written without it.
  case hf::is_marked_virtual: return hookBool(f->isVirtualAsWritten());
  case hf::is_member_function: return hookBool(method != nullptr);
  case hf::is_const: return hookBool(method && method->isConst());
  case hf::is_volatile: return hookBool(method && method->isVolatile());
  case hf::is_copy_assign: return hookBool(method && method->isCopyAssignmentOperator());
  case hf::is_move_assign: return hookBool(method && method->isMoveAssignmentOperator());
  case hf::is_dealloc_func: {
    if (!method)
      return hookBool(false);
    // Clang fills this list with the functions that keep the operator from being a usual
    // deallocation function. The call demands it, but only the yes or no is used.
    llvm::SmallVector<const clang::FunctionDecl *, 4> preventing;
    return hookBool(method->isUsualDeallocationFunction(preventing));
  }
  case hf::is_static_method: return hookBool(method && method->isStatic());
  // A function defaulted on its first declaration is not user-provided; one defaulted later,
  // outside the class, is.
  case hf::is_user_provided: return hookBool(method && method->isUserProvided());
  case hf::is_virtual: return hookBool(method && method->isVirtual());
  case hf::is_constructor: return hookBool(ctor != nullptr);
  case hf::is_destructor: return hookBool(isa<clang::CXXDestructorDecl>(f));
  // The argument lets explicit constructors count, so explicit S(int) answers true here as well as
  // for is_explicit.
  case hf::is_converting_ctor: return hookBool(ctor && ctor->isConvertingConstructor(true));
  case hf::is_copy_ctor: return hookBool(ctor && ctor->isCopyConstructor());
  case hf::is_move_ctor: return hookBool(ctor && ctor->isMoveConstructor());
  case hf::is_default_ctor: return hookBool(ctor && ctor->isDefaultConstructor());
  case hf::is_delegating_ctor: return hookBool(ctor && ctor->isDelegatingConstructor());
  case hf::is_explicit:
    return hookBool((ctor && ctor->isExplicit()) || (conversion && conversion->isExplicit()));
  case hf::is_marked_explicit: {
    // Only constructors and conversion functions carry a specifier. Others get a default-made one,
    // which is neither explicit nor specified and so gives "false". explicit(false) gives "false"
    // too, as does a condition that still depends on a template parameter.
    clang::ExplicitSpecifier spec = ctor ? ctor->getExplicitSpecifier()
                                  : conversion ? conversion->getExplicitSpecifier() : clang::ExplicitSpecifier();
    return hookBool(spec.isExplicit() && spec.isSpecified());
  }
  case hf::lang_linkage: return languageLinkageName(f->getLanguageLinkage());
  // The specifier as written on this declaration. A static member function defined outside its
  // class can therefore read "none" while is_static_method is true.
  case hf::storage_class: return storageClassName(f->getStorageClass());
  case hf::literal_identifier:
    // Null unless the function is a literal operator; for operator""_km the text is "_km".
    return f->getLiteralIdentifier() ? f->getLiteralIdentifier()->getName().str() : std::string();
  // Parameters with default arguments are not required: void f(int a, int b = 2) gives 1 here and
  // 2 for num_params.
  case hf::min_req_args: return std::to_string(f->getMinRequiredArguments());
  case hf::num_params: return std::to_string(f->getNumParams());
  case hf::overloaded_op_kind: {
    clang::OverloadedOperatorKind op = f->getOverloadedOperator();
    // The spelling is the symbol alone, such as "+=". There is none for OO_None, and building a
    // string from that null pointer would be undefined, so the test must come first.
    return op == clang::OO_None ? std::string() : std::string(clang::getOperatorSpelling(op));
  }
  default: return std::string();
  }
}

// Works in two passes: fields that can be answered for any record come first, then those that need
// the definition of a C++ class. A new field that reads `def` without a test belongs in the second
// switch.
std::string recordField(const clang::RecordDecl *r, int field) {
  const auto *cls = dyn_cast<clang::CXXRecordDecl>(r);
  // Clang keeps a class's properties with its definition, and asking for them on a class that is
  // only declared is an error. `def` leads to the definition even if the frame holds a forward
  // declaration, and is null for an incomplete class and for a record of a C source.
  const clang::CXXRecordDecl *def = cls && cls->hasDefinition() ? cls->getDefinition() : nullptr;
  switch (field) {
  case hf::linkage: return linkageName(r);
  case hf::is_friend_decl: return hookBool(r->getFriendObjectKind() != clang::Decl::FOK_None);
  case hf::is_record_decl: return hookBool(true);
  // Asks about the record as a whole, is_definition about this declaration: for struct S; with the
  // definition known elsewhere, the answers are true and false.
  case hf::has_definition: return hookBool(r->getDefinition() != nullptr);
  case hf::is_definition: return hookBool(r->isCompleteDefinition());
  case hf::is_freestanding: return hookBool(r->isFreeStanding());
  case hf::is_anonymous: return hookBool(r->isAnonymousStructOrUnion());
  case hf::has_flex_array_member: return hookBool(r->hasFlexibleArrayMember());
  case hf::has_volatile_memver: return hookBool(r->hasVolatileMember());
  case hf::is_captured_record: return hookBool(r->isCapturedRecord());
  case hf::is_lambda: return hookBool(r->isLambda());
  case hf::is_c_like: return hookBool(def && def->isCLike());
  case hf::is_generic_lambda: return hookBool(def && def->isGenericLambda());
  case hf::is_local_class: return hookBool(cls && cls->isLocalClass());
  case hf::num_bases: return std::to_string(def ? def->getNumBases() : 0);
  // Counts virtual bases inherited indirectly too, whereas num_bases counts direct ones. If B and
  // C derive virtually from A, then D : B, C has 2 bases and 1 virtual base.
  case hf::num_virtual_bases: return std::to_string(def ? def->getNumVBases() : 0);
  default: break;
  }
  // Without a C++ definition a flag still has to read as a boolean, so the field table decides
  // between "false" and an empty string. Every C record that gets this far ends here, so "false"
  // can also mean that the question does not apply.
  if (!def)
    return hookFieldFlags(field) & HookFieldBoolean ? hookBool(false) : std::string();
  switch (field) {
  case hf::has_any_noreturn_dtors: return hookBool(def->isAnyDestructorNoReturn());
  case hf::has_constexpr_def_ctor: return hookBool(def->hasConstexprDefaultConstructor());
  // An implicit default constructor counts even while Clang has not declared it yet.
  case hf::has_default_ctor: return hookBool(def->hasDefaultConstructor());
  case hf::has_friends: return hookBool(def->hasFriends());
  case hf::has_in_class_init: return hookBool(def->hasInClassInitializer());
  case hf::has_irrelevant_dtor: return hookBool(def->hasIrrelevantDestructor());
  case hf::has_move_assign: return hookBool(def->hasMoveAssignment());
  case hf::has_mutable_member: return hookBool(def->hasMutableFields());
  case hf::has_nontriv_copy_asgn: return hookBool(def->hasNonTrivialCopyAssignment());
  case hf::has_nontriv_copy_ctor: return hookBool(def->hasNonTrivialCopyConstructor());
  case hf::has_nontriv_def_ctor: return hookBool(def->hasNonTrivialDefaultConstructor());
  case hf::has_nontriv_dtor: return hookBool(def->hasNonTrivialDestructor());
  case hf::has_nontriv_move_asgn: return hookBool(def->hasNonTrivialMoveAssignment());
  case hf::has_nontriv_move_ctor: return hookBool(def->hasNonTrivialMoveConstructor());
  case hf::has_simple_dtor: return hookBool(def->hasSimpleDestructor());
  case hf::has_simple_move_assign: return hookBool(def->hasSimpleMoveAssignment());
  case hf::has_simple_move_ctor: return hookBool(def->hasSimpleMoveConstructor());
  case hf::has_triv_copy_assign: return hookBool(def->hasTrivialCopyAssignment());
  case hf::has_triv_copy_ctor: return hookBool(def->hasTrivialCopyConstructor());
  case hf::has_triv_default_ctor: return hookBool(def->hasTrivialDefaultConstructor());
  case hf::has_triv_dtor: return hookBool(def->hasTrivialDestructor());
  case hf::has_triv_move_assign: return hookBool(def->hasTrivialMoveAssignment());
  case hf::has_triv_move_ctor: return hookBool(def->hasTrivialMoveConstructor());
  case hf::has_user_copy_assign: return hookBool(def->hasUserDeclaredCopyAssignment());
  case hf::has_user_copy_ctor: return hookBool(def->hasUserDeclaredCopyConstructor());
  case hf::has_user_ctor: return hookBool(def->hasUserDeclaredConstructor());
  case hf::has_user_dtor: return hookBool(def->hasUserDeclaredDestructor());
  case hf::has_user_move_assign: return hookBool(def->hasUserDeclaredMoveAssignment());
  case hf::has_user_move_ctor: return hookBool(def->hasUserDeclaredMoveConstructor());
  // Stricter than the other has_user fields, which accept a mere declaration: S() = default inside
  // the class does not count here.
  case hf::has_user_default_ctor: return hookBool(def->hasUserProvidedDefaultConstructor());
  case hf::has_variant_member: return hookBool(def->hasVariantMembers());
  case hf::is_abstract: return hookBool(def->isAbstract());
  case hf::is_aggregate: return hookBool(def->isAggregate());
  // Virtual functions or virtual bases make a class dynamic, so one with a virtual base and no
  // virtual function is dynamic but not polymorphic.
  case hf::is_dynamic_class: return hookBool(def->isDynamicClass());
  case hf::is_pod: return hookBool(def->isPOD());
  case hf::is_polymorphic: return hookBool(def->isPolymorphic());
  case hf::is_std_layout: return hookBool(def->isStandardLayout());
  case hf::is_literal: return hookBool(def->isLiteral());
  case hf::is_trivially_copyable: return hookBool(def->isTriviallyCopyable());
  // Both halves are needed: a struct with int a = 1; is trivially copyable, but its initializer
  // makes the default constructor non-trivial, so the answer is "false".
  case hf::is_trivial: return hookBool(def->isTriviallyCopyable() && def->hasTrivialDefaultConstructor());
  case hf::is_empty_class: return hookBool(def->isEmpty());
  default: return std::string();
  }
}

std::string variableField(const clang::VarDecl *v, int field) {
  // Null for anything but a parameter, which sorts the fields below into parameter-only and
  // variable-only ones.
  const auto *param = dyn_cast<clang::ParmVarDecl>(v);
  switch (field) {
  case hf::linkage: return linkageName(v);
  case hf::access: return accessName(v->getAccess());
  case hf::is_var_decl: return hookBool(true);
  case hf::is_param_var: return hookBool(param != nullptr);
  case hf::has_default_arg: return hookBool(param && param->hasDefaultArg());
  // True when the default argument was written on an earlier declaration: after void f(int a = 1);
  // the parameter in void f(int a) {} inherits it.
  case hf::has_inherited_def_arg: return hookBool(param && param->hasInheritedDefaultArg());
  case hf::is_knr_promoted: return hookBool(param && param->isKNRPromoted());
  case hf::is_parameter_pack: return hookBool(param && param->isParameterPack());
  // Clang keeps this flag and the next three in storage that a parameter uses for data of its own,
  // so parameters answer "false" without being asked.
  case hf::is_constexpr: return hookBool(!param && v->isConstexpr());
  case hf::is_init_capture: return hookBool(!param && v->isInitCapture());
  case hf::is_nrvo: return hookBool(!param && v->isNRVOVariable());
  case hf::is_range_for_var: return hookBool(!param && v->isCXXForRangeDecl());
  case hf::has_init: return hookBool(v->hasInit());
  // A variable without initializer gives "false" here and in the next field; a mixed list can make
  // both true.
  case hf::has_designated_init: return hookBool(containsDesignated(v->getInit()));
  case hf::has_nondesignated_init: return hookBool(v->getInit() && containsPositional(v->getInit()));
  // Considers all redeclarations, and a tentative definition is enough. The next field applies the
  // same test to this declaration alone.
  case hf::has_definition: return hookBool(v->hasDefinition() != clang::VarDecl::DeclarationOnly);
  case hf::is_definition: return hookBool(v->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly);
  case hf::is_tentative_definition:
    // In C, int x; at file scope is tentative, so it answers true both here and for is_definition.
    return hookBool(v->isThisDeclarationADefinition() == clang::VarDecl::TentativeDefinition);
  // True for int x(5) and int x{5}, false for int x = 5.
  case hf::is_direct_init: return hookBool(v->isDirectInit());
  // A static variable inside a function is local too, but a parameter is not.
  case hf::is_local: return hookBool(v->isLocalVarDecl());
  case hf::lang_linkage: return languageLinkageName(v->getLanguageLinkage());
  case hf::storage_class: return storageClassName(v->getStorageClass());
  default: return std::string();
  }
}

} // namespace

// Evaluates a field for the innermost frame's declaration. The start and end events of a kind
// share a case and so give the same answers. The cast in each case guards against a declaration
// that does not fit its event, which yields an empty string.
std::string evaluateDeclarationField(int event, const clang::Decl *decl, int field) {
  const auto *named = dyn_cast_or_null<clang::NamedDecl>(decl);
  if (!named)
    return std::string();
  std::string shared;
  switch (event) {
  case he::enum_decl: case he::enum_decl_end: {
    const auto *e = dyn_cast<clang::EnumDecl>(decl);
    if (!e) return std::string();
    if (sharedField(e, field, false, shared)) return shared;
    // The enumerators belong to the definition. For a forward declaration such as enum E : int;
    // they are counted there, or come to 0 if there is no definition.
    const clang::EnumDecl *def = e->getDefinition() ? e->getDefinition() : e;
    switch (field) {
    case hf::is_enum_decl: return hookBool(true);
    // A scoped enumeration is fixed even without a written type, since int is then its underlying
    // type.
    case hf::is_fixed: return hookBool(e->isFixed());
    case hf::is_scoped: return hookBool(e->isScoped());
    case hf::is_freestanding: return hookBool(e->isFreeStanding());
    case hf::num_enumerators: return std::to_string(std::distance(def->enumerator_begin(), def->enumerator_end()));
    default: return std::string();
    }
  }
  case he::enum_const_decl: {
    const auto *c = dyn_cast<clang::EnumConstantDecl>(decl);
    if (!c) return std::string();
    if (sharedField(c, field, true, shared)) return shared;
    switch (field) {
    case hf::is_enum_const_decl: return hookBool(true);
    case hf::has_init: return hookBool(c->getInitExpr() != nullptr);
    // Printed in decimal with the sign of its type. In enum { A, B = 5, C } the value of C is 6
    // although has_init is false for it.
    case hf::value: return llvm::toString(c->getInitVal(), 10);
    default: return std::string();
    }
  }
  case he::field_decl: {
    const auto *f = dyn_cast<clang::FieldDecl>(decl);
    if (!f) return std::string();
    if (sharedField(f, field, false, shared)) return shared;
    switch (field) {
    case hf::linkage: return linkageName(f);
    case hf::access: return accessName(f->getAccess());
    case hf::is_field_decl: return hookBool(true);
    case hf::field_index: return std::to_string(f->getFieldIndex());
    case hf::bit_width: {
      // The width is an expression, and one that depends on a template parameter has no value yet,
      // so it is not evaluated. "0" therefore stands for such a width, for an ordinary member and
      // for int : 0 alike; is_bit_field tells the ordinary member apart.
      const clang::Expr *width = f->isBitField() ? f->getBitWidth() : nullptr;
      if (!width || width->isTypeDependent() || width->isValueDependent())
        return "0";
      return std::to_string(f->getBitWidthValue(f->getASTContext()));
    }
    case hf::is_bit_field: return hookBool(f->isBitField());
    case hf::is_unnamed_bit_field: return hookBool(f->isUnnamedBitField());
    case hf::is_mutable: return hookBool(f->isMutable());
    case hf::is_anonymous: return hookBool(f->isAnonymousStructOrUnion());
    case hf::has_in_class_init: return hookBool(f->hasInClassInitializer());
    case hf::has_captured_vla: return hookBool(f->hasCapturedVLAType());
    default: return std::string();
    }
  }
  case he::func_decl: case he::func_decl_end: {
    const auto *f = dyn_cast<clang::FunctionDecl>(decl);
    if (!f) return std::string();
    // Any kind of name is allowed here, so constructors and operators do not come out nameless as
    // they would with identifiers only.
    if (sharedField(f, field, true, shared)) return shared;
    return functionField(f, field);
  }
  case he::namespace_decl: case he::namespace_decl_end: {
    const auto *n = dyn_cast<clang::NamespaceDecl>(decl);
    if (!n) return std::string();
    if (sharedField(n, field, true, shared)) return shared;
    switch (field) {
    case hf::linkage: return linkageName(n);
    case hf::is_namespace_decl: return hookBool(true);
    case hf::is_anonymous: return hookBool(!n->getDeclName().isIdentifier() || n->getName().empty());
    case hf::is_inline: return hookBool(n->isInline());
    // False for each later block that reopens the namespace.
    case hf::is_original: return hookBool(n->isFirstDecl());
    default: return std::string();
    }
  }
  case he::record_decl: case he::record_decl_end: {
    const auto *r = dyn_cast<clang::RecordDecl>(decl);
    if (!r) return std::string();
    if (sharedField(r, field, false, shared)) return shared;
    return recordField(r, field);
  }
  case he::typename_decl: {
    const auto *t = dyn_cast<clang::TypedefNameDecl>(decl);
    if (!t) return std::string();
    switch (field) {
    // A typedef may be repeated, and the first declaration gives all the repeats one id.
    case hf::decl_id: return hookIdentity(t->getFirstDecl());
    case hf::name: return declName(t, false);
    case hf::qual_name: return t->getQualifiedNameAsString();
    case hf::is_typename_decl: return hookBool(true);
    case hf::is_typedef: return hookBool(isa<clang::TypedefDecl>(t));
    case hf::is_type_alias: return hookBool(isa<clang::TypeAliasDecl>(t));
    default: return std::string();
    }
  }
  case he::var_decl: {
    // Parameters are variables to Clang, so they pass this cast and variableField tells them
    // apart.
    const auto *v = dyn_cast<clang::VarDecl>(decl);
    if (!v) return std::string();
    if (sharedField(v, field, false, shared)) return shared;
    return variableField(v, field);
  }
  default:
    return std::string();
  }
}

} // namespace tarvex
