/*
 * Turns the query text of an option into a compiled query and connects running queries to the
 * analysis. Compiling parses the same text twice: the first tree keeps parentheses and braces for
 * the dump, the second drops them and is the one handed back for evaluation. While a query runs,
 * the evaluator calls back through one shared effects object, which raises diagnostics, prints
 * progress and looks up the lint context for a location. A message query wraps a compiled query
 * and evaluates it against a message's parameters, on a copy that belongs to the calling thread.
 */
#include "queries/QueryOptionSupport.h"

#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/LintDiagBuilder.h"
#include "diag/MessageParameters.h"
#include "diag/ParameterSuppressions.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/OptionMessages.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/MemoryBuffer.h"

#include <unordered_map>

namespace tarvex {

namespace {

/// Every non-empty line of `text` indented by four blanks.
std::string indentDumpText(const std::string &text) {
  std::string out;
  for (size_t start = 0;;) {
    size_t newline = text.find('\n', start);
    std::string line = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    if (!line.empty())
      out += "    " + line;
    // The last piece has no newline and gets none here, so "a\n\nb" becomes "    a\n\n    b" and
    // text that ends in a newline gains no trailing blanks.
    if (newline == std::string::npos)
      return out;
    out += '\n';
    start = newline + 1;
  }
}

} // namespace

CompiledQuery compileQueryOption(const std::string &text, const std::string &description,
                                 const OptionInvocation &invocation, LintQueryParser &parser,
                                 AstNodeClass currentNodeClass) {
  QuerySourceBuffer buffer;
  const std::string name = "<" + description + ">";
  addQuerySource(buffer, name, text);
  parser.dropParentheses = parser.unwrapBraces = false;
  CompiledQuery asWritten;
  const bool parsed = parser.parseQuery(buffer, asWritten, currentNodeClass);

  if (!parser.diagnostics().empty()) {
    clang::SourceManager &sm = currentLint().optionFileCompilerInstance().getSourceManager();
    clang::FileID fid = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, name));
    const clang::SourceLocation base = sm.getLocForStartOfFile(fid);
    // Positions are offsets into the query text. An offset past the end is clamped, so with 10
    // characters an offset of 12 points just behind the last one.
    auto at = [&](uint64_t offset) { return base.getLocWithOffset(int(std::min<uint64_t>(offset, text.size()))); };
    for (const QueryDiagnostic &d : parser.diagnostics()) {
      if (d.severity == QueryDiagnostic::Error)
        reportBadOption(invocation, "error parsing query");
      else if (d.severity == QueryDiagnostic::Warning)
        reportSuspiciousOption(invocation, "query may produce unexpected results");
      // Notes get this detail line too, but no option message before it. A diagnostic without a
      // position points at the start of the query.
      LintDiagBuilder note = UniversalLocation(at(d.position.value_or(0)), &sm).report(diag::query_error_details);
      note << d.message;
      // The end offset is inclusive while a character range is half-open, hence the added one:
      // begin 3 and end 5 mark characters 3, 4 and 5.
      for (const QueryRange &r : d.ranges)
        if (r.begin && r.end)
          note << clang::CharSourceRange::getCharRange(at(*r.begin), at(*r.end + 1));
    }
  }
  if (!parsed)
    return CompiledQuery();

  const LintContext &context = currentContext();
  if (context.queryDump.enabled) {
    std::string canonical, tree;
    printQuerySource(*asWritten.root, canonical);
    QueryDumpOptions options{context.queryDump.unicode, context.queryDump.colors, context.queryDump.compact};
    dumpQueryTree(*asWritten.root, options, &parser.sourceBuffer(), tree);
    threadErrs() << "Parsed AST Query:\n" << indentDumpText(text) << "\n"
                 << "Canonicalized Query:\n" << indentDumpText(canonical) << "Query AST:\n" << indentDumpText(tree);
  }

  // The second parse builds the tree to evaluate, without nodes that merely group. The text has
  // parsed once already, so a failure here is an internal error, and its warnings were reported
  // after the first parse.
  parser.dropParentheses = parser.unwrapBraces = true;
  CompiledQuery result;
  TRVX_CHECK(parser.parseQuery(buffer, result, currentNodeClass));
  result.optionText = invocation.text;
  return result;
}

// --- effects ---------------------------------------------------------------------------

