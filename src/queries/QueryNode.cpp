/*
 * Turns query trees back into source text, maps byte offsets to source positions and draws trees
 * for inspection. The printers and the dumper walk the tree recursively and append to a string the
 * caller supplies. Positions rest on one buffer into which the query texts are joined, so an
 * offset counts from the start of that buffer and not of its own text. A source has to be added
 * before offsets into it are resolved, because an offset beyond the buffer is moved back to its
 * last byte.
 */
#include "queries/QueryNode.h"

#include "core/InternalError.h"

// Has to precede the include: pcre2.h uses it to map names such as pcre2_code_free to their 8-bit
// variants.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>

namespace tarvex {

// The pattern owns its compiled code; a null pointer means there is nothing to free.
CompiledPattern::~CompiledPattern() {
  if (code)
    pcre2_code_free(code);
}

const char *queryNodeKindName(QueryNodeKind kind) {
  // Without a default, compilers that check switches over enumerations can point out a new kind
  // that has no NAME entry.
  switch (kind) {
#define NAME(k) case QueryNodeKind::k: return #k;
    NAME(AddOperator) NAME(AndOperator) NAME(Assert) NAME(Assign) NAME(BitAndOperator) NAME(Complement)
    NAME(BitOrOperator) NAME(BuiltinFunctionCall) NAME(CompoundExpr) NAME(Currentnode) NAME(DivideOperator)
    NAME(Echo) NAME(EqualToOperator) NAME(False) NAME(Floating) NAME(GreaterEqualOperator)
    NAME(GreaterThanOperator) NAME(Identifier) NAME(If) NAME(In) NAME(Int) NAME(Integer)
    NAME(IntegralToFloatingConversion) NAME(LessEqualOperator) NAME(LessThanOperator) NAME(Message)
    NAME(ModulusOperator) NAME(MultiplyOperator) NAME(NegateOperator) NAME(NotOperator)
    NAME(NotEqualOperator) NAME(OrOperator) NAME(ParenExpr) NAME(PatternMatch) NAME(Persistent)
    NAME(QueryContainer) NAME(Str) NAME(String) NAME(SubtractOperator) NAME(True) NAME(Verbosify)
    NAME(While) NAME(WithNode)
#undef NAME
  }
  TRVX_UNREACHABLE();
}

namespace {
/// The operator text of the two-operand classes, or null.
const char *binaryOperatorText(QueryNodeKind kind) {
  // The blanks are part of the text, and an entry here also makes its kind binary for isBinary and
  // printQuerySource. Both spellings of a logical operator give the same token kind, so "a && b"
  // is printed as "a and b".
  switch (kind) {
  case QueryNodeKind::AddOperator: return " + ";
  case QueryNodeKind::AndOperator: return " and ";
  case QueryNodeKind::BitAndOperator: return " & ";
  case QueryNodeKind::BitOrOperator: return " | ";
  case QueryNodeKind::DivideOperator: return " / ";
  case QueryNodeKind::EqualToOperator: return " == ";
  case QueryNodeKind::GreaterEqualOperator: return " >= ";
  case QueryNodeKind::GreaterThanOperator: return " > ";
  case QueryNodeKind::In: return " in ";
  case QueryNodeKind::LessEqualOperator: return " <= ";
  case QueryNodeKind::LessThanOperator: return " < ";
  case QueryNodeKind::ModulusOperator: return " % ";
  case QueryNodeKind::MultiplyOperator: return " * ";
  case QueryNodeKind::NotEqualOperator: return " != ";
  case QueryNodeKind::OrOperator: return " or ";
  case QueryNodeKind::SubtractOperator: return " - ";
  case QueryNodeKind::WithNode: return " : ";
  default: return nullptr;
  }
}

std::string floatingText(double value) {
  // The largest double needs 309 digits, a point, six decimals and perhaps a sign, which fits in
  // 400 bytes. Later decimals are rounded away: 0.1234567 becomes 0.123457.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

std::string assignOperatorText(const QueryNode &node) {
  // The order of the texts defines what the node's operator number means, so it must agree with
  // the code that sets it.
  static const char *const texts[] = {"=", "+=", "-=", "*=", "/=", "%="};
  TRVX_CHECK(node.assignOperator < 6);
  return std::string(texts[node.assignOperator]) + (node.optionalAssign ? "?" : "");
}

// Separates the nodes with blanks, since the lexer knows no comma and would return one as Invalid.
void printList(const QueryNode &node, size_t from, std::string &out) {
  for (size_t i = from; i < node.children.size(); ++i) {
    if (i > from)
      out += ' ';
    printQuerySource(*node.children[i], out);
  }
}
} // namespace

bool QueryNode::isBinary() const { return binaryOperatorText(kind) != nullptr; }

const QueryNode *QueryNode::ignoreParens() const {
  const QueryNode *n = this;
  while (n->kind == QueryNodeKind::ParenExpr)
    n = n->child(0);
  return n;
}

// Looks through parentheses and blocks of exactly one statement in any nesting: for "({ (x) })" it
// answers the node of x. An empty block or one with several statements is returned itself, as its
// value is not simply that of one child.
const QueryNode *QueryNode::ignoreParensAndBlocks() const {
  const QueryNode *n = this;
  for (;;) {
    if (n->kind == QueryNodeKind::ParenExpr)
      n = n->child(0);
    else if (n->kind == QueryNodeKind::CompoundExpr && n->children.size() == 1)
      n = n->child(0);
    else
      return n;
  }
}

// Precedence is not worked out here: parentheses appear only where the tree has a ParenExpr, so a
// tree built without them can read back differently. The flag statementsOnLines is not passed down
// and affects only a QueryContainer given as the root.
void printQuerySource(const QueryNode &node, std::string &out, bool statementsOnLines) {
  if (const char *op = binaryOperatorText(node.kind)) {
    printQuerySource(*node.child(0), out);
    out += op;
    printQuerySource(*node.child(1), out);
    return;
  }
  auto operand = [&](const char *before, const char *after = "") {
    out += before;
    printQuerySource(*node.child(0), out);
    out += after;
  };
  switch (node.kind) {
  case QueryNodeKind::Assert: operand("assert(", ")"); return;
  case QueryNodeKind::Assign:
    printQuerySource(*node.child(0), out);
    out += " " + assignOperatorText(node) + " ";
    printQuerySource(*node.child(1), out);
    return;
  case QueryNodeKind::BuiltinFunctionCall:
    out += node.function->name + "(";
    printList(node, 0, out);
    out += ")";
    return;
  case QueryNodeKind::Complement: {
    // A blank keeps a complement of a complement from reading back as the match operator.
    std::string inner;
    printQuerySource(*node.child(0), inner);
    out += inner.starts_with("~") ? "~ " : "~";
    out += inner;
    return;
  }
  case QueryNodeKind::CompoundExpr:
    out += "{ ";
    for (const auto &c : node.children) {
      printQuerySource(*c, out);
      out += ' ';
    }
    out += "}";
    return;
  case QueryNodeKind::Currentnode: out += "currentnode"; return;
  case QueryNodeKind::Echo: operand("echo "); return;
  case QueryNodeKind::False: out += "false"; return;
  case QueryNodeKind::Floating: out += floatingText(node.floating); return;
  case QueryNodeKind::Identifier: out += node.text; return;
  case QueryNodeKind::If:
    out += "if ";
    printQuerySource(*node.child(0), out);
    out += ' ';
    printQuerySource(*node.child(1), out);
    if (node.child(2)) {
      out += " else ";
      printQuerySource(*node.child(2), out);
    }
    return;
  case QueryNodeKind::Int: operand("int(", ")"); return;
  case QueryNodeKind::Integer: out += std::to_string(node.integer); return;
  // The conversion has no spelling in the source, so an integer 1 converted to floating is still
  // printed as "1".
  case QueryNodeKind::IntegralToFloatingConversion: operand(""); return;
  case QueryNodeKind::Message:
    // The location comes first, as it is written; an implicit one is left out.
    out += "message(";
    if (!node.child(0)->implicit) {
      printQuerySource(*node.child(0), out);
      out += ' ';
    }
    out += std::to_string(node.messageNumber);
    for (size_t i = 1; i < node.children.size(); ++i) {
      out += ' ';
      printQuerySource(*node.children[i], out);
    }
    out += ")";
    return;
  // Nested negations need no blank between them, because the lexer has no "--" operator and reads
  // two minus signs.
  case QueryNodeKind::NegateOperator: operand("-"); return;
  case QueryNodeKind::NotOperator: operand("not "); return;
  case QueryNodeKind::ParenExpr: operand("(", ")"); return;
  case QueryNodeKind::PatternMatch:
    printQuerySource(*node.child(0), out);
    out += " ~~ \"" + node.text + "\"";
    return;
  case QueryNodeKind::Persistent: operand("persistent "); return;
  case QueryNodeKind::QueryContainer:
    for (const auto &c : node.children) {
      printQuerySource(*c, out);
      out += statementsOnLines ? '\n' : ' ';
    }
    return;
  case QueryNodeKind::Str:
    out += "str(";
    printList(node, 0, out);
    out += ")";
    return;
  // The text goes out without escaping, in line with the lexer, which has no escapes in strings.
  case QueryNodeKind::String: out += "\"" + node.text + "\""; return;
  case QueryNodeKind::True: out += "true"; return;
  case QueryNodeKind::Verbosify: operand("verbosify(", ")"); return;
  case QueryNodeKind::While:
    out += "while ";
    printQuerySource(*node.child(0), out);
    out += ' ';
    printQuerySource(*node.child(1), out);
    return;
  // The two-operand kinds never get here; they returned before the switch.
  default:
    TRVX_UNREACHABLE();
  }
}

// --- positions ---------------------------------------------------------------------------

std::optional<QuerySource> addQuerySource(QuerySourceBuffer &buffer, const std::string &name,
                                          const std::string &text) {
  if (text.empty())
    return std::nullopt;
  if (buffer.lineLength != 0 && !buffer.lines.empty())
    buffer.lines.pop_back();
  QuerySource source{name, buffer.text.size(), buffer.lines.size(), buffer.lineLength, text.size(),
                     buffer.sources.size()};
  buffer.sources.push_back(source);
  for (char c : text) {
    buffer.text += c;
    ++buffer.lineLength;
    if (c == '\n') {
      buffer.lines.push_back({buffer.lineStart, buffer.lineLength});
      buffer.lineStart = buffer.text.size();
      buffer.lineLength = 0;
    }
  }
  // Enters the unfinished last line so that its offsets can be resolved; the next call removes it
  // again if text follows.
  if (buffer.lineLength != 0)
    buffer.lines.push_back({buffer.lineStart, buffer.lineLength});
  return source;
}

namespace {
// Sources lie in the buffer in the order they were added, so the first one that ends beyond the
// offset contains it. With sources of 2 and 3 bytes, offset 2 belongs to the second, and offset 5
// is moved back to 4. The pointer is valid only until another source is added.
const QuerySource *sourceOf(const QuerySourceBuffer &buffer, uint64_t offset) {
  if (buffer.text.empty())
    return nullptr;
  if (offset >= buffer.text.size())
    offset = buffer.text.size() - 1;
  for (const QuerySource &s : buffer.sources)
    if (s.start + s.length > offset)
      return &s;
  return nullptr;
}
} // namespace

QueryPosition resolveQueryPosition(const QuerySourceBuffer &buffer, uint64_t offset) {
  QueryPosition position;
  const QuerySource *source = sourceOf(buffer, offset);
  if (!source)
    return position;
  if (offset >= buffer.text.size())
    offset = buffer.text.size() - 1;
  size_t lineIndex = 0;
  bool found = false;
  // Line starts ascend, so the last match is the line that holds the offset.
  for (size_t i = 0; i < buffer.lines.size(); ++i)
    if (buffer.lines[i].start <= offset) {
      lineIndex = i;
      found = true;
    }
  TRVX_CHECK(found);
  position.sourceName = source->name;
  position.line = lineIndex - source->firstLine + 1;
  position.column = offset - buffer.lines[lineIndex].start + 1;
  if (lineIndex == source->firstLine)
    position.column -= source->firstColumn;
  return position;
}

std::string formatQueryPosition(const QueryPosition &position) {
  return position.sourceName + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// --- tree dump ---------------------------------------------------------------------------

namespace {

// Writes one line for each node, parents before children. Between calls of dump, lastChild_ has
// one entry more than depth_: the entry at a level tells whether the node now open there is the
// last of its siblings, which decides if a vertical line is still drawn below it. The options, the
// sources and the output string are held by reference or pointer and must outlive the dumper.
class TreeDumper {
public:
  TreeDumper(const QueryDumpOptions &o, const QuerySourceBuffer *s, std::string &out)
      : options_(o), sources_(s), out_(out) {
    lastChild_.push_back(true);
  }

  void dump(const QueryNode &node, bool isLast, const std::string &label = "") {
    header(node, isLast, label);
    // The children are gathered first because the last one gets a different connector; a missing
    // else branch therefore makes ThenExpr the last.
    std::vector<std::pair<const QueryNode *, std::string>> kids;
    switch (node.kind) {
    case QueryNodeKind::Echo:
      kids.push_back({node.child(0), "ReflectionExpr"});
      break;
    case QueryNodeKind::BuiltinFunctionCall:
      for (size_t i = 0; i < node.children.size(); ++i)
        kids.push_back({node.child(i), "Arg " + std::to_string(i + 1)});
      break;
    case QueryNodeKind::If:
      kids.push_back({node.child(0), "Condition"});
      kids.push_back({node.child(1), "ThenExpr"});
      if (node.child(2))
        kids.push_back({node.child(2), "ElseExpr"});
      break;
    case QueryNodeKind::While:
      kids.push_back({node.child(0), "Condition"});
      kids.push_back({node.child(1), "Body"});
      break;
    case QueryNodeKind::Message: {
      kids.push_back({node.child(0), "Location"});
      unsigned k = 0;
      for (size_t i = 1; i < node.children.size(); ++i) {
        const QueryNode *p = node.child(i);
        // A block of type Location is a range and takes no parameter number: a value, a range and
        // a value are labelled Message Parameter 1, Location Range and Message Parameter 2.
        bool range = p->kind == QueryNodeKind::CompoundExpr && p->type.kind == QueryValueKind::Location;
        kids.push_back({p, range ? "Location Range" : "Message Parameter " + std::to_string(++k)});
      }
      break;
    }
    default:
      for (const auto &c : node.children)
        kids.push_back({c.get(), ""});
    }
    if (kids.empty())
      return;
    ++depth_;
    lastChild_.push_back(false);
    for (size_t i = 0; i < kids.size(); ++i)
      dump(*kids[i].first, i + 1 == kids.size(), kids[i].second);
    lastChild_.pop_back();
    TRVX_CHECK(depth_ > 0);
    --depth_;
  }

private:
  // Empty when colours are off, so callers can add it without a test of their own.
  std::string colour(const char *code) const { return options_.colors ? std::string("\x1b") + code : ""; }

  void header(const QueryNode &node, bool isLast, const std::string &label) {
    const bool compact = options_.unicode && options_.compact;
    if (depth_ > 0) {
      // Starts at 1 because the root has no connector and so needs no column. Below a last child
      // the column stays blank, as no sibling follows that a line could lead to.
      for (size_t i = 1; i < depth_; ++i) {
        if (lastChild_[i])
          out_ += compact ? " " : "  ";
        else
          out_ += options_.unicode ? (compact ? "\u2502" : "\u2502 ") : "| ";
      }
      if (isLast)
        out_ += options_.unicode ? (compact ? "\u2514" : "\u2514\u2500") : "`-";
      else
        out_ += options_.unicode ? (compact ? "\u251c" : "\u251c\u2500") : "|-";
    }
    // Set before the children are dumped, since their lines read it. No reset is needed: no
    // sibling follows at this level, and dump pushes a fresh false for each new group of children.
    if (isLast)
      lastChild_[depth_] = true;
    out_ += colour("[1m") + nameText(node) + colour("[0m");
    if (!label.empty())
      out_ += " [" + colour("[38;2;143;57;133m") + label + colour("[0m") + "]";
    out_ += " {" + colour("[1;38;2;25;74;141m") + queryTypeName(node.type) + colour("[0m") + "}";
    out_ += " <" + rangeText(node) + ">";
    if (node.implicit)
      out_ += " (implicit)";
    out_ += "\n";
  }

  std::string nameText(const QueryNode &node) const {
    switch (node.kind) {
    case QueryNodeKind::Assign: return "Assign (" + assignOperatorText(node) + ")";
    case QueryNodeKind::BuiltinFunctionCall: return "BuiltinFunctionCall " + formatBuiltinSignature(*node.function);
    case QueryNodeKind::Floating: return "Floating '" + floatingText(node.floating) + "'";
    case QueryNodeKind::Identifier: return "Identifier (" + node.text + ", slot=" + std::to_string(node.slot) + ")";
    case QueryNodeKind::Integer: return "Integer '" + std::to_string(node.integer) + "'";
    case QueryNodeKind::Message: return "Message (" + std::to_string(node.messageNumber) + ")";
    case QueryNodeKind::PatternMatch: return "PatternMatch (\"" + node.text + "\")";
    case QueryNodeKind::String: return "String \"" + node.text + "\"";
    default: return queryNodeKindName(node.kind);
    }
  }

  // Shortens the end by what it shares with the beginning: "q:1:3-7" on one line, "q:1:3-2:4"
  // across lines, and a full second position when the end lies in another source. An end equal to
  // the beginning is left out.
  std::string rangeText(const QueryNode &node) const {
    if (!sources_ || !node.location)
      return "Invalid location";
    uint64_t beginOffset = node.begin.value_or(*node.location);
    QueryPosition begin = resolveQueryPosition(*sources_, beginOffset);
    std::string text = formatQueryPosition(begin);
    if (!node.end)
      return text;
    TRVX_CHECK(!sources_->sources.empty());
    auto sourceIndex = [&](uint64_t offset) {
      const QuerySource *s = sourceOf(*sources_, offset);
      return s ? s->index : sources_->sources.back().index;
    };
    QueryPosition end = resolveQueryPosition(*sources_, *node.end);
    if (sourceIndex(*node.location) == sourceIndex(*node.end)) {
      if (end.line == begin.line) {
        if (end.column != begin.column)
          text += "-" + std::to_string(end.column);
      } else {
        text += "-" + std::to_string(end.line) + ":" + std::to_string(end.column);
      }
    } else {
      text += "-" + formatQueryPosition(end);
    }
    return text;
  }

  const QueryDumpOptions &options_;
  const QuerySourceBuffer *sources_;
  std::string &out_;
  size_t depth_ = 0;
  std::vector<bool> lastChild_;
};

} // namespace

// A null sources pointer is allowed and makes each node print "Invalid location". The root counts
// as a last child, so no vertical line runs below it.
void dumpQueryTree(const QueryNode &root, const QueryDumpOptions &options, const QuerySourceBuffer *sources,
                   std::string &out) {
  TreeDumper(options, sources, out).dump(root, true);
}

} // namespace tarvex
