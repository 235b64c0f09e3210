// The mutexes report: one row per mutex with its declared and effective recursive and
// shared states, whether it meets the condition of each mutex-type message, and where it
// is initialized and referenced.
#include "core/InternalError.h"
#include "ta/GlobalImp.h"
#include "ta/TaReport.h"

#include <optional>

namespace tarvex::ta {

namespace {

using report::Field;

// The order counts: defineFields turns a column on by default when its tag is not above Shared, so
// a tag placed before Shared changes what is shown by default.
enum MutexField : int32_t {
  Index, Mutex, Recursive, Shared, EffectiveRecursive, EffectiveShared, In2530, In2531, In2770, In2771,
  InitLocations, InitLocation, RefLocations, RefLocation
};

/// What the lock events and the declared states tell of a mutex.
struct MutexFacts {
  // Bit 0 of an event's kind marks a recursive use and bit 1 a shared one; the facts add up over
  // the events, so a kind of 3, or one event of 1 and one of 2, sets both.
  explicit MutexFacts(const GlobalMutex &m) : mutex(m) {
    for (const auto &[at, kind] : m.lockEvents) {
      usedRecursively = usedRecursively || (kind & 1);
      usedShared = usedShared || (kind & 2);
    }
  }
  // The value 2 stands for a state that is not known; one such state is enough to make the type
  // unknown.
  bool typeKnown() const { return mutex.recursive != 2 && mutex.shared != 2; }
  bool usedSpecially() const { return usedRecursively || usedShared; }
  /// The declared state when known; otherwise yes when the mutex was used that way.
  static uint8_t effective(uint8_t declared, bool used) { return declared != 2 ? declared : used ? 1 : 2; }
  // Tells whether the mutex meets the condition of a message number. 2770 is the part of 2771 with
  // a recursive or shared use: recursive 0, shared 2 and one recursive use meet both, and without
  // the use just 2771 of the two. A number without a case is treated as 2771.
  bool condition(int32_t message) const {
    switch (message) {
    case 2530: return mutex.inconsistent;
    case 2531:
      // A use counts when the declared state does not allow it: with recursive 0 and shared 1, a
      // recursive use meets the condition and a shared use does not.
      return typeKnown() &&
             ((mutex.recursive != 1 && usedRecursively) || (mutex.shared != 1 && usedShared));
    case 2770: return !typeKnown() && usedSpecially();
    default: return !typeKnown();
    }
  }

  const GlobalMutex &mutex;
  bool usedRecursively = false, usedShared = false;
};

// The position here is the filter number: defineFilters adds the filters by it and ProduceMutexes
// tests the same bit. Both loops run to 4, so a change of length must reach them too.
constexpr int32_t kMessages[] = {2530, 2531, 2770, 2771};

class ReportMutexes final : public TaReportOf<ReportMutexes> {
public:
  ReportMutexes() : TaReportOf("mutexes") {}

  void defineFields() {
    addField(Index, "index").setDocumentation("index of the mutex").setHidden().setXmlAttribute("index")
        .setTextHeader("Index").setTextWidth(5).setTextAlign(3).setTextSuffix(2).setIndentAfter(7);
    addField(Mutex, "mutex").setDocumentation("name of the mutex").setRequired().setQuoted().setNameValue()
        .setXmlAttribute("name").setTextHeader("Mutex").setTextWidth(32).setTextAlign(0);
    struct Column {
      int32_t tag;
      const char *name, *documentation, *heading;
      uint32_t width;
    };
    static const Column columns[] = {
        {Recursive, "recursive", "mutex is recursive", "Recursive", 9},
        {Shared, "shared", "mutex is shared", "Shared", 6},
        {EffectiveRecursive, "effective_recursive", "mutex is effectively recursive", "EffRcs", 6},
        {EffectiveShared, "effective_shared", "mutex is effectively shared", "EffShr", 6},
        {In2530, "in_2530", "is the mutex included in a 2530 message", "2530", 4},
        {In2531, "in_2531", "is the mutex included in a 2531 message", "2531", 4},
        {In2770, "in_2770", "is the mutex included in a 2770 message", "2770", 4},
        {In2771, "in_2771", "is the mutex included in a 2771 message", "2771", 4},
    };
    for (const Column &c : columns)
      addField(c.tag, c.name).setDocumentation(c.documentation).setDefault(c.tag <= Shared).setTextHeader(c.heading)
          .setTextWidth(c.width).setTextAlign(2).setTextPrefix(2);
    locationArray(InitLocations, InitLocation, "init_locations", "location(s) where the mutex is initialized",
                  "Initialized:");
    locationArray(RefLocations, RefLocation, "ref_locations", "location(s) where the mutex is referenced",
                  "Referenced:");
  }
  void defineFilters() {
    for (int32_t i = 0; i < 4; ++i)
      addFilter(i, std::to_string(kMessages[i]))
          .setDocumentation("include only mutexes referenced in a " + std::to_string(kMessages[i]) + " message");
  }

