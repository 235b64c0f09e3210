// Lists of the numbered messages: the representative record of each number.
#include "diag/catalogue/Catalogue.h"

#include <algorithm>

namespace tarvex {

llvm::StringRef defaultCategoryWord(MessageType type) {
  switch (type) {
  case MessageType::Note:
    return "note";
  case MessageType::Supplemental:
    return "supplemental";
  case MessageType::Info:
    return "info";
  case MessageType::Warning:
    return "warning";
  case MessageType::Error:
  case MessageType::Fatal:
    return "error";
  case MessageType::None:
    break;
  }
  return "???";
}

namespace {

std::vector<std::pair<unsigned, unsigned>> sortNumberedDiagnostics() {
  std::vector<std::pair<unsigned, unsigned>> pairs;
  for (unsigned id = 1; id < diagnosticIdLimit(); ++id) {
    if (diagnosticClassOf(id) == DiagnosticClass::Remark)
      continue;
    if (unsigned number = messageNumberOf(id))
      pairs.emplace_back(number, id);
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
    if (a.first != b.first)
      return a.first < b.first;
    bool repA = isNumberRepresentative(a.second), repB = isNumberRepresentative(b.second);
    if (repA != repB)
      return repA;
    // The front end's blocks come before the block of our own records, whatever custom
    // IDs our records that live in the front end's blocks were given.
    bool compilerA = isCompilerDiagnostic(a.second), compilerB = isCompilerDiagnostic(b.second);
    if (compilerA != compilerB)
      return compilerA;
    return a.second < b.second;
  });
  return pairs;
}

} // namespace

const std::vector<std::pair<unsigned, unsigned>> &numberedDiagnostics() {
  // The catalogue does not change once it is built: the pairs are sorted once.
  initializeCatalogue();
  static const std::vector<std::pair<unsigned, unsigned>> pairs = sortNumberedDiagnostics();
  return pairs;
}

std::vector<MessageListEntry>
buildMessageList(bool includeFrontEndErrors,
                 llvm::function_ref<std::string(MessageType)> categoryName) {
  std::vector<MessageListEntry> list;
  unsigned lastNumber = 0;
  for (const auto &[number, id] : numberedDiagnostics()) {
    if (number == lastNumber)
      continue;
    lastNumber = number;
    if (!includeFrontEndErrors && number >= 4000 && number <= 6999)
      continue;
    MessageListEntry entry;
    entry.number = number;
    entry.diagID = id;
    entry.type = messageTypeOf(id);
    entry.category = categoryName ? categoryName(entry.type)
                                  : defaultCategoryWord(entry.type).str();
    entry.text = convertMessageMarkup(diagnosticTextOf(id), /*latex=*/false);
    entry.commentary = getMessageCommentary(number);
    list.push_back(std::move(entry));
  }
  return list;
}

} // namespace tarvex
