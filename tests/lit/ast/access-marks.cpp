// What reads a value: an array bound written in a member's type reads the constant it names,
// as a case label or a template argument does, written or as the default of a value
// parameter; a parameter named only by an attribute of a declaration without a body is
// not an unread local; a constant named in a template's expressions that depend on its
// parameters (converted only in the instantiations) is read. Only the guards at the end
// fire, with a static variable that such an expression only writes.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:\s%%t\s%%n:\s%%m' access-marks.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 550:' --implicit-check-not=' 551:' %s

namespace config {
static const int kLevels = 7;
static const int kCase = 1;
static const int kArgument = 2;
static const int kSizeOnly = 4;
static const int kDefault = 5;
}
template <int N> struct Holder { int v[N]; };
template <int N = config::kDefault> int defaulted() { return N; }
class Version {
  int files_[config::kLevels];
  Holder<config::kArgument> held_;
};
int pick(int x) {
  switch (x) {
  case config::kCase:
    return 1;
  }
  return int(sizeof(Version)) + defaulted();
}

struct Mutex {};
void lockedWork(Mutex *mu) __attribute__((nonnull(1)));

namespace tmpl {
static constexpr int kWarmup = 100;
static constexpr int kScale = 3;
template <typename T> struct Pair { int n; T t; };
template <typename T> Pair<T> make(T t) { return {kWarmup, t}; }
template <typename T> T scaled(T t) { return t * kScale; }
}
int useTemplates() { return tmpl::make(1).n + tmpl::scaled(2); }

// Constants given as template arguments of a member template, on this object or another.
struct Indexer {
  template <int Start, int Step> int stepped(int x) { return x * Step + Start; }
  int write(int x) {
    static constexpr int kStep = 4;
    constexpr int kStart = 0;
    return stepped<kStart, kStep>(x);
  }
};
int useIndexer(Indexer &i, int x) {
  static constexpr int kOther = 8;
  return i.stepped<1, kOther>(x) + i.write(x);
}

// Guard: a parameter referenced but never read in a body still gives 550.
int unread(int &r) { int &alias = r; (void)&alias; return 0; }
static const int kUnread = 3;
int size(void) { return int(sizeof(kUnread)); }
// CHECK: {{^}}access-marks.cpp:[[@LINE-2]]: warning 551: static variable 'kUnread' not accessed{{$}}
static int gWritten;
template <typename T> void store(T t) { gWritten = t; }
void useStores() { store(1); }
// CHECK: {{^}}access-marks.cpp:[[@LINE-3]]: warning 551: static variable 'gWritten' not accessed{{$}}
