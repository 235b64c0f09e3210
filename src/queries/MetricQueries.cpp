/*
 * Answers a metric that is written as the bare name of a builtin by parsing that name as a whole
 * query about one declaration and evaluating it. The declaration's class gives the parser the type
 * of the current node, and the evaluator then gets the declaration itself in its context. The
 * resulting value is turned into a number or an entity; a subject or name that does not qualify
 * leaves the result as constructed.
 */
#include "queries/QueryEvaluator.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex {

namespace {
/// The class "currentnode" has in a metric query about `decl`; none for other entities.
std::optional<AstNodeClass> metricSubjectClass(const clang::Decl *decl) {
  // Derived classes are tested before their bases: a constructor is also a CXXMethodDecl and a
  // FunctionDecl, so an earlier test for either would hide it.
  const char *name = nullptr;
  if (llvm::isa<clang::CXXConstructorDecl>(decl))
    name = "CXXConstructorDecl";
  else if (llvm::isa<clang::CXXConversionDecl>(decl))
    name = "CXXConversionDecl";
  else if (llvm::isa<clang::CXXDestructorDecl>(decl))
    name = "CXXDestructorDecl";
  else if (llvm::isa<clang::CXXMethodDecl>(decl))
    name = "CXXMethodDecl";
  else if (llvm::isa<clang::FunctionDecl>(decl))
    name = "FunctionDecl";
  else if (llvm::isa<clang::CXXRecordDecl>(decl))
    name = "CXXRecordDecl";
  else if (llvm::isa<clang::RecordDecl>(decl))
    name = "RecordDecl";
  if (!name)
    return std::nullopt;
  return nodeClassByName(name);
}
} // namespace

MetricQueryResult evaluateMetricQuery(const std::string &name, const clang::Decl *decl,
                                      clang::CompilerInstance *compilerInstance, QueryEffects *effects) {
  MetricQueryResult result;
  std::optional<AstNodeClass> subject = decl ? metricSubjectClass(decl) : std::nullopt;
  if (!subject || !isBuiltinFunctionName(name))
    return result;
  LintQueryParser parser;
  QuerySourceBuffer buffer;
  addQuerySource(buffer, "<metric query>", name);
  CompiledQuery query;
  // A known builtin name can still fail to parse as a query about this class of node, which is
  // reported as NoValue rather than as the untouched result.
  if (!parser.parseQuery(buffer, query, *subject)) {
    result.kind = MetricQueryResult::NoValue;
    return result;
  }
  QueryEvalContext context;
  context.astContext = &decl->getASTContext();
  context.compilerInstance = compilerInstance;
  context.category = QueryNodeCategory::Decl;
  context.node = decl;
  context.effects = effects;
  QueryEvalState state;
  // The evaluator finds variable slots through the state, and calling evaluateQueryNode directly
  // leaves setting the query to the caller.
  state.query = &query;
  const QueryValue v = evaluateQueryNode(state, *query.root, context);
  const QueryValueKind staticKind = query.root->type.kind;
  // A sequence in the evaluator passes on no value when an expression is not true, so a false
  // Boolean can arrive here without a payload. The static type tells that a number was meant, and
  // it counts as 0.
  if (!v.hasPayload) {
    if (staticKind == QueryValueKind::Boolean || staticKind == QueryValueKind::Integral ||
        staticKind == QueryValueKind::Floating) {
      result.kind = MetricQueryResult::Number;
      result.number = 0;
    }
    return result;
  }
  switch (v.kind()) {
  case QueryValueKind::Boolean: result.number = v.boolean ? 1 : 0; break;
  case QueryValueKind::Integral: result.number = double(v.integral); break;
  case QueryValueKind::Floating: result.number = v.floating; break;
  // Only functions and records are handed back as entities; other nodes, null ones included, leave
  // the result as constructed.
  case QueryValueKind::ASTNode:
    if (llvm::isa_and_nonnull<clang::FunctionDecl>(v.decl()) || llvm::isa_and_nonnull<clang::RecordDecl>(v.decl())) {
      result.kind = MetricQueryResult::Entity;
      result.entity = v.decl();
    }
    return result;
  default: return result;
  }
  result.kind = MetricQueryResult::Number;
  return result;
}

} // namespace tarvex
