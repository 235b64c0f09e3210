/*
 * Turns a language argument such as "c++17" into a small version number, and later turns the
 * number in force into front-end language switches. The parser matches the year against one of two
 * tables and writes the number into the caller's versions; the second function reads the current
 * context's versions and flags and fills in the compiler instance's options. The numbers are the
 * link between the two: each threshold tested when switches are set (C11 from 3, C++11 from 2) is
 * an index from these tables, so both must change together.
 */
#include "frontend/LanguageStandard.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/RunConfig.h"
#include "options/ModuleSetupOptions.h"

#include "clang/Frontend/CompilerInstance.h"

#include <cctype>
#include <cstdlib>

namespace tarvex {

namespace {

// Both ends are inclusive. The ranges of a table adjoin, so a year between two standards selects
// the earlier one: C 2005 gives 2, as 1999 does.
struct YearRange {
  int first, last, version;
};
constexpr YearRange kCYears[] = {{1970, 1989, 0}, {1990, 1998, 1}, {1999, 2010, 2},
                                 {2011, 2016, 3}, {2017, 2022, 4}, {2023, 2023, 5}};
constexpr YearRange kCppYears[] = {{1970, 2002, 0}, {2003, 2010, 1}, {2011, 2013, 2}, {2014, 2016, 3},
                                   {2017, 2019, 4}, {2020, 2022, 5}, {2023, 2023, 6}};
// The only years accepted in strict mode, where 2005 is refused although a range holds it.
constexpr int kExactCYears[] = {1989, 1990, 1999, 2011, 2017, 2023};
constexpr int kExactCppYears[] = {1998, 2003, 2011, 2014, 2017, 2020, 2023};

template <size_t N> bool contains(const int (&years)[N], int year) {
  for (int y : years)
    if (y == year)
      return true;
  return false;
}

} // namespace

std::string parseLanguageStandard(const std::string &argument, bool strict, bool debugMode,
                                  LanguageVersions &versions) {
  if (argument.empty())
    return "use of this option without specifying a language and year is no longer supported";
  if (std::tolower(static_cast<unsigned char>(argument[0])) != 'c')
    return "unknown language '" + argument + "'";
  if (strict && argument[0] == 'C')
    return "-std requires that the 'c' in its argument be lowercase";
  // At least one character must follow "c++"; a bare "c++" is read as C with the year "++" and
  // refused as invalid.
  bool cpp = argument.size() >= 4 && argument.compare(1, 2, "++") == 0;
  std::string yearText = argument.substr(cpp ? 3 : 1);
  // Accepted ahead of the strict test and the tables, which end at 2023. Only the two-digit form
  // matches; "c++2026" is still refused.
  if (cpp && debugMode && yearText == "26") {
    versions.cpp = 7;
    return "";
  }
  int year = 0;
  if (cpp && yearText == "0x")
    year = 2011;
  else if (cpp && yearText == "1y")
    year = 2014;
  else if (cpp && yearText == "1z")
    year = 2017;
  else {
    bool digits = !yearText.empty();
    for (char c : yearText)
      digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits)
      return "invalid year '" + yearText + "'";
    year = atoi(yearText.c_str());
    // Two digits pivot at 49: "11" becomes 2011 and "98" becomes 1998.
    if (yearText.size() == 2)
      year += year <= 49 ? 2000 : 1900;
    // Catches one-digit and three-digit years, which get no century.
    if (year < 1000)
      return "invalid year '" + yearText + "'";
  }
  if (strict && !(cpp ? contains(kExactCppYears, year) : contains(kExactCYears, year)))
    return cpp ? "-std requires the exact year of a C++ version" : "-std requires the exact year of a C version";
  const YearRange *begin = cpp ? kCppYears : kCYears;
  const YearRange *end = cpp ? std::end(kCppYears) : std::end(kCYears);
  for (const YearRange *r = begin; r != end; ++r) {
    if (year >= r->first && year <= r->last) {
      (cpp ? versions.cpp : versions.c) = r->version;
      return "";
    }
  }
  return std::string(cpp ? "unknown C++ version '" : "unknown C version '") + yearText + "'";
}

void applyLanguageStandard(clang::CompilerInstance &ci) {
  // The syntax tree is built from these options, so they must not change once it exists.
  if (ci.hasASTContext())
    return;
  const clang::FrontendOptions &frontend = ci.getFrontendOpts();
  if (frontend.Inputs.empty())
    return;
  const clang::FrontendInputFile &input = frontend.Inputs[0];
  TRVX_CHECK(input.isFile());
  LintContext &context = currentContext();
  clang::LangOptions &lang = ci.getLangOpts();
  // Any one sign of C++ is enough: the file name, a module interface request or the input's
  // language.
  const bool isC = !context.isCppFileName(input.getFile().str()) &&
                   runConfig().moduleInterfaceRequest.empty() &&
                   input.getKind().getLanguage() != clang::Language::CXX;
  // Changes the context's own flag, not just the compiler options, and leaves it alone when
  // already on.
  auto allowLongLong = [&] {
    if (!context.isOn(Flag::ll))
      context.setFlag(Flag::ll, 1);
  };
  if (isC) {
    const int v = context.language.c;
    lang.CPlusPlus = lang.CPlusPlus11 = lang.CPlusPlus14 = lang.CPlusPlus17 = false;
    lang.CPlusPlus20 = lang.CPlusPlus23 = lang.CPlusPlus26 = false;
    lang.WChar = false;
    lang.C99 = v >= 2;
    lang.C11 = v >= 3;
    lang.C17 = v >= 4;
    lang.C23 = v >= 5;
    // bool, true and false are keywords of C23 itself.
    lang.Bool = lang.C23;
    if (v >= 2) {
      lang.LineComment = true;
      allowLongLong();
    } else {
      // Before C99, "//" starts a comment only when the flag asks for it.
      lang.LineComment = context.isOn(Flag::sl);
    }
  } else {
    const int v = context.language.cpp;
    lang.CPlusPlus = lang.LineComment = lang.CXXExceptions = true;
    if (context.isOn(Flag::bo))
      lang.Bool = true;
    allowLongLong();
    // Zero counts as enabled here; only a negative value leaves the option untouched.
    if (context.flag(Flag::wc) >= 0)
      lang.WChar = true;
    lang.CPlusPlus11 = v >= 2;
    lang.CPlusPlus14 = v >= 3;
    lang.CPlusPlus17 = v >= 4;
    lang.CPlusPlus20 = v >= 5;
    lang.CPlusPlus23 = v >= 6;
    lang.CPlusPlus26 = v >= 7;
    lang.Coroutines = lang.CPlusPlus20;
    const bool modules = lang.CPlusPlus20 && context.isOn(Flag::dbg_modules);
    lang.Modules = lang.CPlusPlusModules = lang.ModulesLocalVisibility = modules;
  }
  // Trigraphs only on request, in every standard.
  lang.Trigraphs = context.isOn(Flag::tg);
  // Either flag alone makes plain char unsigned.
  lang.CharIsSigned = !context.isOn(Flag::cu) && !context.isOn(Flag::su);
  if (lang.C23 || lang.CPlusPlus11)
    lang.DoubleSquareBracketAttributes = true;
}

} // namespace tarvex