  bool produce(GlobalImp &model) override;

private:
  void locationArray(int32_t arrayTag, int32_t tag, const char *name, const char *documentation, const char *heading) {
    addAnonymousArray(arrayTag).setItemName(name).setListQuoted().setTextNewLine().setTextIndent().setTextPrefix(2)
        .setTextSuffix(heading);
    addField(tag, name).setItemName("location").setDocumentation(documentation).setRaw().setXmlEmptyElement()
        .setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix(4).setTextWidth(5).setTextAlign(3);
    endArray(arrayTag);
  }
};

class ProduceMutexes final : public report::IndexedProduce {
public:
  ProduceMutexes(ReportMutexes &report, GlobalImp &model)
      : IndexedProduce(report, std::make_unique<report::Writer>(report), report.formatCode, report, model.mutexes.size()),
        model_(model), order_(mutexOrder(model)) {
    // An empty filters_ means that no filter was chosen, and then skipRow keeps every row.
    for (int32_t i = 0; i < 4; ++i)
      if (report.filterSelection().testBit(uint32_t(i)))
        filters_.push_back(kMessages[i]);
  }

  bool hasRow() override {
    if (rowIndex_ >= rowCount_)
      return false;
    mutex_ = &model_.mutexes[order_[rowIndex_]];
    // The facts are built anew for the row. emplace is needed because MutexFacts holds a reference
    // and so cannot be assigned.
    facts_.emplace(*mutex_);
    return true;
  }
  // Filters combine with and: with 2530 and 2770 chosen, a mutex that meets just one of them is
  // skipped.
  bool skipRow() override {
    for (int32_t message : filters_)
      if (!facts_->condition(message))
        return true;
    return false;
  }
  // One counter serves both location arrays, since they are not nested and each starts again from
  // 0.
  bool firstElement(const Field &array) override {
    element_ = 0;
    return element_ < elementCount(array.tag);
  }
  bool nextElement(const Field &arrayEnd) override { return ++element_ < elementCount(arrayEnd.tag); }

  std::string fieldValue(const Field &field) override {
    report::ReportFormat &f = format();
    switch (field.tag) {
    case Index: return f.formatUnsigned(rowIndex_);
    case Mutex: return f.formatString(mutex_->name);
    case Recursive: return f.formatTriState(mutex_->recursive);
    case Shared: return f.formatTriState(mutex_->shared);
    // An unknown state is settled by use: declared 2 with a recursive use gives yes, while
    // declared 0 stays no whatever the use. A state still unknown is shown as no, unlike in the
    // declared columns, which have three states.
    case EffectiveRecursive: return f.formatBool(MutexFacts::effective(mutex_->recursive, facts_->usedRecursively) == 1);
    case EffectiveShared: return f.formatBool(MutexFacts::effective(mutex_->shared, facts_->usedShared) == 1);
    case In2530: return f.formatBool(facts_->condition(2530));
    case In2531: return f.formatBool(facts_->condition(2531));
    case In2770: return f.formatBool(facts_->condition(2770));
    case In2771: return f.formatBool(facts_->condition(2771));
    case InitLocation: return formatTaLocation(f, mutex_->initializedAt[element_], {}, field);
    case RefLocation: return formatTaLocation(f, mutex_->lockEvents[element_].first, {}, field);
    default: TRVX_UNREACHABLE();
    }
  }

private:
  size_t elementCount(int32_t tag) const {
    if (tag == InitLocations)
      return mutex_->initializedAt.size();
    // The two location arrays are the only ones of this report, so another tag is an error in the
    // layout. References are the lock events, which RefLocation reads by the same index.
    TRVX_CHECK(tag == RefLocations);
    return mutex_->lockEvents.size();
  }

  GlobalImp &model_;
  const std::vector<uint32_t> &order_;
  std::vector<int32_t> filters_;
  const GlobalMutex *mutex_ = nullptr;
  std::optional<MutexFacts> facts_;
  size_t element_ = 0;
};

bool ReportMutexes::produce(GlobalImp &model) { return ProduceMutexes(*this, model).produceReport(); }

} // namespace

std::unique_ptr<TaReport> makeMutexesReport() { return std::make_unique<ReportMutexes>(); }

} // namespace tarvex::ta
