// The functions report: one row per function with its definition, thread semantics, the
// shared variables it accesses (kind, mutexes held, places) and the functions it calls
// (lock states, places).
#include "core/InternalError.h"
#include "ta/GlobalImp.h"
#include "ta/TaReport.h"
#include "ta/TaUnitLockState.h"

#include <algorithm>

namespace tarvex::ta {

namespace {

using report::Field;

// Tags that tie a field declared in defineFields to the case in ProduceFunctions that serves it:
// tags of arrays go to firstElement and nextElement, the others to fieldValue. A new value needs
// its case there, since an unhandled tag ends in TRVX_UNREACHABLE.
enum FunctionField : int32_t {
  Index, Function, Definition, Protected, ThreadNot, ThreadUnsafe, Addressed, InAnalysis, AllowedThreads,
  BlockedThreads, Variables, VariableName, Accesses, AccessType, Locked, AccessLocations, AccessLocation, Calls,
  Called, States, SharedState, ExclusiveState, CallLocations, CallLocation
};

// Declares the layout of the report; the data comes from ProduceFunctions. Two nests of arrays
// stand side by side: variables, their accesses and the places of an access, then calls, their
// lock states and the places of a call.
class ReportFunctions final : public TaReportOf<ReportFunctions> {
public:
  ReportFunctions() : TaReportOf("functions") {}

  // The order of the calls is the structure of the report: what is added between an array and its
  // endArray belongs to an element of that array, so an endArray must close the innermost open
  // one.
  void defineFields() {
    addField(Index, "index").setDocumentation("index of the function").setHidden().setXmlAttribute("index")
        .setTextHeader("Index").setTextWidth(5).setTextAlign(3).setTextSuffix(2).setIndentAfter(7);
    addField(Function, "function").setDocumentation("name of the function").setRequired().setQuoted().setNameValue()
        .setXmlAttribute("name").setTextHeader("Function");
    addField(Definition, "definition").setDocumentation("locaton where the function is defined").setQuoted().setRaw()
        .setXmlEmptyElement().setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Definition: ")
        .setTextWidth(5).setTextAlign(3);
    // Protected starts a new line in text output; the four fields after it set no new line and
    // begin their prefix with a comma, so they continue that line.
    addField(Protected, "protected").setDocumentation("function has protected semantic").setTextHeader("")
        .setTextNewLine().setTextIndent().setTextPrefix("  Protected: ");
    addField(ThreadNot, "thread_not").setDocumentation("function has thread_not semantic").setTextHeader("")
        .setTextPrefix(", thread_not: ");
    addField(ThreadUnsafe, "thread_unsafe").setDocumentation("function has thread_unsafe semantic").setTextHeader("")
        .setTextPrefix(", thread_unsafe: ");
    addField(Addressed, "addressed").setDocumentation("function's address was taken").setTextHeader("")
        .setTextPrefix(", Addressed: ");
    addField(InAnalysis, "in_analysis").setDocumentation("function included in thread analysis").setDefault(false)
        .setTextHeader("").setTextPrefix(", Analysis: ");
    addField(AllowedThreads, "allowed_threads").setDocumentation("thread_only(...) semantic").setQuoted()
        .setNameValue().setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Allowed: ");
    addField(BlockedThreads, "blocked_threads").setDocumentation("thread_not(...) semantic").setQuoted()
        .setNameValue().setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Blocked: ");

    addArray(Variables, "variables").setItemName("variable").setDocumentation("shared variables accessed by the function")
        .setListQuoted().setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Variables accessed")
        .setTextHeadingOnce();
    inner(addLabel(VariableName, "name").setDocumentation("name of accessed shared variable").setNameValue(), "    ");
    addArray(Accesses, "accesses").setItemName("access").setDocumentation("accesses (type and locked mutexes)")
        .setCsvHeader("").setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("      Access: ");
    addLabel(AccessType, "type").setDocumentation("type of access").setCsvHeader("").setTextHeader("");
    addLabel(Locked, "locked").setDocumentation("locked mutexes").setNameValue().setCsvHeader("").setTextHeader("")
        .setTextPrefix(", Locked: ");
    locations(AccessLocations, AccessLocation, "access_locations",
              "location(s) where the shared variable was accessed");
    endArray(Accesses);
    endArray(Variables);

    addArray(Calls, "calls").setItemName("call").setDocumentation("functions called by the function").setListQuoted()
        .setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Functions called").setTextHeadingOnce();
    inner(addLabel(Called, "called").setDocumentation("name of called function").setNameValue(), "    ");
    addArray(States, "states").setItemName("state").setDocumentation("lock states").setCsvHeader("").setTextHeader("");
    inner(addLabel(SharedState, "shared").setDocumentation("shared lock state").setNameValue(),
          "      Locked (shared): ");
    inner(addLabel(ExclusiveState, "exclusive").setDocumentation("exclusive lock state").setNameValue(),
          "      Locked (exclusive): ");
    locations(CallLocations, CallLocation, "call_locations", "location(s) where the function was called");
    endArray(States);
    endArray(Calls);
  }
  // The number 0 is the bit that ProduceFunctions tests in the filter selection; without the
  // filter, rows are limited to functions with inAnalysis set.
  void defineFilters() { addFilter(0, "all").setDocumentation("include all functions"); }

