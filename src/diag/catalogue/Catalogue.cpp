// The catalogue table: one record per diagnostic ID, built once from clang's diagnostic
// tables and our .def tables, then only read.
#include "diag/catalogue/Catalogue.h"

#include <mutex>

#include "diag/catalogue/CatalogueInternal.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"

#include "clang/Basic/AllDiagnostics.h"
#include "clang/Basic/Diagnostic.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <array>

namespace tarvex {
namespace {

// Bits of Record::flags. kHasRecord tells a filled slot from a gap in the ID range, whose flags
// stay 0.
enum RecordFlag : uint8_t {
  kHasRecord = 1 << 0,
  kUnsuppressible = 1 << 1,
  kRepresentative = 1 << 2,
  kCompilerBlock = 1 << 3, // clang's diagnostics and our records in clang's blocks
};

// Flag words as the .def tables write them.
namespace def_flags {
constexpr uint8_t Unsuppressible = kUnsuppressible;
constexpr uint8_t Representative = kRepresentative;
} // namespace def_flags

// What the catalogue knows about one ID. A clang diagnostic that no message row or error number
// touches keeps type None and number 0, and the accessors take that as "no message of ours". The
// strings are views, so what they point to must live as long as the table.
struct Record {
  llvm::StringRef name;
  llvm::StringRef text;  // current text (annotations included); empty without type
  llvm::StringRef stock; // clang's wording; empty when the record has none
  llvm::StringRef group; // clang's warning option ("unused-variable"); empty for none
  uint16_t number = 0;
  MessageType type = MessageType::None;
  uint8_t flags = 0;
  DiagnosticClass cls = DiagnosticClass::None;
  clang::diag::Severity severity = clang::diag::Severity(0);
};

// Indexed directly by diagnostic ID. The system block starts where clang's IDs end, so one array
// holds both; slots without a row keep the default Record.
std::array<Record, diag::kEndSystemDiagnostics> gRecords;
llvm::StringMap<unsigned> *gNameIndex = nullptr; // built once, never freed
// The registration key of each system record ("number:name"), built once.
std::vector<std::string> *gSystemKeys = nullptr;

struct ClangRow {
  unsigned id;
  const char *name;
  DiagnosticClass cls;
  clang::diag::Severity severity;
  const char *stock;
  const char *group;
};

const ClangRow kClangRows[] = {
#define TRVX_CLANG_DIAG(Name, Class, Sev, Stock, Group)                                            \
  {clang::diag::Name, #Name, DiagnosticClass::Class, clang::diag::Severity::Sev, Stock, Group},
#include "diag/catalogue/ClangDiagnosticTable.inc"
#undef TRVX_CLANG_DIAG
};

// Where a message row comes from, which decides the stock text its record ends up with: Clang
// keeps clang's own, Lint drops it, Split borrows that of another diagnostic, and System takes the
// row's explicit text or none.
enum class RowKind : uint8_t { Clang, Lint, Split, System };

struct MessageRow {
  unsigned id;
  const char *name;
  MessageType type;
  uint16_t number;
  uint8_t flags;
  const char *text;
  RowKind kind;
  unsigned stockSource; // Split: the clang diagnostic whose stock text the record shows
  const char *stock;    // System: an explicit stock text, or null
};

using namespace def_flags;
// The macros below paste the Type argument unqualified, so these constants let the .def tables
// write a type as a bare word.
constexpr MessageType Note = MessageType::Note, Supplemental = MessageType::Supplemental,
                      Info = MessageType::Info, Warning = MessageType::Warning,
                      Error = MessageType::Error, Fatal = MessageType::Fatal;

const MessageRow kMessageRows[] = {
#define TRVX_FRONTEND_MESSAGE(Name, Type, Number, Flags, Text)                                     \
  {diag::Name, #Name, Type, Number, Flags, Text, RowKind::Clang, 0, nullptr},
#define TRVX_FRONTEND_LINT_MESSAGE(Name, Type, Number, Flags, Text)                                \
  {diag::Name, #Name, Type, Number, Flags, Text, RowKind::Lint, 0, nullptr},
#define TRVX_FRONTEND_SPLIT(Name, Type, Number, Flags, Text, Source)                               \
  {diag::Name, #Name, Type, Number, Flags, Text, RowKind::Split, clang::diag::Source, nullptr},
#include "diag/catalogue/FrontEndMessages.def"
#define TRVX_MESSAGE(Name, Type, Number, Flags, Text)                                              \
  {diag::Name, #Name, Type, Number, Flags, Text, RowKind::System, 0, nullptr},
#define TRVX_MESSAGE_STOCK(Name, Type, Number, Flags, Text, Stock)                                 \
  {diag::Name, #Name, Type, Number, Flags, Text, RowKind::System, 0, Stock},
#include "diag/catalogue/SystemMessages.def"
};

struct RenameRow {
  const char *oldName;
  unsigned id;
};
const RenameRow kRenames[] = {
#define TRVX_RENAMED(Old, New) {#Old, clang::diag::New},
#include "diag/catalogue/ClangRenames.def"
};

const catalogue_detail::ClangErrorNumber kClangErrors[] = {
#define TRVX_CLANG_ERROR(Number, Name) {clang::diag::Name, Number},
#include "diag/catalogue/ClangErrors.def"
};
// A second reading of the same table: live entries expand to nothing here and retired ones leave
// only their number.
const unsigned kRetiredNumbers[] = {
#define TRVX_CLANG_ERROR(Number, Name)
#define TRVX_CLANG_ERROR_RETIRED(Number, Name) Number,
#include "diag/catalogue/ClangErrors.def"
};

// Every ID is accepted: one past the array gets a shared empty record, which reads the same as a
// gap inside it. The accessors rely on this and do no range check of their own.
const Record &recordOf(unsigned id) {
  static const Record none;
  return id < gRecords.size() ? gRecords[id] : none;
}

// Has to run before the message rows are applied, because those check for the record made here and
// keep or copy its stock text.
void fillClangRecords() {
  for (const ClangRow &row : kClangRows) {
    TRVX_CHECK(row.id > 0 && row.id < clang::diag::DIAG_UPPER_LIMIT);
    Record &r = gRecords[row.id];
    r.name = row.name;
    r.stock = row.stock;
    r.group = row.group;
    r.cls = row.cls;
    r.severity = row.severity;
    r.flags = kHasRecord | kCompilerBlock;
  }
}

// Lays our numbers, types, texts and flags over the table. A front-end row refines the clang
// record already in its slot, while a system row fills an empty slot; a second row for the same ID
// fails the check that type and number are still unset.
void fillMessageRecords() {
  for (const MessageRow &row : kMessageRows) {
    TRVX_CHECK(row.id > 0 && row.id < gRecords.size());
    Record &r = gRecords[row.id];
    const bool system = isSystemDiagnostic(row.id);
    // A clang diagnostic carries at most one record; a system record is defined once.
    TRVX_CHECK(r.type == MessageType::None && r.number == 0);
    // A front-end row must land on an existing clang record; only system rows may create one.
    TRVX_CHECK(system || (r.flags & kHasRecord));
    r.name = row.name;
    r.text = row.text;
    r.type = row.type;
    r.number = row.number;
    // Assigned, not or-ed, so the bits set by the clang pass are replaced; kCompilerBlock is
    // therefore given again to each row that is not a system row.
    r.flags = kHasRecord | row.flags | (row.kind == RowKind::System ? 0 : kCompilerBlock);
    switch (row.kind) {
    case RowKind::Clang:
      break;
    case RowKind::Lint:
      // Without stock text the record's origin becomes "lint", although the front end reports it.
      r.stock = {};
      break;
    case RowKind::Split:
      // Reads the source's stock text as it stands now, so a Lint row for that source earlier in
      // the table would leave nothing to copy.
      r.stock = gRecords[row.stockSource].stock;
      break;
    case RowKind::System:
      r.stock = row.stock ? llvm::StringRef(row.stock) : llvm::StringRef();
      break;
    }
    // System records have no clang row to supply class and severity, so both follow from the type:
    // Error and Fatal give Error, the rest give Warning. Front-end rows keep clang's values.
    if (system) {
      const bool error = row.type == MessageType::Error || row.type == MessageType::Fatal;
      r.cls = error ? DiagnosticClass::Error : DiagnosticClass::Warning;
      r.severity = error ? clang::diag::Severity::Error : clang::diag::Severity::Warning;
    }
  }
  // The system block may have no gaps: the name index, the keys and the registration walk it
  // without testing for a record.
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id)
    TRVX_CHECK(gRecords[id].flags & kHasRecord);
}

// The order of the three passes sets who wins a shared name: a former name does not displace a
// current clang name (try_emplace), and a system record overwrites either.
void buildNameIndex() {
  auto *index = new llvm::StringMap<unsigned>();
  for (const ClangRow &row : kClangRows)
    (*index)[row.name] = row.id;
  for (const RenameRow &row : kRenames)
    index->try_emplace(row.oldName, row.id);
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id)
    (*index)[gRecords[id].name] = id; // our record wins over a clang name it shares
  gNameIndex = index;
}

// Keys are stored by position in the system block, so the key of an ID is at ID minus
// kFirstSystemDiagnostic. The name part keeps records apart that share a number.
void buildSystemKeys() {
  auto *keys = new std::vector<std::string>();
  keys->reserve(diag::kNumSystemDiagnostics);
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id)
    keys->push_back(std::to_string(gRecords[id].number) + ":" + gRecords[id].name.str());
  gSystemKeys = keys;
}

} // namespace

namespace catalogue_detail {

void applyClangErrorNumbers(llvm::ArrayRef<ClangErrorNumber> table, llvm::raw_ostream &err) {
  std::vector<ClangErrorNumber> sorted(table.begin(), table.end());
  // The stable sort keeps table order among entries for one ID, so the first one listed is the one
  // applied. With 4001 and then 4002 for the same ID, 4001 is used and 4002 is skipped without a
  // report.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ClangErrorNumber &a, const ClangErrorNumber &b) {
                     return a.diagID < b.diagID;
                   });
  bool conflict = false;
  unsigned lastID = 0;
  for (const ClangErrorNumber &entry : sorted) {
    if (entry.diagID == lastID)
      continue; // a second entry for one ID is ignored, as a map would
    lastID = entry.diagID;
    if (entry.diagID >= gRecords.size() || !(gRecords[entry.diagID].flags & kHasRecord))
      continue;
    Record &r = gRecords[entry.diagID];
    // Asks the accessor and not r.number, so a clang note without a number counts as 891. Listing
    // such a note under 4001 is thus reported as a conflict between 891 and 4001 instead of
    // turning the note into an error.
    unsigned current = messageNumberOf(entry.diagID);
    if (current == 0) {
      TRVX_CHECK(r.type == MessageType::None);
      r.type = MessageType::Error;
      r.number = static_cast<uint16_t>(entry.number);
      // Setting the type makes diagnosticTextOf() answer with this field, so it must be filled;
      // clang's wording serves as ours.
      r.text = r.stock;
    } else if (current != entry.number) {
      err << "CLANG MAPPING ERROR: Diagnostic '" << r.name << "' is mapped to both messages "
          << current << " and " << entry.number << "\n";
      // Only remembered here, so that one run reports every conflicting entry before it ends.
      conflict = true;
    }
  }
  // Flushed first, because the internal-error report ends the run and the conflict lines must be
  // out by then.
  err.flush();
  if (conflict)
    reportInternalError(__FILE__, __LINE__);
}

llvm::ArrayRef<ClangErrorNumber> builtinClangErrorNumbers() { return kClangErrors; }
llvm::ArrayRef<unsigned> retiredClangErrorNumbers() { return kRetiredNumbers; }

unsigned frontEndCarrierOf(unsigned diagID) {
  static constexpr std::pair<unsigned, unsigned> kCarriers[] = {
#define TRVX_CARRIED_BY(Ours, Carrier) {Ours, Carrier},
#include "diag/catalogue/FrontEndCarriers.def"
  };
  for (const auto &[ours, carrier] : kCarriers)
    if (ours == diagID)
      return carrier;
  return 0;
}
} // namespace catalogue_detail

void initializeCatalogue() {
  // Built once per process, whichever thread asks first; later calls wait for it.
  static std::once_flag once;
  // The order matters: message rows need clang's records, error numbers are checked against the
  // numbers the message rows gave, and the index and keys read the finished system records.
  std::call_once(once, [] {
    fillClangRecords();
    fillMessageRecords();
    catalogue_detail::applyClangErrorNumbers(kClangErrors, threadErrs());
    buildNameIndex();
    buildSystemKeys();
  });
}

void registerSystemDiagnostics(clang::DiagnosticIDs &ids) {
  initializeCatalogue();
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id) {
    const Record &r = gRecords[id];
    // Custom IDs with equal level and text are merged: the key keeps every record apart.
    const std::string &key = (*gSystemKeys)[id - diag::kFirstSystemDiagnostic];
    auto level = r.cls == DiagnosticClass::Error ? clang::DiagnosticIDs::Error
                                                  : clang::DiagnosticIDs::Warning;
    unsigned got = ids.getCustomDiagID(level, key);
    // Clang hands out custom IDs in sequence from DIAG_UPPER_LIMIT, so one registered earlier on
    // this instance would shift ours and fail here.
    TRVX_CHECK(got == id);
  }
}

// A clang note that got no type of ours still answers Supplemental, the counterpart of the 891
// that messageNumberOf() gives it.
MessageType messageTypeOf(unsigned diagID) {
  const Record &r = recordOf(diagID);
  if (r.type != MessageType::None)
    return r.type;
  return r.cls == DiagnosticClass::Note ? MessageType::Supplemental : MessageType::None;
}

unsigned messageNumberOf(unsigned diagID) {
  const Record &r = recordOf(diagID);
  if (r.number != 0)
    return r.number;
  return r.cls == DiagnosticClass::Note ? 891 : 0;
}

llvm::StringRef diagnosticTextOf(unsigned diagID) {
  const Record &r = recordOf(diagID);
  // Tests the stored type, not messageTypeOf(): an untyped clang note gives an empty text even
  // though its type reads as Supplemental.
  return r.type == MessageType::None ? llvm::StringRef() : r.text;
}

llvm::StringRef diagnosticNameOf(unsigned diagID) { return recordOf(diagID).name; }
bool hasStockText(unsigned diagID) { return !recordOf(diagID).stock.empty(); }
llvm::StringRef stockTextOf(unsigned diagID) { return recordOf(diagID).stock; }
bool isUnsuppressible(unsigned diagID) { return recordOf(diagID).flags & kUnsuppressible; }
bool isNumberRepresentative(unsigned diagID) {
  return recordOf(diagID).flags & kRepresentative;
}
llvm::StringRef diagnosticOriginOf(unsigned diagID) {
  return hasStockText(diagID) ? "clang" : "lint";
}
DiagnosticClass diagnosticClassOf(unsigned diagID) { return recordOf(diagID).cls; }
llvm::StringRef warningGroupOf(unsigned diagID) { return recordOf(diagID).group; }
clang::diag::Severity defaultSeverityOf(unsigned diagID) { return recordOf(diagID).severity; }
bool isCompilerDiagnostic(unsigned diagID) { return recordOf(diagID).flags & kCompilerBlock; }

unsigned findDiagnosticByName(llvm::StringRef name) {
  // Before the catalogue is built there is no index, and each name counts as unknown.
  if (!gNameIndex)
    return 0;
  auto it = gNameIndex->find(name);
  return it == gNameIndex->end() ? 0 : it->second;
}

// Works in two passes: the first marks the numbers in use, the second walks the IDs in ascending
// order and hands the free ones to errors that have neither number nor type. It only prints and
// leaves the table as it is.
void dumpUnmappedErrors(llvm::raw_ostream &os, const clang::DiagnosticsEngine *engine) {
  static const char *const kExcludedParts[] = {"_acc",   "_arc_", "_objc",  "_omp",  "_opencl",
                                               "_hlsl_", "_drv",  "_swift", "_wasm_"};
  auto considered = [&](unsigned id) {
    const Record &r = gRecords[id];
    if (!(r.flags & kHasRecord) || r.cls == DiagnosticClass::Note)
      return false;
    // The default severity is tested before the engine is asked, so a warning that the engine
    // raises to an error is still left out.
    if (r.severity != clang::diag::Severity::Error && r.severity != clang::diag::Severity::Fatal)
      return false;
    if (!engine)
      return true;
    auto level = engine->getDiagnosticLevel(id, clang::SourceLocation());
    return level == clang::DiagnosticsEngine::Error || level == clang::DiagnosticsEngine::Fatal;
  };
  constexpr unsigned kFirst = 4001, kLast = 6999;
  // Indexed by the message number itself, hence the size kLast + 1; retired numbers must stay
  // within 6999 to fit.
  std::vector<bool> taken(kLast + 1, false);
  for (unsigned number : kRetiredNumbers)
    taken[number] = true;
  for (unsigned id = 1; id < clang::diag::DIAG_UPPER_LIMIT; ++id)
    if (considered(id) && gRecords[id].number >= kFirst && gRecords[id].number <= kLast)
      taken[gRecords[id].number] = true;
  unsigned next = kFirst;
  for (unsigned id = 1; id < clang::diag::DIAG_UPPER_LIMIT; ++id) {
    const Record &r = gRecords[id];
    if (!considered(id) || r.number != 0 || r.type != MessageType::None)
      continue;
    if (std::any_of(std::begin(kExcludedParts), std::end(kExcludedParts),
                    [&](const char *part) { return r.name.contains(part); }))
      continue;
    // The search only moves forward. If 4001 and 4002 are in use and 4003 is retired, the first
    // number offered is 4004, and marking it taken makes the next search start beyond it.
    while (next <= kLast && taken[next])
      ++next;
    if (next > kLast)
      break; // the block is full
    os << "    {" << r.name << " , " << next << "},\n";
    taken[next] = true;
  }
}

} // namespace tarvex
