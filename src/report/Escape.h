// Escaping of text for the structured report files (CSV, JSON, XML), shared by every
// report writer of the program.
#pragma once
#include <string>

namespace tarvex::report {

/// Every double quote doubled.
std::string doubleCsvQuotes(const std::string &text);
/// A CSV cell: the text itself, or, when it holds a comma, a double quote or a line
/// break, the text with its quotes doubled between two double quotes.
std::string csvCell(const std::string &text);
/// A JSON string body: the two-letter escapes, \u00XX for every other control byte and
/// for every byte that begins no valid UTF-8 sequence (so the file stays valid UTF-8);
/// valid UTF-8 is copied.
std::string escapeJson(const std::string &text);
/// XML character data and attribute text: the five entities; `replacement` stands for a
/// control byte that XML 1.0 forbids and for a byte that begins no valid UTF-8 sequence.
std::string escapeXml(const std::string &text, const char *replacement);

} // namespace tarvex::report