namespace {

class AnalysisEffects final : public QueryEffects {
public:
  void message(QueryEvalContext &context, uint32_t number, unsigned location, const void *auxiliary,
               const std::string &text, const std::vector<QueryValue> &values,
               const std::vector<std::pair<unsigned, unsigned>> &ranges) override {
    if (!context.compilerInstance)
      return;
    TRVX_CHECK(context.compilerInstance->hasDiagnostics());
    // Custom messages share one diagnostic id, so the query's own number travels through the
    // global context and is set before the report is built.
    currentLint().globalContext().customMessageNumber = number;
    LintDiagBuilder builder(context.compilerInstance->getDiagnostics(),
                            clang::SourceLocation::getFromRawEncoding(location), auxiliary, diag::custom_message);
    builder << text;
    // Types and named declarations are streamed as themselves, leaving their formatting to the
    // diagnostic machinery. Other values, a null declaration among them, are turned into text
    // first.
    for (const QueryValue &v : values) {
      if (v.hasPayload && v.kind() == QueryValueKind::ASTType)
        builder << v.qualTypeValue();
      else if (const auto *named = v.hasPayload ? llvm::dyn_cast_or_null<clang::NamedDecl>(v.decl()) : nullptr)
        builder << named;
      else
        builder << formatQueryValueInContext(v, context.astContext);
    }
    // Token ranges take the start of their last token, so `to` may point at its first character
    // and the whole token is still covered.
    for (auto [from, to] : ranges)
      builder << clang::CharSourceRange::getTokenRange(clang::SourceLocation::getFromRawEncoding(from),
                                                       clang::SourceLocation::getFromRawEncoding(to));
  }

  void assertionFailed(QueryEvalContext &context, unsigned location, const std::string &text) override {
    if (!context.compilerInstance)
      return;
    TRVX_CHECK(context.compilerInstance->hasDiagnostics());
    LintDiagBuilder(context.compilerInstance->getDiagnostics(), clang::SourceLocation::getFromRawEncoding(location),
                    nullptr, diag::err_query_assert_fail)
        << text;
  }

  void progress(QueryEvalContext &, const std::string &text) override {
    reportRunProgress(text + "\n", 0, ProgressKind::QueryMessage);
  }

  void loopLimitReached(QueryEvalContext &context, const CompiledQuery &query) override {
    reportGlobal(diag::suspicious_option)
        << query.optionText << "'while' loop stopped after " + std::to_string(context.loopLimit) + " iterations";
  }

  bool typeNameWanted(QueryEvalContext &context, uint32_t number, unsigned location) override {
    if (!context.astContext)
      return false;
    UniversalLocation at(clang::SourceLocation::getFromRawEncoding(location), &context.astContext->getSourceManager());
    // The answer depends on the lint context in force at the message's location, not on the one
    // current when the query runs.
    const LintContext *region = currentLint().contextManager().findContextForLocation(at);
    return region && region->typeNameMessages.contains(number);
  }
};

} // namespace

QueryEffects &analysisQueryEffects() {
  static AnalysisEffects effects;
  return effects;
}

// --- +equery / -equery -------------------------------------------------------------------

namespace {

class CompiledMessageQuery final : public MessageQuery {
public:
  explicit CompiledMessageQuery(CompiledQuery q) : query_(std::move(q)) {}

  bool matches(unsigned number, const MessageParameters &params) const override {
    // The thread's own copy; it holds the tree, so a key is never reused while it lives.
    thread_local std::unordered_map<const CompiledMessageQuery *, CompiledQuery> copies;
    CompiledQuery &mine = copies[this];
    // A new entry has no tree, so the first message on a thread copies the query. Later messages
    // find the same tree and keep this copy, along with the variable values it has gathered.
    if (mine.root != query_.root)
      mine = query_;
    QueryMessageInfo info;
    info.number = number;
    info.location = params.location.isEmpty() ? 0 : params.location.location().getRawEncoding();
    info.parameters = &params;
    QueryEvalContext context;
    context.astContext = currentASTContextSlot();
    context.messageInfo = &info;
    // currentnode is the declaration or statement the message is about, where known.
    if (params.subjectStmt) {
      // The statement wins when both a statement and a declaration are known; with neither, the
      // context keeps its default node.
      context.category = QueryNodeCategory::Stmt;
      context.node = params.subjectStmt;
    } else if (params.subjectDecl) {
      context.category = QueryNodeCategory::Decl;
      context.node = params.subjectDecl;
    }
    context.effects = &analysisQueryEffects();
    return evaluateQueryTruth(mine, context);
  }

private:
  CompiledQuery query_;
};

} // namespace

std::shared_ptr<const MessageQuery> makeMessageQuery(CompiledQuery query) {
  return std::make_shared<CompiledMessageQuery>(std::move(query));
}

} // namespace tarvex