  bool produce(GlobalImp &model) override;

private:
  /// A field on a continuation line of its own.
  static Field &inner(Field &field, const char *prefix) {
    return field.setCsvHeader("").setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix(prefix);
  }
  // Adds an array whose elements hold one field, the place, and closes it again, so callers must
  // not. The heading sits on the array and is set to appear once, while the documentation goes to
  // the field inside.
  void locations(int32_t arrayTag, int32_t tag, const char *name, const char *documentation) {
    addAnonymousArray(arrayTag).setItemName(name).setCsvHeader("").setTextHeader("").setTextNewLine().setTextIndent()
        .setTextPrefix("        Locations:").setTextHeadingOnce();
    inner(addField(tag, name), "          ").setItemName("location").setDocumentation(documentation).setRaw()
        .setXmlEmptyElement().setTextWidth(5).setTextAlign(3);
    endArray(arrayTag);
  }
};

/// Access entries by kind, then by the held set read as a sequence of bits from bit 0.
bool accessKeyLess(const AccessEntry *a, const AccessEntry *b) {
  if (a->kind != b->kind)
    return a->kind < b->kind;
  // Only bits present in both sets are compared. At the first difference the set lacking the bit
  // comes first: with {0} against {1}, bit 0 differs and {1} sorts before {0}.
  const uint64_t n = std::min(a->held.size(), b->held.size());
  for (uint64_t i = 0; i < n; ++i)
    if (a->held.testBit(uint32_t(i)) != b->held.testBit(uint32_t(i)))
      return b->held.testBit(uint32_t(i));
  return a->held.size() < b->held.size();
}

// Walks the model through cursors: function_ for the row, then one cursor per array level. An
// inner cursor is meaningful only while the outer ones stand on an element, because the inner
// cases read through them.
class ProduceFunctions final : public report::IndexedProduce {
public:
  ProduceFunctions(ReportFunctions &report, GlobalImp &model)
      : IndexedProduce(report, std::make_unique<report::Writer>(report), report.formatCode, report,
                       model.functions.size()),
        model_(model), order_(functionOrder(model)), all_(report.filterSelection().testBit(0)) {}

  // Sets function_ for the row, so it must return true before skipRow, firstElement or fieldValue
  // is called; order_ turns the row number into an index into the model.
  bool hasRow() override {
    if (rowIndex_ >= rowCount_)
      return false;
    function_ = model_.functions[order_[rowIndex_]].get();
    return true;
  }
  bool skipRow() override { return !all_ && !function_->inAnalysis; }

  bool firstElement(const Field &array) override {
    switch (array.tag) {
    case Variables:
      variable_ = function_->accesses.begin();
      return variable_ != function_->accesses.end();
    // The accesses are sorted through pointers, which leaves the model as it is. The list is
    // rebuilt for each variable, and access_ indexes this list, not the vector in the model.
    case Accesses:
      sortedAccesses_.clear();
      for (const AccessEntry &entry : variable_->second)
        sortedAccesses_.push_back(&entry);
      std::sort(sortedAccesses_.begin(), sortedAccesses_.end(), accessKeyLess);
      access_ = 0;
      return !sortedAccesses_.empty();
    case AccessLocations:
      accessLocation_ = 0;
      return !sortedAccesses_[access_]->locations.empty();
    case Calls:
      call_ = function_->calls.begin();
      return call_ != function_->calls.end();
    // call_->second maps a lock sequence to the places where the call was made with those locks,
    // so a function called under two sequences gives two states.
    case States:
      state_ = call_->second.begin();
      return state_ != call_->second.end();
    case CallLocations:
      callLocation_ = 0;
      return !state_->second.empty();
    default: TRVX_UNREACHABLE();
    }
  }

  // Steps the cursor that firstElement set for the same tag and tells whether it still stands on
  // an element. Inner cursors are not reset here; firstElement does that when their array is
  // opened again.
  bool nextElement(const Field &arrayEnd) override {
    switch (arrayEnd.tag) {
    case Variables: return ++variable_ != function_->accesses.end();
    case Accesses: return ++access_ < sortedAccesses_.size();
    case AccessLocations: return ++accessLocation_ < sortedAccesses_[access_]->locations.size();
    case Calls: return ++call_ != function_->calls.end();
    case States: return ++state_ != call_->second.end();
    case CallLocations: return ++callLocation_ < state_->second.size();
    default: TRVX_UNREACHABLE();
    }
  }

  std::string fieldValue(const Field &field) override {
    report::ReportFormat &f = format();
    const GlobalFunction &fn = *function_;
    switch (field.tag) {
    // This is the place in the sorted order, not the index in the model. Since order_ is read by
    // the same number, a skipped row leaves a gap: if row 0 is skipped, the first index shown is
    // at least 1.
    case Index: return f.formatUnsigned(rowIndex_);
    case Function: return f.formatString(fn.displayName());
    case Definition: return formatTaLocation(f, fn.definedAt, fn.declaredAt, field);
    case Protected: return f.formatBool(!fn.recordLockState.entries.empty());
    case ThreadNot: return f.formatBool(fn.threadNot);
    case ThreadUnsafe: return f.formatBool(fn.threadUnsafe);
    case Addressed: return f.formatBool(!fn.addressTaken.empty());
    case InAnalysis: return f.formatBool(fn.inAnalysis);
    case AllowedThreads: return f.formatList(fn.allowedNames);
    case BlockedThreads: return f.formatList(fn.blockedNames);
    case VariableName: return f.formatString(model_.variables[variable_->first].name);
    case AccessType: {
      // The range is tested before the text is looked up because accessTypeText masks its
      // argument: a kind of 4 would come out as the text of 0. Such a kind gives an empty string.
      const uint8_t kind = sortedAccesses_[access_]->kind;
      return f.formatString(kind <= 3 ? accessTypeText(AccessKind(kind)) : "");
    }
    case Locked: return f.formatString(mutexNames(sortedAccesses_[access_]->held, f.listSeparator(field)));
    case AccessLocation: return formatTaLocation(f, sortedAccesses_[access_]->locations[accessLocation_], {}, field);
    case Called: return f.formatString(model_.functions[call_->first]->displayName());
    case SharedState: return f.formatString(sequenceNames(state_->first, true, f.listSeparator(field)));
    case ExclusiveState: return f.formatString(sequenceNames(state_->first, false, f.listSeparator(field)));
    case CallLocation: return formatTaLocation(f, state_->second[callLocation_], {}, field);
    default: TRVX_UNREACHABLE();
    }
  }

private:
  // Names follow the bit numbers, which are mutex indexes: bits 0 and 2 with names a and c and a
  // comma as separator give "a,c". An empty set gives an empty string.
  std::string mutexNames(const BitSet &held, const std::string &separator) const {
    std::string text;
    for (uint64_t i = 0; i < held.size(); ++i)
      if (held.testBit(uint32_t(i)))
        text += (text.empty() ? "" : separator) + model_.mutexes[i].name;
    return text;
  }
  // Keeps the order of the sequence, and a mutex entered twice in the same mode is named twice,
  // unlike in a set.
  std::string sequenceNames(const LockSequence &sequence, bool shared, const std::string &separator) const {
    std::string text;
    bool first = true;
    for (const auto &[mutex, isShared] : sequence.entries)
      if (isShared == shared) {
        text += (first ? "" : separator) + model_.mutexes[mutex].name;
        first = false;
      }
    return text;
  }

  GlobalImp &model_;
  const std::vector<uint32_t> &order_;
  bool all_;
  const GlobalFunction *function_ = nullptr;
  std::map<uint32_t, std::vector<AccessEntry>>::const_iterator variable_;
  std::vector<const AccessEntry *> sortedAccesses_;
  size_t access_ = 0, accessLocation_ = 0, callLocation_ = 0;
  std::map<uint32_t, LockStateSet>::const_iterator call_;
  LockStateSet::const_iterator state_;
};

bool ReportFunctions::produce(GlobalImp &model) { return ProduceFunctions(*this, model).produceReport(); }

} // namespace

std::unique_ptr<TaReport> makeFunctionsReport() { return std::make_unique<ReportFunctions>(); }

} // namespace tarvex::ta
